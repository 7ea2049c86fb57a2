#!/usr/bin/env python3
"""Walks the block chains of a QJ3 project file (or an AG3 or MS3 file written the same way) and
checks them against the file's header, independently of the C++ reader.

Checked: the header's signature, version and directory (30 entries, used ones first, one per
block type, each of size 18 pointing behind the header, in the order the blocks were started);
for every block its chain (type, header size, capacity and record size of every chunk, count 1 to
capacity, next and previous links, offsets increasing and inside the file, no loops), the fill
rule (every chunk full but the last) and its record total against the header's count; a counted
block without an entry or an entry without records; chunks that overlap; and, when no block
carries embedded structures of its own, that the chunks fill the file behind the header exactly.

Usage: qj3_chain_check.py [--signature=TEXT] FILE...   (signature "Halvex QJ3" by default)
Prints "ok FILE" for a file that passes every check and "fault FILE: finding" for each finding;
exit status 0 when every file passes, 1 when a check failed, 2 when a file could not be read.
"""
import struct
import sys

HEADER_SIZE = 1822
DIRECTORY_AT = 192
DIRECTORY_CAPACITY = 30
CHUNK_HEADER = struct.Struct("<HHHHHii")  # type, header size, capacity, count, record size, next, prev
NO_CHUNK = -2

# Block type: (record size, capacity, offset of its record count in the header or None).
BLOCKS = {
    1: (26, 1024, 494), 2: (24, 1024, 498), 3: (24, 1024, 502), 4: (24, 1024, 506),
    5: (18, 1024, 510), 6: (10, 1024, 518), 7: (18, 1024, 522), 8: (34, 512, 526),
    9: (66, 256, 530), 10: (130, 128, 534), 11: (340, 128, 514), 12: (32, 1024, 538),
    13: (4, 128, 542), 14: (24, 1024, 546), 15: (264, 32, 550), 16: (96, 32, 554),
    17: (332, 32, 558), 18: (8, 32, 562), 19: (336, 1, 566), 20: (374, 32, 570),
    21: (24, 1024, 576), 23: (866, 32, 1096), 24: (4, 2048, 1100), 25: (None, 2048, 1104),
    26: (214, 32, 1378), 28: (1086, 1, 1512), 29: (2050, 1, 1516), 30: (322, 32, 1660),
    31: (6, 256, 1664), 32: (122, 256, 1670), 33: (534, 32, 1674), 34: (16, 256, 1680),
    35: (16, 256, 1814), 36: (336, 1, None),
}
# Blocks whose records are followed by structures of their own (a road's element chains).
EMBEDDING = {19, 36}
GRID_CELL_LIMIT = 20


