/* The floors of floors.h as a program of their own, for the whole-run figures: the least a
 * process that starts, does the rename and exits can take, set beside relevel. Built in C
 * (relevel_floor) and, the same source, as C++ with the C++ run-time loaded
 * (relevel_cxx_floor): what that run-time's start-up costs any C++ program.
 *   --records     one pread per record instead of 1 MiB reads
 *   --data        the data alone, the records wholly in holes skipped (with --field)
 *   --mmap        the file mapped and changed in place
 *   --field       the level field written alone instead of the whole record
 *   --write-back BYTES   the write-out of the rewritten range started at each step
 * Usage: relevel_floor [OPTION]... ALLUSERS.DAT OLD NEW */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "floors.h"

int main(int argc, char** argv) {
    struct floor_how how = {floor_large_reads, 0, 0, 1};
    int arg = 1;
    for (; arg < argc && argv[arg][0] == '-'; ++arg) {
        if (strcmp(argv[arg], "--records") == 0) {
            how.reads = floor_record_reads;
        } else if (strcmp(argv[arg], "--data") == 0) {
            how.reads = floor_data_reads;
        } else if (strcmp(argv[arg], "--mmap") == 0) {
            how.reads = floor_mapped;
        } else if (strcmp(argv[arg], "--field") == 0) {
            how.field_only = 1;
        } else if (strcmp(argv[arg], "--write-back") == 0 && arg + 1 < argc) {
            how.write_back_step = strtoull(argv[++arg], NULL, 10);
        } else {
            break;
        }
    }
    if (argc - arg != 3) {
        fprintf(stderr, "usage: relevel_floor [--records|--data|--mmap] [--field] "
                        "[--write-back BYTES] ALLUSERS.DAT OLD NEW\n");
        return 2;
    }
    if (floor_convert(argv[arg], argv[arg + 1], argv[arg + 2], &how) != 0) {
        perror(argv[arg]);
        return 1;
    }
    return 0;
}
