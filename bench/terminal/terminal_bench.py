#!/usr/bin/env python3
"""Terminal output of `selfdoc view` against `less -R`, run by hand.

Through a pseudo-terminal of 80 x 25 (TERM=xterm-256color, UTF-8), both
programs show one document and get the same key sequence: the first
screen, PgDn x 10, Down x 20, F1, Home, End. For each key it records the
bytes written and the time from the key to the last byte of the update
(the output then stays quiet for QUIET seconds), and prints per key:
bytes against less's, bytes against the lower bound (the cells that
changed, from `selfdoc replay`), and the latency ratio.

less pages by 22 lines (-z22), as the viewer does, and gets the document
behind one blank line so that both show the same lines after each key. less has no F1; it
gets "57g" there, which moves to the same line as F1 does in the viewer on
the generated document. Usage:

    bench/terminal/terminal_bench.py [--selfdoc PATH] [DOCUMENT]

Without DOCUMENT a plain-text document of 400 lines is generated.
"""

import argparse
import fcntl
import os
import pty
import select
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time

QUIET = 0.15       # seconds without output that end an update
REPEATS = 5        # runs per program; the median latency is reported

STEPS = [("start", None)] + [("PgDn", "PgDn")] * 10 + [("Down", "Down")] * 20 + \
    [("F1", "F1"), ("Home", "Home"), ("End", "End")]
# What xterm sends in keypad-transmit mode (both programs ask for it).
XTERM_KEYS = {"PgDn": b"\x1b[6~", "Down": b"\x1bOB", "F1": b"\x1bOP", "Home": b"\x1bOH", "End": b"\x1bOF"}
LESS_KEYS = dict(XTERM_KEYS, F1=b"57g")


def generate_document(path):
    """Paragraphs of prose filled to 72 columns, with blank lines between
    them, as plain text documents are written; a label mark on line 57."""
    words = ("the viewer shows a document of plain text in a window of twenty three rows "
             "and moves it by lines pages and sections while the status line tells where "
             "it stands").split()
    lines, seed = [], 12345
    while len(lines) < 400:
        paragraph, line = [], ""
        for _ in range(40 + (len(lines) * 13) % 60):
            seed = (seed * 1103515245 + 12345) % 2 ** 31  # a fixed sequence of words
            word = words[seed >> 16 & 31 if (seed >> 16 & 31) < len(words) else seed % len(words)]
            if len(line) + len(word) + 1 > 72:
                paragraph.append(line)
                line = ""
            line = (line + " " + word).strip()
        lines += paragraph + [line, ""]
    lines = lines[:400]
    lines[56] = "~#1" + lines[56]
    with open(path, "w") as out:
        out.write("\n".join(lines) + "\n")


def run(command, keys, env):
    """Per step: (bytes written, seconds from key to the update's last byte)."""
    pid, fd = pty.fork()
    if pid == 0:
        os.execvpe(command[0], command, env)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))

    def drain(start):
        total, last = 0, start
        while True:
            ready, _, _ = select.select([fd], [], [], QUIET)
            if not ready:
                return total, last - start
            try:
                data = os.read(fd, 65536)
            except OSError:
                return total, last - start
            if not data:
                return total, last - start
            total += len(data)
            last = time.monotonic()

    results = [drain(time.monotonic())]
    for name, key in STEPS[1:]:
        start = time.monotonic()
        os.write(fd, keys[name])
        results.append(drain(start))
    os.kill(pid, signal.SIGTERM)
    os.waitpid(pid, 0)
    os.close(fd)
    return results


def changed_cells(selfdoc, document):
    """The cells each step changes, from replay's screens."""
    def screen(keys):
        out = []
        for form in ("text", "attr"):
            out.append(subprocess.run([selfdoc, "replay", document, "--keys", " ".join(keys), "--screen", form],
                                      capture_output=True, text=True, check=True).stdout.split("\n"))
        text, attr = out
        cells = []
        for r in range(25):
            for c in range(80):
                a = int(attr[r][2 * c:2 * c + 2], 16)
                glyph = text[r][c]
                cells.append((glyph, a >> 4 & 7) if glyph == " " else (glyph, a))
        return cells
    counts, keys = [], []
    before = [None] * (25 * 80)
    for name, key in STEPS:
        if key:
            keys.append(key)
        after = screen(keys)
        counts.append(sum(1 for x, y in zip(before, after) if x != y))
        before = after
    return counts


def median(values):
    values = sorted(values)
    return values[len(values) // 2]


def main():
    parser = argparse.ArgumentParser()
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--selfdoc", default=os.path.join(here, "../../build/release/bin/selfdoc"))
    parser.add_argument("document", nargs="?")
    arguments = parser.parse_args()
    selfdoc = os.path.abspath(arguments.selfdoc)
    temporary = tempfile.mkdtemp(prefix="selfdoc-bench-")
    document = arguments.document or os.path.join(temporary, "plain.txt")
    if not arguments.document:
        generate_document(document)
    env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8", LESS="", LESSKEY="/dev/null")

    ours = [run([selfdoc, "view", document], XTERM_KEYS, env) for _ in range(REPEATS)]
    # -z22: less pages by 22 lines as the viewer does, so that both show
    # the same lines after every key.
    # The viewer shows 23 lines, less 24: less gets the document behind one
    # blank line, so that after every key both show the same lines (less's
    # top row holding the line above the viewer's window) and a one-line
    # move brings the same new line to both.
    behind = os.path.join(temporary, "behind.txt")
    with open(document, "rb") as source, open(behind, "wb") as target:
        target.write(b"\n" + source.read())
    theirs = [run(["less", "-R", "-z22", behind], LESS_KEYS, env) for _ in range(REPEATS)]
    bound = changed_cells(selfdoc, document)

    print("%-6s %8s %8s %8s %8s %9s %9s %9s %7s" % ("key", "selfdoc", "less", "cells", "vs less", "vs cells",
                                                  "ms ours", "ms less", "time"))
    totals = [0, 0, 0]
    worst_less = worst_bound = worst_time = 0.0
    for i, (name, _) in enumerate(STEPS):
        our_bytes = ours[0][i][0]
        less_bytes = theirs[0][i][0]
        our_time = median([run_[i][1] for run_ in ours]) * 1000
        less_time = median([run_[i][1] for run_ in theirs]) * 1000
        vs_less = our_bytes / less_bytes if less_bytes else float("inf")
        vs_bound = our_bytes / bound[i] if bound[i] else float("inf")
        time_ratio = our_time / less_time if less_time else float("inf")
        if i > 0:
            totals = [totals[0] + our_bytes, totals[1] + less_bytes, totals[2] + bound[i]]
            worst_less = max(worst_less, vs_less)
            worst_time = max(worst_time, time_ratio)
            if bound[i] > 23 * 40:  # a repaint of most of the window
                worst_bound = max(worst_bound, vs_bound)
        print("%-6s %8d %8d %8d %8.2f %9.2f %9.2f %9.2f %7.2f" % (name, our_bytes, less_bytes, bound[i], vs_less,
                                                                vs_bound, our_time, less_time, time_ratio))
    print("keys   %8d %8d %8d %8.2f %9.2f" % (totals[0], totals[1], totals[2], totals[0] / totals[1],
                                             totals[0] / totals[2]))
    print("worst per key: bytes vs less %.2f, repaint bytes vs changed cells %.2f, time vs less %.2f"
          % (worst_less, worst_bound, worst_time))
    subprocess.run(["rm", "-rf", temporary])
    return 0


if __name__ == "__main__":
    sys.exit(main())
