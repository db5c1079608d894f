#ifndef RELEVEL_BENCH_FLOORS_H
#define RELEVEL_BENCH_FLOORS_H
/* The floors the pass is measured against: the least the job needs on the same file, in C,
 * with no display. Each goes through every record, rewrites the level field of each
 * active record that carries the old level (the whole record with one pwrite, or the
 * level field alone), and, when durable, ends with one fsync. They differ in how they
 * read: one pread per record, reads of 1 MiB, the data alone (of each record that holds
 * data, the fields the match reads; a record wholly in a hole, which reads as zeros, an
 * active record without a name, is skipped; the level field written alone), or the whole
 * file mapped and changed in place. With early write-back,
 * the floor starts the write-out of what it has rewritten (sync_file_range) each time
 * that reaches a step, as the pass does.
 * Each gives 0, or -1 with errno set when a call failed. */
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

enum floor_reads { floor_record_reads, floor_large_reads, floor_data_reads, floor_mapped };

struct floor_how {
    enum floor_reads reads;
    int field_only;          /* write the level field alone */
    size_t write_back_step;  /* 0 for no early write-back */
    int durable;             /* end with fsync */
};

/* Renames level `from` to `to` in the user file at path (record length from its header). */
int floor_convert(const char* path, const char* from, const char* to, const struct floor_how* how);

#ifdef __cplusplus
}
#endif
#endif
