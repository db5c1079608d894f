#pragma once
// A run state over test doubles and an in-memory DOS, for the data-file steps.
#include <string>

#include "errors/program_end.h"
#include "fakes/fake_run.h"

namespace relevel::fakes {

template <class Dos = MemoryDos>
struct DataRig : FakeRun<Dos> {
    DataRig() { this->state.dos_class = 4; }

    void add(const std::string& name, const Bytes& bytes) {
        this->dos.add_file(name, as_string(bytes));
    }
    Bytes file(const std::string& name) { return as_bytes(this->dos.bytes(name)); }
    // Runs step and gives the ECode with which it ended the run, or 0 when it returned.
    template <class F>
    uint16_t ecode_of(F step) {
        try {
            step();
        } catch (const RunEnded& end) {
            last_status = end.status;
            return this->state.ecode;
        }
        return 0;
    }

    int last_status = -1;
};

}  // namespace relevel::fakes
