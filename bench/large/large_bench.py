#!/usr/bin/env python3
"""A document of 64 MiB and 1,000,000 lines against one of 64 KB, run by hand.

Makes both with make_document.py (the same prose, the ten label marks
spread through each), builds each for this machine with `selfdoc build`
(timing the build and noting the tool's peak memory), and runs each built
program in an 80 x 25 pseudo-terminal (TERM=xterm-256color, UTF-8): the
time to the first full screen, then from each key to the last byte of its
update (the output then stays quiet for QUIET seconds): End, Home, F1, F5,
F10, and Go to line to the middle ("N 500000 Enter", the 64 KB document's
middle for it); with the program's peak resident memory at its end
(wait4). `less` gets the same text and the same moves where it has them
(first screen, G for End, g for Home, NUMBERg for Go to line). Last, the
first screen of `selfdoc view` of the 64 KB text against the built
program's and less's. Medians of --repeats runs (5 by default).

    cmake --preset release && cmake --build --preset release
    python3 bench/large/large_bench.py --build build/release

Targets: every figure of the large document within 2 x the small one's;
the large program's peak resident memory well under its size; `selfdoc
view`'s first screen as fast as the built program's.
"""

import argparse
import os
import pty
import select
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import fcntl
import time

HERE = os.path.dirname(os.path.abspath(__file__))
QUIET = 0.25
ESC = b"\x1b"
# The keys as xterm sends them.
F_KEYS = {"F1": b"\x1bOP", "F5": b"\x1b[15~", "F10": b"\x1b[21~"}
END, HOME = b"\x1b[F", b"\x1b[H"


def spawn(command, env):
    master, slave = pty.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    start = time.monotonic()
    process = subprocess.Popen(command, stdin=slave, stdout=slave, stderr=slave, env=env,
                               start_new_session=True, preexec_fn=lambda: fcntl.ioctl(
                                   0, termios.TIOCSCTTY, 0))
    os.close(slave)
    return process, master, start


def drain(fd, start):
    """Seconds from `start` to the last byte before QUIET seconds of silence."""
    last = start
    total = 0
    while True:
        ready, _, _ = select.select([fd], [], [], QUIET)
        if not ready:
            return last - start, total
        try:
            data = os.read(fd, 1 << 16)
        except OSError:
            return last - start, total
        if not data:
            return last - start, total
        total += len(data)
        last = time.monotonic()


def session(command, steps, env):
    """[(name, seconds)] for the first screen and each step, and the peak RSS in KiB."""
    process, fd, start = spawn(command, env)
    results = [("first screen", drain(fd, start)[0])]
    for name, keys in steps:
        start = time.monotonic()
        os.write(fd, keys)
        results.append((name, drain(fd, start)[0]))
    os.write(fd, ESC if command[0] != "less" else b"q")
    # wait4 for the child's own peak memory (Popen's poll would reap it).
    for _ in range(100):
        pid, _, usage = os.wait4(process.pid, os.WNOHANG)
        if pid:
            break
        time.sleep(0.01)
    else:
        os.kill(process.pid, signal.SIGTERM)
        _, _, usage = os.wait4(process.pid, 0)
    process.returncode = 0
    os.close(fd)
    return results, usage.ru_maxrss


def median(values):
    values = sorted(values)
    return values[len(values) // 2]


def measure(command, steps, env, repeats):
    runs = [session(command, steps, env) for _ in range(repeats)]
    names = [name for name, _ in runs[0][0]]
    times = {name: median([run[0][i][1] for run in runs]) for i, name in enumerate(names)}
    return times, max(run[1] for run in runs)


def build(selfdoc, document, output):
    start = time.monotonic()
    result = subprocess.run(["/usr/bin/time", "-f", "%M", selfdoc, "build", document, "-o",
                             output, "--quiet"], capture_output=True, text=True)
    seconds = time.monotonic() - start
    if result.returncode != 0:
        sys.exit(f"build of {document} failed:\n{result.stderr}")
    peak = int(result.stderr.strip().splitlines()[-1])
    return seconds, peak


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build/release")
    parser.add_argument("--repeats", type=int, default=5)
    arguments = parser.parse_args()
    selfdoc = os.path.join(arguments.build, "bin", "selfdoc")
    env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8",
               LESS="", LESSOPEN="", LESSHISTFILE="-")
    folder = tempfile.mkdtemp(prefix="selfdoc-large-")
    documents = {"64 KB": (65536, 1000), "64 MiB": (64 << 20, 1_000_000)}
    figures = {}
    for name, (size, lines) in documents.items():
        text = os.path.join(folder, f"{lines}.txt")
        subprocess.run([sys.executable, os.path.join(HERE, "make_document.py"), text,
                        "--bytes", str(size), "--lines", str(lines)], check=True)
        program = os.path.join(folder, f"{lines}")
        seconds, peak = build(selfdoc, text, program)
        middle = str(lines // 2).encode()
        steps = [("End", END), ("Home", HOME)] + [(k, v) for k, v in F_KEYS.items()] + [
            ("Go to line", b"N" + middle + b"\r")]
        less_steps = [("End", b"G"), ("Home", b"g"), ("Go to line", middle + b"g")]
        program_times, program_rss = measure([program], steps, env, arguments.repeats)
        less_times, less_rss = measure(["less", "-S", text], less_steps, env, arguments.repeats)
        figures[name] = dict(size=os.path.getsize(program), text=os.path.getsize(text),
                             build=seconds, build_peak=peak, program=program_times,
                             program_rss=program_rss, less=less_times, less_rss=less_rss,
                             text_path=text, program_path=program)
    small, large = figures["64 KB"], figures["64 MiB"]
    print(f"documents: {small['text']:,} bytes / 1,000 lines and {large['text']:,} bytes / "
          f"1,000,000 lines; programs {small['size']:,} and {large['size']:,} bytes")
    print(f"build: {small['build']:.2f} s ({small['build_peak'] // 1024:,} MiB peak) and "
          f"{large['build']:.2f} s ({large['build_peak'] // 1024:,} MiB peak)")
    print(f"{'':14}{'64 KB':>10}{'64 MiB':>10}{'ratio':>8}   {'less 64 KB':>11}"
          f"{'less 64 MiB':>12}")
    for step in small["program"]:
        a, b = small["program"][step] * 1e3, large["program"][step] * 1e3
        la, lb = small["less"].get(step), large["less"].get(step)
        less = (f"{la * 1e3:11.2f}{lb * 1e3:12.2f}" if la is not None else f"{'-':>11}{'-':>12}")
        print(f"{step:14}{a:10.2f}{b:10.2f}{b / a:7.2f}x   {less}   ms")
    print(f"peak RSS: program {small['program_rss']:,} KiB and {large['program_rss']:,} KiB "
          f"({large['program_rss'] * 1024 / large['size']:.1%} of its size); less "
          f"{small['less_rss']:,} KiB and {large['less_rss']:,} KiB")
    view, _ = measure([selfdoc, "view", small["text_path"]], [], env, arguments.repeats * 4)
    built, _ = measure([small["program_path"]], [], env, arguments.repeats * 4)
    less, _ = measure(["less", "-S", small["text_path"]], [], env, arguments.repeats * 4)
    v, p, l = (view["first screen"] * 1e3, built["first screen"] * 1e3,
               less["first screen"] * 1e3)
    print(f"selfdoc view of the 64 KB text, first screen: {v:.2f} ms; the built program "
          f"{p:.2f} ms ({v / p:.2f} x); less {l:.2f} ms ({v / l:.2f} x)")


if __name__ == "__main__":
    main()
