#!/usr/bin/env python3
"""Sizes and start-up times of the viewer stubs.

For each stub in BUILD/bin (stub-linux-*, stub-windows-*): its size, the
part of it that is the document slot, and what `file` says of it. Then the
size of the program `selfdoc build` makes on every installed target for a
note of about 1 KB and for DOCUMENT. Then the start-up: to the first full
screen in an 80 x 25 pseudo-terminal, and to the end of the plain text
through a pipe, for `selfdoc view DOCUMENT`, for the program of this
machine's stub, for each --baseline program (made the same way from
another stub, such as the dynamic stub of an older selfdoc), and for
`less` showing the same text, with each one's median against less's, and
`selfdoc view`'s against the built program's. Last, what the front
program adds to a command it hands to the tool (`--version`, with and
without the front).
first_screen.cpp, compiled on the way, does the timing.

    stub_bench.py --build build/release [--document docs/manual.txt]
                  [--baseline NAME=PROGRAM ...] [--runs 200] [--emulated]

--emulated also times the programs of the targets that need an emulator
(qemu-aarch64-static, qemu-arm-static), to the first screen.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SLOT_BYTES = 16 + 4 + 4 + 80 + 66 * 1024  # marker, capacity, length, header, image
EMULATORS = {"linux-aarch64": "qemu-aarch64-static", "linux-armhf": "qemu-arm-static"}
# The slot's start: its marker and its capacity, little-endian.
SLOT_START = b"SELFDOC-SLOT-v1\n" + (66 * 1024).to_bytes(4, "little")
# The x86-64 stub's code and data: every byte of its file before the slot.
CODE_GOAL = ("stub-linux-x86_64", 48 * 1024)


def native_target():
    machine = os.uname().machine
    return {"x86_64": "linux-x86_64", "aarch64": "linux-aarch64", "i686": "linux-i686"}.get(
        machine, "linux-armhf" if machine.startswith("arm") else None)


def timed(timer, runs, arguments, piped=False):
    command = [timer, "--runs", str(runs)] + (["--pipe"] if piped else []) + arguments
    result = subprocess.run(command, capture_output=True, text=True)
    if result.returncode != 0:
        return "failed: " + result.stderr.strip()
    return result.stdout.strip()


def median_of(figures):
    found = re.search(r"median ([0-9.]+) ms", figures)
    return float(found.group(1)) if found else None


def against(figures, less_median):
    median = median_of(figures)
    if median is None or not less_median:
        return ""
    return "  = %.2f x less" % (median / less_median)


def print_code_goal(bin_dir):
    """The bytes of the goal's stub before its slot, against the goal."""
    name, goal = CODE_GOAL
    path = os.path.join(bin_dir, name)
    if not os.path.exists(path):
        return
    with open(path, "rb") as stub:
        before = stub.read().find(SLOT_START)
    if before < 0:
        print("%s: no document slot found" % name)
        return
    print("%s before the slot: %s bytes, goal at most %s (%d KB): %s" % (
        name, "{:,}".format(before), "{:,}".format(goal), goal // 1024,
        "met" if before <= goal else "%s over" % "{:,}".format(before - goal)))


