#!/usr/bin/env python3
"""Timings of `selfdoc view` in a pseudo-terminal, for bench/web/web_bench.mjs.

Runs the viewer in an 80 x 25 pty (TERM=xterm-256color, UTF-8) and prints
JSON: the time from the start to the first full screen (the output then
stays quiet for QUIET seconds), and for each key the time from writing it to
the update's last byte. Usage:

    view_timing.py SELFDOC DOCUMENT KEY...

Keys are names of XTERM_KEYS. The median of REPEATS runs is reported.
"""

import fcntl
import json
import os
import pty
import select
import signal
import statistics
import struct
import sys
import termios
import time

QUIET = 0.15
REPEATS = 5
XTERM_KEYS = {"PgDn": b"\x1b[6~", "PgUp": b"\x1b[5~", "Down": b"\x1bOB", "Up": b"\x1bOA",
              "F1": b"\x1bOP", "Home": b"\x1bOH", "End": b"\x1bOF"}


def drain(fd, start):
    """Seconds from `start` to the last byte before QUIET seconds of quiet."""
    last = start
    while True:
        ready, _, _ = select.select([fd], [], [], QUIET)
        if not ready:
            return last - start
        try:
            if not os.read(fd, 65536):
                return last - start
        except OSError:
            return last - start
        last = time.perf_counter()


def run(selfdoc, document, keys):
    env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8")
    start = time.perf_counter()
    pid, fd = pty.fork()
    if pid == 0:
        os.execvpe(selfdoc, [selfdoc, "view", document], env)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    first = drain(fd, start)
    times = []
    for key in keys:
        sent = time.perf_counter()
        os.write(fd, XTERM_KEYS[key])
        times.append(drain(fd, sent))
    os.kill(pid, signal.SIGTERM)
    os.waitpid(pid, 0)
    os.close(fd)
    return first, times


def main():
    selfdoc, document, keys = sys.argv[1], sys.argv[2], sys.argv[3:]
    runs = [run(selfdoc, document, keys) for _ in range(REPEATS)]
    first = statistics.median(r[0] for r in runs)
    per_key = [statistics.median(r[1][i] for r in runs) for i in range(len(keys))]
    print(json.dumps({"first_screen_ms": first * 1000, "key_ms": [t * 1000 for t in per_key]}))


if __name__ == "__main__":
    main()
