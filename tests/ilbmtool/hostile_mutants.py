#!/usr/bin/env python3
"""Mutated pictures through `ilbmtool info`: every answer printable.

Builds a few small IFF pictures (ILBM with ANNO and NAME, a two-page CAT,
PBM, ANIM), overwrites one to three bytes of each copy, often a chunk id or
a group type, with hostile bytes (NUL, ESC, bytes from 0x80 up, quotes and
backslashes), cuts a quarter of the copies short, and runs `ilbmtool info --json --chunks` and `ilbmtool info
--chunks` over them in batches. Every JSON output must be UTF-8 a strict
parser accepts, and no output may hold a control byte other than the line
ends, nor bytes that are not UTF-8.

usage: hostile_mutants.py ILBMTOOL WORKDIR [COUNT]
COUNT defaults to $ILBM_MUTANTS, then to 3000. Exits 1 when any mutant
fails, after printing the first few and the totals.
"""

import json
import os
import random
import struct
import subprocess
import sys

BATCH = 200  # files a run of the tool takes
HOSTILE = [0x00, 0x0A, 0x0D, 0x1B, 0x07, 0x7F, 0x80, 0x9B, 0xC3, 0xE2,
           0xFF, ord('"'), ord('\\'), ord('['), ord('2'), ord('J')]


def chunk(cid, data):
    pad = b"\0" if len(data) % 2 else b""
    return cid + struct.pack(">I", len(data)) + data + pad


def group(gid, gtype, inner):
    data = gtype + b"".join(inner)
    return gid + struct.pack(">I", len(data)) + data


def bmhd(width, height, planes, compression=0):
    return chunk(b"BMHD", struct.pack(">HHhhBBBBHBBhh", width, height, 0, 0,
                                      planes, 0, compression, 0, 0, 10, 11,
                                      width, height))


def ilbm(width=4, height=2, planes=2):
    body = bytes(((width + 15) // 16) * 2 * planes * height)
    return group(b"FORM", b"ILBM", [
        bmhd(width, height, planes),
        chunk(b"CMAP", bytes(range(3 * (1 << planes)))),
        chunk(b"CAMG", struct.pack(">I", 0)),
        chunk(b"ANNO", b"made by hand"),
        chunk(b"NAME", b"name"),
        chunk(b"BODY", body)])


def fixtures():
    pbm = group(b"FORM", b"PBM ", [bmhd(3, 2, 8), chunk(b"CMAP", bytes(768)),
                                   chunk(b"BODY", bytes(8))])
    anim = group(b"FORM", b"ANIM", [ilbm(), ilbm()])
    cat = group(b"CAT ", b"ILBM", [ilbm(), ilbm(6, 3, 3)])
    return [ilbm(), cat, pbm, anim]


def id_offsets(data):
    """Where chunk ids and group types lie: the mutations aim there."""
    spots, at = [], 0
    def walk(start, end):
        at = start
        while at + 8 <= end:
            cid = data[at:at + 4]
            size = struct.unpack(">I", data[at + 4:at + 8])[0]
            spots.append(at)
            if cid in (b"FORM", b"CAT ") and size >= 4:
                spots.append(at + 8)
                walk(at + 12, min(end, at + 8 + size))
            at += 8 + size + (size & 1)
    walk(0, len(data))
    return spots


def mutant(rng, data, spots):
    out = bytearray(data)
    for _ in range(rng.randint(1, 3)):
        if rng.random() < 0.7:
            at = rng.choice(spots) + rng.randrange(4)
        else:
            at = rng.randrange(len(out))
        out[at] = rng.choice(HOSTILE) if rng.random() < 0.7 else rng.randrange(256)
    if rng.random() < 0.25:  # cut short: refusals that name a cut chunk
        del out[rng.randrange(12, len(out)):]
    return bytes(out)


def problem_in(stream, text):
    """Why the bytes of `stream` are not printable lines, or None."""
    try:
        decoded = text.decode("utf-8")
    except UnicodeDecodeError as e:
        return f"{stream}: not UTF-8 at byte {e.start}"
    for c in decoded:
        if c != "\n" and (ord(c) < 0x20 or 0x7F <= ord(c) < 0xA0):
            return f"{stream}: control character {ord(c):#04x}"
    return None


def json_problem(out):
    try:
        json.loads(out.decode("utf-8"))
    except (UnicodeDecodeError, ValueError) as e:
        return f"JSON does not parse: {e}"
    return problem_in("stdout", out)


def check(tool, files):
    """The problems the tool's answers about `files` have."""
    found = []
    run = subprocess.run([tool, "info", "--json", "--chunks"] + files,
                         capture_output=True)
    for problem in (json_problem(run.stdout), problem_in("stderr", run.stderr)):
        if problem:
            found.append("info --json: " + problem)
    run = subprocess.run([tool, "info", "--chunks"] + files,
                         capture_output=True)
    for stream, text in (("stdout", run.stdout), ("stderr", run.stderr)):
        problem = problem_in(stream, text)
        if problem:
            found.append("info: " + problem)
    return found


def main():
    tool, workdir = sys.argv[1], sys.argv[2]
    count = int(sys.argv[3] if len(sys.argv) > 3
                else os.environ.get("ILBM_MUTANTS", "3000"))
    os.makedirs(workdir, exist_ok=True)
    rng = random.Random(20270105)
    bases = [(data, id_offsets(data)) for data in fixtures()]
    failed, shown, kinds = 0, 0, {}
    for start in range(0, count, BATCH):
        files = []
        for i in range(start, min(count, start + BATCH)):
            data, spots = bases[i % len(bases)]
            path = os.path.join(workdir, f"m{i - start}.iff")
            with open(path, "wb") as f:
                f.write(mutant(rng, data, spots))
            files.append(path)
        if not check(tool, files):
            continue
        for path in files:  # which mutants of the batch fail
            problems = check(tool, [path])
            if not problems:
                continue
            failed += 1
            for problem in problems:  # "info --json: stderr: ..." to its start
                kind = ": ".join(problem.split(": ")[:2])
                kinds[kind] = kinds.get(kind, 0) + 1
            if shown < 5:
                shown += 1
                with open(path, "rb") as f:
                    print(f"mutant {f.read().hex()}: {'; '.join(problems)}")
    for kind, times in sorted(kinds.items()):
        print(f"  {times} mutants: {kind}")
    print(f"{failed} of {count} mutants failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
