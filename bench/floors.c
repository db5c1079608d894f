/* The floors of floors.h. */
#define _GNU_SOURCE
#include "floors.h"

#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

/* The ALLUSERS.DAT layout the floors need. */
enum {
    header_length = 16,
    record_length_offset = 12,
    user_name_offset = 4,
    level_offset = 124,
    level_width = 10,
    level_field_length = level_width + 1,
    shortest_record = level_offset + level_field_length,
    longest_record = 32767,
    block_bytes = 1 << 20
};

struct floor_file {
    int fd;
    size_t r;
    const struct floor_how* how;
    unsigned char from[level_field_length];
    unsigned char to[level_field_length];
    off_t pending_start; /* the rewritten range whose write-out is not started yet */
    off_t pending_end;
};

/* A counted field: the length byte, the text, spaces after it. */
static void counted_field(unsigned char* field, const char* text) {
    size_t n = strlen(text);
    if (n > level_width) n = level_width;
    field[0] = (unsigned char)n;
    memcpy(field + 1, text, n);
    memset(field + 1 + n, ' ', level_width - n);
}

/* Rewrites the level field in place when the record carries the old level; 1 if so. */
static int convert(const struct floor_file* f, unsigned char* record) {
    const size_t n = f->from[0];
    if (record[0] | record[1] | record[2] | record[3]) return 0; /* not active */
    if (record[user_name_offset] == 0 || record[level_offset] != n ||
        memcmp(record + level_offset + 1, f->from + 1, n) != 0)
        return 0;
    memcpy(record + level_offset, f->to, level_field_length);
    return 1;
}

/* Writes the record (or its level field) back at `at`. */
static int write_back(struct floor_file* f, const unsigned char* record, off_t at) {
    size_t count = f->r;
    if (f->how->field_only) {
        record += level_offset;
        at += level_offset;
        count = level_field_length;
    }
    if (pwrite(f->fd, record, count, at) != (ssize_t)count) return -1;
    if (f->how->write_back_step == 0) return 0;
    if (f->pending_end == f->pending_start) f->pending_start = at;
    f->pending_end = at + (off_t)count;
    /* Up to the page the last write ends in, as the pass does. */
    const off_t end = f->pending_end - f->pending_end % 4096;
    if (end < f->pending_start || end - f->pending_start < (off_t)f->how->write_back_step) return 0;
    sync_file_range(f->fd, f->pending_start, end - f->pending_start, SYNC_FILE_RANGE_WRITE);
    f->pending_start = end;
    return 0;
}

/* The whole records from `at` up to `end` (or the end of the file), in reads of a block. */
static int large_reads(struct floor_file* f, unsigned char* block, size_t per_block, off_t at,
                       off_t end) {
    while (at < end) {
        size_t want = per_block * f->r;
        if ((off_t)want > end - at) want = (size_t)(end - at);
        const ssize_t n = pread(f->fd, block, want, at);
        if (n < 0) return -1;
        const size_t whole = (size_t)n / f->r;
        if (whole == 0) break;
        for (size_t i = 0; i < whole; ++i)
            if (convert(f, block + i * f->r) && write_back(f, block + i * f->r, at + (off_t)(i * f->r)) != 0)
                return -1;
        at += (off_t)(whole * f->r);
    }
    return 0;
}

static int record_reads(struct floor_file* f, unsigned char* record) {
    for (off_t at = (off_t)f->r;; at += (off_t)f->r) {
        const ssize_t n = pread(f->fd, record, f->r, at);
        if (n < 0) return -1;
        if ((size_t)n < f->r) return 0;
        if (convert(f, record) && write_back(f, record, at) != 0) return -1;
    }
}

/* Of each record a span of data touches, from the first to the last, the fields the match
 * reads: a record wholly in a hole is not read at all. */
static int data_reads(struct floor_file* f, unsigned char* record) {
    const off_t r = (off_t)f->r;
    for (off_t at = r;;) {
        const off_t data = lseek(f->fd, at, SEEK_DATA);
        if (data < 0) return errno == ENXIO ? 0 : -1; /* ENXIO: a hole up to the end */
        if (data - data % r > at) at = data - data % r;
        const off_t hole = lseek(f->fd, data, SEEK_HOLE);
        if (hole < 0) return -1;
        for (; at < hole; at += r) {
            const ssize_t n = pread(f->fd, record, shortest_record, at);
            if (n < 0) return -1;
            if (n < shortest_record) return 0;
            if (convert(f, record) && write_back(f, record, at) != 0) return -1;
        }
    }
}

static int mapped(struct floor_file* f) {
    struct stat st;
    if (fstat(f->fd, &st) != 0) return -1;
    const size_t size = (size_t)st.st_size;
    unsigned char* file = mmap(NULL, size, PROT_READ | PROT_WRITE, MAP_SHARED, f->fd, 0);
    if (file == MAP_FAILED) return -1;
    for (size_t at = f->r; at + f->r <= size; at += f->r) convert(f, file + at);
    return munmap(file, size);
}

int floor_convert(const char* path, const char* from, const char* to, const struct floor_how* how) {
    struct floor_file f = {.fd = open(path, O_RDWR | O_CLOEXEC), .how = how};
    if (f.fd < 0) return -1;
    unsigned char header[header_length];
    int result = -1;
    unsigned char* buffer = NULL;
    if (pread(f.fd, header, sizeof header, 0) != (ssize_t)sizeof header) goto done;
    f.r = (size_t)(header[record_length_offset] | header[record_length_offset + 1] << 8);
    if (f.r < shortest_record || f.r > longest_record) {
        errno = EINVAL;
        goto done;
    }
    counted_field(f.from, from);
    counted_field(f.to, to);
    const size_t per_block = block_bytes / f.r;
    if (how->reads == floor_data_reads && !how->field_only) { /* it holds a record's fields alone */
        errno = EINVAL;
        goto done;
    }
    if (how->reads != floor_mapped) {
        buffer = malloc(how->reads == floor_large_reads ? per_block * f.r : f.r);
        if (!buffer) goto done;
    }
    switch (how->reads) {
        case floor_record_reads: result = record_reads(&f, buffer); break;
        case floor_large_reads: result = large_reads(&f, buffer, per_block, (off_t)f.r, INT64_MAX); break;
        case floor_data_reads: result = data_reads(&f, buffer); break;
        case floor_mapped: result = mapped(&f); break;
    }
    if (result == 0 && how->durable && fsync(f.fd) != 0) result = -1;
done:
    free(buffer);
    if (close(f.fd) != 0) result = -1;
    return result;
}