def print_built_sizes(selfdoc, document, work):
    """The size of the program each installed target makes of a 1 KB note and of DOCUMENT."""
    listed = subprocess.run([selfdoc, "build", "--list-targets"], capture_output=True, text=True, check=True)
    targets = [line.split()[0] for line in listed.stdout.splitlines() if line.strip()]
    note = os.path.join(work, "note.txt")
    with open(note, "w") as out:
        out.write("A note of about one kilobyte\n\n")
        line = "The quick brown fox jumps over the lazy dog, and so on again.\n"
        while out.tell() + len(line) <= 1024:
            out.write(line)
    print("\n%-16s %12s %12s" % ("built program", "1 KB note", os.path.basename(document)))
    for target in targets:
        sizes = []
        for source in (note, document):
            output = os.path.join(work, "built-" + target + ("-note" if source == note else "-document"))
            if target == "dos":
                output = os.path.join(work, "NOTE.EXE" if source == note else "DOC.EXE")
            made = subprocess.run([selfdoc, "build", "--quiet", source, "-o", output, "--target", target],
                                  capture_output=True, text=True)
            sizes.append("%12s" % ("{:,}".format(os.path.getsize(output)) if made.returncode == 0 else "failed"))
        print("%-16s %s" % (target, " ".join(sizes)))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True, help="a build folder (its bin/ has selfdoc and the stubs)")
    parser.add_argument("--document", default=os.path.join(HERE, "..", "..", "docs", "manual.txt"))
    parser.add_argument("--baseline", action="append", default=[], metavar="NAME=PROGRAM")
    parser.add_argument("--runs", type=int, default=200)
    parser.add_argument("--emulated", action="store_true")
    arguments = parser.parse_args()
    bin_dir = os.path.join(arguments.build, "bin")
    selfdoc = os.path.join(bin_dir, "selfdoc")
    stubs = sorted(name for name in os.listdir(bin_dir) if name.startswith("stub-linux-"))
    windows_stubs = sorted(name for name in os.listdir(bin_dir) if name.startswith("stub-windows-"))
    if not stubs:
        print("no stub-linux-* in %s" % bin_dir, file=sys.stderr)
        return 1

    print("%-20s %10s %10s  %s" % ("stub", "bytes", "less slot", "file"))
    for name in stubs + windows_stubs:
        path = os.path.join(bin_dir, name)
        size = os.path.getsize(path)
        description = subprocess.run(["file", "-b", path], capture_output=True, text=True).stdout.strip()
        description = re.sub(r", BuildID\[\w+\]=[0-9a-f]+", "", description)
        print("%-20s %10d %10d  %s" % (name, size, size - SLOT_BYTES, description))
    print_code_goal(bin_dir)

    work = tempfile.mkdtemp(prefix="selfdoc-stub-bench-")
    try:
        timer = os.path.join(work, "first_screen")
        subprocess.run(["c++", "-O2", "-o", timer, os.path.join(HERE, "first_screen.cpp"), "-lutil"], check=True)
        print_built_sizes(selfdoc, arguments.document, work)
        plain = os.path.join(work, "document.txt")
        with open(plain, "wb") as out:
            subprocess.run([selfdoc, "view", arguments.document], stdout=out, check=True)
        programs = []
        for name in stubs:
            target = name[len("stub-"):]
            runner = EMULATORS.get(target)
            if runner and not (arguments.emulated and shutil.which(runner)):
                continue
            program = os.path.join(work, target)
            subprocess.run([selfdoc, "build", "--quiet", arguments.document, "-o", program, "--target", target],
                           check=True)
            programs.append((target, ([runner] if runner else []) + [program], not runner))
        programs.insert(0, ("selfdoc view", [selfdoc, "view", arguments.document], True))
        for baseline in arguments.baseline:
            label, _, program = baseline.partition("=")
            programs.append((label, [program], True))
        os.environ.update(TERM="xterm-256color", LANG="C.UTF-8")
        print("\nstart-up of %s (%d runs each)" % (os.path.basename(arguments.document), arguments.runs))
        # less first, so that every figure can be set against its median.
        less = timed(timer, arguments.runs, ["less", plain])
        less_median = median_of(less)
        print("%-22s first screen  %s" % ("less", less))
        medians = {}
        for label, command, pipe_too in programs:
            first = timed(timer, arguments.runs, command)
            medians[label] = median_of(first)
            print("%-22s first screen  %s%s" % (label, first, against(first, less_median)))
            if pipe_too:
                print("%-22s piped text    %s" % ("", timed(timer, arguments.runs, command, piped=True)))
        # The goal: `selfdoc view` as fast as the program built from the document.
        native = native_target()
        if medians.get("selfdoc view") and medians.get(native):
            print("selfdoc view's first screen = %.2f x the %s program's (medians)" % (
                medians["selfdoc view"] / medians[native], native))
        # What the front program costs the commands it hands to the tool.
        tool = os.path.join(bin_dir, "selfdoc-tool")
        if os.path.exists(tool):
            print("\nhanded to the tool, to the end of the output through a pipe:")
            for label, command in (("selfdoc --version", [selfdoc, "--version"]),
                                   ("selfdoc-tool --version", [tool, "--version"])):
                print("%-22s %s" % (label, timed(timer, arguments.runs, command, piped=True)))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