def check(data, signature):
    problems = []
    if len(data) < HEADER_SIZE:
        return ["file of %d bytes is shorter than the %d-byte header" % (len(data), HEADER_SIZE)]
    u16 = lambda at: struct.unpack_from("<H", data, at)[0]
    u32 = lambda at: struct.unpack_from("<I", data, at)[0]

    if data[:16] != signature.encode("ascii").ljust(16, b"\0"):
        problems.append("signature %r is not %r" % (data[:16], signature))
    if (u32(16), u32(20)) != (2, 31):
        problems.append("version %d.%02d is not 2.31" % (u32(16), u32(20)))
    if u16(28) != 33 or u16(96) != 33:
        problems.append("name capacities %d and %d are not 33" % (u16(28), u16(96)))
    if u16(DIRECTORY_AT) != DIRECTORY_CAPACITY:
        problems.append("directory count %d is not %d" % (u16(DIRECTORY_AT), DIRECTORY_CAPACITY))

    entries = []
    unused_seen = False
    for i in range(DIRECTORY_CAPACITY):
        at = DIRECTORY_AT + 2 + 10 * i
        kind, size, offset = struct.unpack_from("<HIi", data, at)
        if kind == 0:
            unused_seen = True
            if size or offset:
                problems.append("unused directory entry %d is not zero" % i)
            continue
        if unused_seen:
            problems.append("directory entry %d is used after an unused one" % i)
        if kind not in BLOCKS:
            problems.append("directory entry %d names block type %d" % (i, kind))
            continue
        if any(kind == e[0] for e in entries):
            problems.append("block type %d has two directory entries" % kind)
        if size != CHUNK_HEADER.size:
            problems.append("block %d: entry size %d is not %d" % (kind, size, CHUNK_HEADER.size))
        if offset < HEADER_SIZE:
            problems.append("block %d: first chunk at %d lies in the header" % (kind, offset))
        entries.append((kind, offset))
    if [e[1] for e in entries] != sorted(e[1] for e in entries):
        problems.append("directory entries are not in the order their blocks start")

    present = {kind for kind, _ in entries}
    for kind, (_, _, count_at) in BLOCKS.items():
        if count_at is not None and u32(count_at) and kind not in present:
            problems.append("block %d counts %d records but has no directory entry" % (kind, u32(count_at)))
    if u32(1100) != u32(1104):
        problems.append("grid-cell counts %d and %d differ" % (u32(1100), u32(1104)))

    spans = []
    for kind, first in entries:
        record_size, capacity, count_at = BLOCKS[kind]
        counts, offsets, previous, at = [], [], NO_CHUNK, first
        sizes = set()
        while at != NO_CHUNK:
            where = "block %d chunk %d at %d" % (kind, len(counts), at)
            if at in offsets:
                problems.append(where + ": the chain loops")
                break
            if offsets and at <= offsets[-1]:
                problems.append(where + ": not behind the previous chunk")
            if at < HEADER_SIZE or at + CHUNK_HEADER.size > len(data):
                problems.append(where + ": chunk header outside the file")
                break
            t, hsize, cap, n, rsize, nxt, prev = CHUNK_HEADER.unpack_from(data, at)
            if t != kind:
                problems.append(where + ": type %d" % t)
            if hsize != CHUNK_HEADER.size:
                problems.append(where + ": header size %d" % hsize)
            if cap != capacity:
                problems.append(where + ": capacity %d, not %d" % (cap, capacity))
            if record_size is None:
                if not 0 < rsize <= GRID_CELL_LIMIT:
                    problems.append(where + ": cell record size %d" % rsize)
            elif rsize != record_size:
                problems.append(where + ": record size %d, not %d" % (rsize, record_size))
            sizes.add(rsize)
            if not 1 <= n <= cap:
                problems.append(where + ": %d records for capacity %d" % (n, cap))
            if prev != previous:
                problems.append(where + ": previous %d, not %d" % (prev, previous))
            end = at + CHUNK_HEADER.size + n * rsize
            if end > len(data):
                problems.append(where + ": records run past the end of the file")
            spans.append((at, end, kind))
            counts.append(n)
            offsets.append(at)
            previous, at = at, nxt
        if len(sizes) > 1:
            problems.append("block %d: chunks of record sizes %s" % (kind, sorted(sizes)))
        for k, n in enumerate(counts[:-1]):
            if n != capacity:
                problems.append("block %d: chunk %d holds %d records before the last (capacity %d)" % (kind, k, n, capacity))
        total = sum(counts)
        if count_at is not None and total != u32(count_at):
            problems.append("block %d: chain holds %d records, header counts %d" % (kind, total, u32(count_at)))

    spans.sort()
    for (a0, a1, ak), (b0, b1, bk) in zip(spans, spans[1:]):
        if b0 < a1:
            problems.append("chunks of blocks %d at %d and %d at %d overlap" % (ak, a0, bk, b0))
    if not present & EMBEDDING:
        covered = HEADER_SIZE
        for start, end, kind in spans:
            if start != covered:
                problems.append("bytes %d to %d belong to no chunk" % (covered, start))
            covered = max(covered, end)
        if covered != len(data):
            problems.append("bytes %d to %d after the last chunk belong to no chunk" % (covered, len(data)))
    return problems


def main(argv):
    signature = "Halvex QJ3"
    paths = argv[1:]
    if paths and paths[0].startswith("--signature="):
        signature, paths = paths[0].split("=", 1)[1], paths[1:]
    if not paths:
        print("usage: qj3_chain_check.py [--signature=TEXT] FILE...", file=sys.stderr)
        return 2
    status = 0
    for path in paths:
        try:
            with open(path, "rb") as f:
                data = f.read()
        except OSError as e:
            print("unreadable %s: %s" % (path, e))
            status = 2
            continue
        problems = check(data, signature)
        for p in problems:
            print("fault %s: %s" % (path, p))
        if problems:
            status = max(status, 1)
        else:
            print("ok %s" % path)
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv))
