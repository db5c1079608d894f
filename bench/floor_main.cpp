// The 1 MiB-read floor of floors.h as a program of its own, for the whole-run figure: the
// least a process that starts, does the rename and exits can take, set beside relevel and
// the Python script. Usage: relevel_floor ALLUSERS.DAT OLD NEW
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <exception>

#include "floors.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: relevel_floor ALLUSERS.DAT OLD NEW\n");
        return 2;
    }
    try {
        uint8_t header[16] = {};
        const int fd = ::open(argv[1], O_RDONLY);
        if (fd < 0 || ::pread(fd, header, sizeof header, 0) != sizeof header) return 1;
        ::close(fd);
        std::size_t length = header[12] | header[13] << 8;
        if (length > 32767) length = 256;
        const relevel::bench::FloorMatch match(argv[2], argv[3]);
        relevel::bench::floor_large_reads(argv[1], length, match, true);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "relevel_floor: %s\n", e.what());
        return 1;
    }
    return 0;
}
