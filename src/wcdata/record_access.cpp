#include "wcdata/record_access.h"

#include <algorithm>
#include <limits>

#include "doslayer/file_layer.h"
#include "driver/run_state.h"
#include "errors/program_end.h"

namespace relevel {

namespace {

// A byte of the buffer; a byte beyond its end reads as a space, like an unread byte.
uint8_t byte_at(const RecordBuffer& buffer, std::size_t p) {
    return p < buffer.size() ? buffer[p] : uint8_t{' '};
}

void check_ecode(RunState& state) {
    if (state.ecode > 0) report_ecode_error(state);
}

constexpr uint16_t disk_full_ecode = dos_error_ecode(dos_err::disk_full);

// The buffer's whole length as a transfer count.
uint16_t buffer_count(const RecordBuffer& buffer) {
    return static_cast<uint16_t>(std::min<std::size_t>(buffer.size(),
                                                       std::numeric_limits<uint16_t>::max()));
}

// Positions beyond what the DOS file position (32 bits, unsigned) can address lie past the
// end of the data.
bool addressable(int64_t position) {
    return position >= 0 && position <= std::numeric_limits<uint32_t>::max();
}

void rewind_at_start(RunState& state, int64_t position) {
    if (position != 0) return;
    uint32_t size = 0;
    file_size_rewind(state.files, state.open_handle, size, state.ecode);
    check_ecode(state);
}

}  // namespace

CountedText read_counted_field(const RecordBuffer& buffer, std::size_t p, std::size_t m) {
    CountedText field;
    field.length = read_counted_field(buffer, p, m, field.text);
    return field;
}

uint8_t read_counted_field(const RecordBuffer& buffer, std::size_t p, std::size_t m,
                           std::string& text) {
    const uint8_t length = byte_at(buffer, p);
    text.clear();
    if (length == 0 || length > m) return length;
    if (p + length < buffer.size()) {
        const auto* first = reinterpret_cast<const char*>(buffer.data() + p + 1);
        text.assign(first, length);
    } else {
        for (std::size_t i = 1; i <= length; ++i) text += static_cast<char>(byte_at(buffer, p + i));
    }
    return length;
}

uint16_t read_word_field(const RecordBuffer& buffer, std::size_t p) {
    return static_cast<uint16_t>(byte_at(buffer, p) | (byte_at(buffer, p + 1) << 8));
}

int32_t read_long_field(const RecordBuffer& buffer, std::size_t p) {
    uint32_t v = 0;
    if (p < buffer.size() && buffer.size() - p >= 4) {
        const uint8_t* b = buffer.data() + p;
        v = uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
    } else {
        for (std::size_t i = 0; i < 4; ++i) v |= uint32_t{byte_at(buffer, p + i)} << (8 * i);
    }
    return static_cast<int32_t>(v);
}

std::string make_counted_field(std::string_view t, std::size_t w) {
    const std::string_view text = t.substr(0, std::min(w, std::size_t{255}));
    std::string field(1, static_cast<char>(text.size()));
    field += text;
    field.append(w - text.size(), ' ');
    return field;
}

int64_t record_position(int32_t n, int32_t r) { return int64_t{n} * int64_t{r}; }

void set_record_length(RunState& state, std::size_t length) {
    state.record_buffer.assign(length, ' ');
}

void open_data_file(RunState& state, const std::string& name, uint16_t mode) {
    uint16_t handle = 0;
    file_open(state.files, file_action::open_existing, name + '\0', mode, handle, state.ecode);
    // DOS may have opened the file and still reported a device error: the handle is kept
    // before the ECode is looked at, so that program end closes it.
    state.open_handle = handle;
    check_ecode(state);
}

void close_data_file(RunState& state) {
    if (state.open_handle == 0) return;
    const std::string close_form;
    file_open(state.files, file_action::close, close_form, 0, state.open_handle, state.ecode);
    check_ecode(state);
    state.open_handle = 0;
}

uint16_t read_block(RunState& state, int64_t position) {
    if (!addressable(position)) return 0;
    rewind_at_start(state, position);
    const uint32_t at = static_cast<uint32_t>(position);
    uint16_t count = buffer_count(state.record_buffer);
    file_transfer(state.files, state.open_handle, file_action::read, at,
                  state.record_buffer.data(), count, state.ecode);
    check_ecode(state);
    return count;
}

void write_block(RunState& state, int64_t position) {
    uint16_t count = 0;
    if (addressable(position)) {
        rewind_at_start(state, position);
        const uint32_t at = static_cast<uint32_t>(position);
        count = buffer_count(state.record_buffer);
        file_transfer(state.files, state.open_handle, file_action::write, at,
                      state.record_buffer.data(), count, state.ecode);
        check_ecode(state);
    }
    // A write that moved fewer bytes than the record holds (a full disk) left the record
    // part old, part new: that is a failure, not a success.
    if (count < state.record_buffer.size()) {
        state.ecode = disk_full_ecode;
        report_ecode_error(state);
    }
}

}  // namespace relevel
