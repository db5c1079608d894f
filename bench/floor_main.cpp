// The 1 MiB-read floor of floors.h as a program of its own, for the whole-run figures: the
// least a process that starts, does the rename and exits can take, set beside relevel and
// the Python script. --field writes the level field alone instead of the whole record;
// --write-back BYTES starts the write-out of the rewritten range at each step of BYTES.
// Usage: relevel_floor [--field] [--write-back BYTES] ALLUSERS.DAT OLD NEW
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "floors.h"

int main(int argc, char** argv) {
    relevel::bench::FloorWrites how;
    int arg = 1;
    for (; arg < argc && argv[arg][0] == '-'; ++arg) {
        if (std::strcmp(argv[arg], "--field") == 0) {
            how.field_only = true;
        } else if (std::strcmp(argv[arg], "--write-back") == 0 && arg + 1 < argc) {
            how.write_back_step = std::strtoull(argv[++arg], nullptr, 10);
        } else {
            break;
        }
    }
    if (argc - arg != 3) {
        std::fprintf(stderr, "usage: relevel_floor [--field] [--write-back BYTES] ALLUSERS.DAT OLD NEW\n");
        return 2;
    }
    const char* path = argv[arg];
    try {
        uint8_t header[16] = {};
        const int fd = ::open(path, O_RDONLY);
        if (fd < 0 || ::pread(fd, header, sizeof header, 0) != sizeof header) return 1;
        ::close(fd);
        std::size_t length = header[12] | header[13] << 8;
        if (length > 32767) length = 256;
        const relevel::bench::FloorMatch match(argv[arg + 1], argv[arg + 2]);
        relevel::bench::floor_large_reads(path, length, match, true, how);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "relevel_floor: %s\n", e.what());
        return 1;
    }
    return 0;
}
