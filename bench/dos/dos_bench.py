#!/usr/bin/env python3
"""Figures of the DOS program: the stub's size, the largest document that
fits, the deepest stack use over a set of key scripts, and the largest
functions of the image.

    cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
    cmake --build build/release --target selfdoc dosreplay selfdoc_dos_writer
    python3 bench/dos/dos_bench.py --build build/release

Targets: a stub (bytes from offset 0x100 to the document image header) of
at most 4,096 bytes, so that documents of about 60 KiB still fit.
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
STUB_TARGET = 4096
SEGMENT = 0x10000
ORIGIN = 0x100

SCRIPTS = [
    "Down Down Up PgDn PgDn PgUp End Home Right Right Left Left Down Up",
    "F1 F2 F3 F10 F1 F1 Down F1",
    'F "line" Enter C C C F Esc C F Enter C',
    'N "12" Enter N "9999" Enter N "0" Enter N Esc N "4x" Enter',
    'F "abcdefgh" Home Del Right Ins "XY" End Backspace Left Ins "q" Enter C',
    'T "bench.txt" Enter T Esc T Home "x" Enter',
    "Right Right Right Right Right Right Left Home End Esc",
]


def stack_reserve():
    header = open(os.path.join(ROOT, "src/authoring/mz_writer.h")).read()
    return int(re.search(r"DOS_STACK_RESERVE = (\d+);", header).group(1))


def symbols(elf):
    out = subprocess.run(["nm", "-S", "-C", "--size-sort", elf], check=True,
                         capture_output=True, text=True).stdout
    sized = []
    for line in out.splitlines():
        parts = line.split(None, 3)
        if len(parts) == 4:
            sized.append((int(parts[1], 16), parts[2], parts[3]))
    plain = subprocess.run(["nm", elf], check=True, capture_output=True, text=True).stdout
    address = {}
    for line in plain.splitlines():
        parts = line.split()
        if len(parts) == 3:
            address[parts[2]] = int(parts[0], 16)
    return sized, address


def deepest_stack(build, work):
    selfdoc = os.path.join(build, "bin/selfdoc")
    dosreplay = os.path.join(build, "bin/dosreplay")
    documents = [os.path.join(ROOT, "tests/fixtures/long.txt")]
    deepest = 0
    for document in documents:
        program = os.path.join(work, "BENCH.EXE")
        built = subprocess.run([selfdoc, "build", "--dos", document, "-o", program],
                               capture_output=True, text=True)
        if built.returncode != 0:
            return None, built.stderr.strip()
        for script in SCRIPTS:
            run = subprocess.run([dosreplay, program, "--keys", script, "--stack-depth"],
                                 capture_output=True, text=True, cwd=work, timeout=60)
            if run.returncode != 0:
                return None, run.stderr.strip()
            depth = int(re.search(r"^stack (\d+)$", run.stdout, re.M).group(1))
            deepest = max(deepest, depth)
    return deepest, None


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build/release"))
    parser.add_argument("--functions", type=int, default=15, help="largest functions to list")
    args = parser.parse_args()
    args.build = os.path.abspath(args.build)  # the runs happen in a scratch folder

    elf = os.path.join(args.build, "src/dos/selfdoc-dos.elf")
    sized, address = symbols(elf)
    stub = address["dosDocumentImage"] - ORIGIN
    reserve = stack_reserve()
    largest = SEGMENT - reserve - (ORIGIN + stub)
    # A plain text of 60-byte lines: each line costs its bytes, CR LF and a
    # table entry; the image adds 6 header bytes, "END" and its entry.
    lines = (largest - 6 - 3 - 2) // (60 + 2 + 2)
    print(f"stub: {stub:,} bytes from 0x100 to the document image header "
          f"(target {STUB_TARGET:,}: {'met' if stub <= STUB_TARGET else f'over by {stub - STUB_TARGET:,}'})")
    print(f"stack reserve: {reserve:,} bytes below the top of the segment")
    print(f"largest document image: {largest:,} bytes ({largest / 1024:.1f} KiB); "
          f"e.g. {lines:,} lines of 60 characters, {lines * 61:,} bytes of text with LF line ends")
    with tempfile.TemporaryDirectory() as work:
        deepest, problem = deepest_stack(args.build, work)
    if deepest is None:
        print(f"stack depth: not measured ({problem})")
    else:
        print(f"deepest stack use over {len(SCRIPTS)} scripts: {deepest} bytes "
              f"({reserve - deepest:,} of the reserve spare)")
    print(f"largest functions and data (nm --size-sort):")
    for size, kind, name in sorted(sized, reverse=True)[: args.functions]:
        print(f"  {size:6,} {kind} {name}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
