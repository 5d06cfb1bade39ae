#!/usr/bin/env python3
"""Figures of the DOS program: the program part's size and what it is made
of, the largest document that fits, the deepest stack use over a set of key
scripts, and the largest functions of the image.

    cmake --preset test && cmake --build --preset test
    python3 bench/dos/dos_bench.py --build build/test

Targets: a program part (bytes from offset 0x100 to the document image
header) of at most 4,096 bytes, so that document images of 60,000 bytes fit.
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
STUB_TARGET = 4096
LARGEST_TARGET = 60000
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


def map_sections(path):
    """The input sections of the image in the linker map: (name, address,
    size, object), fills named "*fill*"."""
    sections = []
    pending = None
    in_image = False
    for line in open(path):
        if line.startswith(".image"):
            in_image = True
            continue
        if not in_image:
            continue
        if line.strip() and not line.startswith(" "):
            break  # the next output section
        fill = re.match(r"^ \*fill\*\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)", line)
        if fill:
            sections.append(("*fill*", int(fill.group(1), 16), int(fill.group(2), 16), ""))
            continue
        named = re.match(r"^ (\.\S+)(?:\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S+))?\s*$", line)
        if named:
            if named.group(2):
                sections.append((named.group(1), int(named.group(2), 16),
                                 int(named.group(3), 16), named.group(4)))
            else:
                pending = named.group(1)  # the figures follow on the next line
            continue
        figures = re.match(r"^\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S+)\s*$", line)
        if figures and pending:
            sections.append((pending, int(figures.group(1), 16), int(figures.group(2), 16),
                             figures.group(3)))
            pending = None
    return sections


def zeroed_storage(path):
    """Bytes of the zeroed storage the startup clears over the space lines
    (memory only: the file keeps its space lines)."""
    for line in open(path):
        match = re.match(r"^\.zeroed\s+0x[0-9a-f]+\s+0x([0-9a-f]+)", line)
        if match:
            return int(match.group(1), 16)
    return None


def kind_of(name):
    if name == "*fill*":
        return "padding"
    if name == ".start":
        return "start"
    if name == ".headertext":
        return "header"
    if name.startswith(".text"):
        return "code"
    if name.startswith(".rodata"):
        return "rodata"
    if name.startswith((".data", ".bss", "COMMON")):
        return "storage"
    return "other"


def prefix_bytes(elf, start, stop):
    """Operand-size (0x66) and address-size (0x67) prefixes of the
    instructions between the two addresses."""
    out = subprocess.run(["objdump", "-d", "-M", "i8086", f"--start-address={start:#x}",
                          f"--stop-address={stop:#x}", elf],
                         check=True, capture_output=True, text=True).stdout
    operand = address = 0
    for line in out.splitlines():
        match = re.match(r"^\s*[0-9a-f]+:\t((?:[0-9a-f]{2} )+)", line)
        if not match:
            continue
        for byte in match.group(1).split():
            if byte == "66":
                operand += 1
            elif byte == "67":
                address += 1
            elif byte in ("f2", "f3", "26", "2e", "36", "3e", "64", "65", "f0"):
                continue  # other prefixes may stand before them
            else:
                break
    return operand, address


def breakdown(elf, map_path):
    """Bytes of the program part by kind, the code's prefixes among them."""
    totals = {}
    operand = address = 0
    for name, start, size, _ in map_sections(map_path):
        kind = kind_of(name)
        totals[kind] = totals.get(kind, 0) + size
        if kind == "code" and size:
            o, a = prefix_bytes(elf, start, start + size)
            operand += o
            address += a
    return totals, operand, address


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
    def verdict(met, by):
        return "met" if met else f"off by {by:,}"

    print(f"program part: {stub:,} bytes from 0x100 to the document image header "
          f"(target at most {STUB_TARGET:,}: {verdict(stub <= STUB_TARGET, stub - STUB_TARGET)})")
    totals, operand, address = breakdown(elf, os.path.join(args.build, "src/dos/selfdoc-dos.map"))
    code = totals.get("code", 0)
    share = f", {100 * (operand + address) / code:.0f} % of the code" if code else ""
    rows = [
        ("code", code, f"{operand:,} operand-size and {address:,} address-size prefixes{share}"),
        ("fixed storage", totals.get("storage", 0), "initialised data in the file"),
        ("read-only data", totals.get("rodata", 0), "texts and tables"),
        ("start and space lines", totals.get("start", 0), "the opening call, INT 20h, 312 bytes "
                                                            "of space lines, the entry"),
        ("header line", totals.get("header", 0), "filled in by selfdoc build"),
        ("padding", totals.get("padding", 0), "alignment between sections"),
    ]
    if totals.get("other"):
        rows.append(("other", totals["other"], "sections of no known kind"))
    for label, size, note in rows:
        print(f"  {size:6,}  {label}: {note}")
    if sum(size for _, size, _ in rows) != stub:
        print(f"  (the map's sections add up to {sum(size for _, size, _ in rows):,}, not {stub:,})")
    zeroed = zeroed_storage(os.path.join(args.build, "src/dos/selfdoc-dos.map"))
    if zeroed is not None:
        print(f"zeroed storage: {zeroed:,} bytes over the 312 bytes of space lines "
              f"(memory only, cleared at start-up; not in the file)")
    print(f"stack reserve: {reserve:,} bytes below the top of the segment")
    print(f"largest document image: {largest:,} bytes ({largest / 1024:.1f} KiB; target at least "
          f"{LARGEST_TARGET:,}: {verdict(largest >= LARGEST_TARGET, LARGEST_TARGET - largest)}); "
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
