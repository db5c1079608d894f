# The plain script the end-to-end figure sets relevel beside: the same rename of a level in
# ALLUSERS.DAT through Python's ordinary buffered file object, made durable with an fsync
# at the end. Usage: plain_convert.py ALLUSERS.DAT OLD NEW
import os
import sys

LEVEL_OFFSET = 124
LEVEL_WIDTH = 10


def main():
    path, old, new = sys.argv[1], sys.argv[2].encode("ascii"), sys.argv[3].encode("ascii")
    new_field = bytes([len(new)]) + new.ljust(LEVEL_WIDTH)
    changed = 0
    with open(path, "r+b") as f:
        header = f.read(16)
        length = int.from_bytes(header[12:14], "little")
        if length > 32767:
            length = 256
        f.seek(length)
        n = 1
        while True:
            record = f.read(length)
            if len(record) < length:
                break
            active = record[0:4] == b"\0\0\0\0" and record[4] != 0
            level = record[LEVEL_OFFSET + 1:LEVEL_OFFSET + 1 + record[LEVEL_OFFSET]]
            if active and record[LEVEL_OFFSET] <= LEVEL_WIDTH and level == old:
                f.seek(n * length + LEVEL_OFFSET)
                f.write(new_field)
                f.seek((n + 1) * length)
                changed += 1
            n += 1
        f.flush()
        os.fsync(f.fileno())
    print(changed, "user records modified.")


main()
