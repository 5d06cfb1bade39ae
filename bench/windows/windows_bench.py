#!/usr/bin/env python3
"""Reports the size of the Windows viewer stub and what it is made of.

    python3 bench/windows/windows_bench.py --build BUILD

BUILD is a build folder of selfdoc made with mingw-w64 installed (its bin/
holds stub-windows-x86_64.exe). Prints the file's size against the
goal of 128 KiB with the document slot included, the slot's share, the
sections of the PE file and the functions it imports.
"""

import argparse
import os
import shutil
import subprocess
import sys

GOAL = 128 * 1024
SLOT_MARKER = b"SELFDOC-SLOT-v1\n"
SLOT_HEADER = 16 + 4 + 4 + 80  # marker, capacity, length, header line


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--objdump", default=shutil.which("x86_64-w64-mingw32-objdump"))
    arguments = parser.parse_args()
    stub = os.path.join(arguments.build, "bin", "stub-windows-x86_64.exe")
    data = open(stub, "rb").read()
    at = data.find(SLOT_MARKER)
    if at < 0:
        print("%s has no document slot" % stub, file=sys.stderr)
        return 1
    capacity = int.from_bytes(data[at + 16:at + 20], "little")
    slot = SLOT_HEADER + capacity
    print("stub: %s" % stub)
    print("size: %d bytes (goal %d: %s)" % (len(data), GOAL, "met" if len(data) <= GOAL else "missed"))
    print("document slot: %d bytes; the rest (code, tables, PE headers): %d bytes"
          % (slot, len(data) - slot))
    if not arguments.objdump:
        print("(x86_64-w64-mingw32-objdump missing: no sections or imports)")
        return 0
    headers = subprocess.run([arguments.objdump, "-h", "-p", stub], capture_output=True, text=True,
                             check=True).stdout
    print("sections (size in memory):")
    for line in headers.split("\n"):
        fields = line.split()
        if len(fields) >= 3 and fields[0].isdigit() and fields[1].startswith("."):
            print("  %-8s %7d" % (fields[1], int(fields[2], 16)))
    print("imports:")
    dll = None
    for line in headers.split("\n"):
        if "DLL Name:" in line:
            dll = line.split("DLL Name:")[1].strip()
            print("  %s:" % dll, end="")
        elif dll and line.startswith("\t") and len(line.split()) == 3 and line.split()[1].isdigit():
            print(" %s" % line.split()[2], end="")
        elif dll and not line.strip():
            print()
            dll = None
    print()
    return 0


if __name__ == "__main__":
    sys.exit(main())
