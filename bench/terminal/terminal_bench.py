#!/usr/bin/env python3
"""Terminal output of `selfdoc view` against `less -R`, run by hand.

Through a pseudo-terminal of 80 x 25 (TERM=xterm-256color, UTF-8), both
programs show one document and get the same key sequence: the first
screen, PgDn x 5, Down x 5, Right x 3, Left x 3, Up x 3, PgUp x 2, F1,
Home, End. For each key it records the bytes written and the time from the
key to the last byte of the update (the output then stays quiet for QUIET
seconds). It also computes each key's bound with vt_bound.py from
`selfdoc replay`'s screens: the bytes the changed cells, the shortest
cursor moves and colour changes, and a scroll or a row shift where cheaper
need. Per document and key it prints bytes, bound and their ratio (the
worst single press too), less's bytes and the latency ratio.

less pages by 22 lines (-z22) and shifts by 20 columns (-S -#20), as the
viewer does, and gets the document behind one blank line so that both
show the same lines after each key. less has no F1; it gets "57g" there,
which moves to the same line as F1 does in the viewer on the generated
documents (their label mark is on line 57). Usage:

    bench/terminal/terminal_bench.py [--selfdoc PATH] [--size COLSxROWS]... [DOCUMENT...]
    bench/terminal/terminal_bench.py --lockstep N [--size COLSxROWS]... [DOCUMENT...]

--size runs it at that size (repeatable; default 80x25): the viewer takes
the whole terminal, less pages by its window's rows less one (-z) as the
viewer does, and the bounds come from `selfdoc replay --size`.

--lockstep N times N keys, PgDn and PgUp in turn, each sent once the
update of the one before has arrived whole (its byte count learnt from a
first run), for `selfdoc view`, a program `selfdoc build` makes of the
document (the Linux stub, -Oz) and `less -R`; it prints the mean time a
key per program.

Without DOCUMENT it generates four: prose (400 lines filled to 72
columns), colour (prose with colour codes in its lines), full (lines of up
to 150 columns filling the 64 KiB a document may have) and short (lines of
up to 12 columns).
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

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import vt_bound  # noqa: E402

QUIET = 0.15       # seconds without output that end an update
REPEATS = 5        # runs per program; the median latency is reported

KEYS = ["start"] + ["PgDn"] * 5 + ["Down"] * 5 + ["Right"] * 3 + ["Left"] * 3 + ["Up"] * 3 + \
    ["PgUp"] * 2 + ["F1", "Home", "End"]
# What xterm sends in keypad-transmit mode (both programs ask for it).
XTERM_KEYS = {"PgDn": b"\x1b[6~", "PgUp": b"\x1b[5~", "Down": b"\x1bOB", "Up": b"\x1bOA",
              "Right": b"\x1bOC", "Left": b"\x1bOD", "F1": b"\x1bOP", "Home": b"\x1bOH", "End": b"\x1bOF"}
LESS_KEYS = dict(XTERM_KEYS, F1=b"57g")
# The most a document may hold; the full document comes close.
FULL_SIZE = 65000


WORDS = ("the viewer shows a document of plain text in a window of twenty three rows "
         "and moves it by lines pages and sections while the status line tells where "
         "it stands").split()


def words():
    """A fixed sequence of words."""
    seed = 12345
    while True:
        seed = (seed * 1103515245 + 12345) % 2 ** 31
        yield WORDS[seed >> 16 & 31 if (seed >> 16 & 31) < len(WORDS) else seed % len(WORDS)]


def paragraphs(width, line_count=None, size=None):
    """Paragraphs filled to `width` columns with blank lines between them,
    as plain text documents are written: `line_count` lines or about
    `size` bytes."""
    lines, source, total = [], words(), 0
    while (line_count is None or len(lines) < line_count) and (size is None or total < size):
        line = ""
        for _ in range(40 + (len(lines) * 13) % 60):
            word = next(source)
            if len(line) + len(word) + 1 > width:
                lines.append(line)
                total += len(line) + 1
                line = ""
            line = (line + " " + word).strip()
        lines += [line, ""]
        total += len(line) + 2
    return lines


def generate_documents(folder):
    """The generated documents, as (name, path); a label mark on line 57 of each."""
    documents = {
        "prose": paragraphs(72, line_count=400)[:400],
        "full": [],
        "short": [],
    }
    colour = []
    for number, line in enumerate(paragraphs(72, line_count=400)[:400]):
        words_of_line = line.split(" ")
        for i in range(1, len(words_of_line), 3):  # every third word in another colour
            words_of_line[i] = "~%X%X%s~1F" % (number % 4 + 1, 14 - number % 3, words_of_line[i])
        colour.append(" ".join(words_of_line))
    documents["colour"] = ["~1F"] + colour[1:]
    full, total, number = [], 0, 0
    for line in paragraphs(150, size=FULL_SIZE):
        cut = line[:60 + number * 37 % 91]  # lines of 60 to 150 columns
        if total + len(cut) + 1 > FULL_SIZE:
            break
        full.append(cut)
        total += len(cut) + 1
        number += 1
    documents["full"] = full
    documents["short"] = [" ".join(line.split(" ")[:2])[:12] for line in
                          paragraphs(72, line_count=800)[:800]]
    result = []
    for name in ("prose", "colour", "full", "short"):
        lines = documents[name]
        lines[56] = "~#1" + lines[56]
        path = os.path.join(folder, name + ".txt")
        with open(path, "w") as out:
            out.write("\n".join(lines) + "\n")
        result.append((name, path))
    return result


SIZE = (80, 25)  # columns, rows of the pseudo-terminal


def spawn(command, env):
    """The program on a pseudo-terminal of SIZE: its pid and the terminal."""
    pid, fd = pty.fork()
    if pid == 0:
        os.execvpe(command[0], command, env)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", SIZE[1], SIZE[0], 0, 0))
    return pid, fd


def run(command, keys, env):
    """Per step: (bytes written, seconds from key to the update's last byte)."""
    pid, fd = spawn(command, env)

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
    for name in KEYS[1:]:
        start = time.monotonic()
        os.write(fd, keys[name])
        results.append(drain(start))
    os.kill(pid, signal.SIGTERM)
    os.waitpid(pid, 0)
    os.close(fd)
    return results


def bounds(selfdoc, document):
    """Each step's bound, from replay's screens."""
    def screen(keys):
        def replay(*options):
            return subprocess.run([selfdoc, "replay", document, "--keys", " ".join(keys),
                                   "--size", "%dx%d" % SIZE] + list(options),
                                  capture_output=True, text=True, check=True).stdout.split("\n")
        text = replay("--screen", "text", "--cursor")
        attr = replay("--screen", "attr")
        columns, rows = SIZE
        cells = [[(text[r][c], int(attr[r][2 * c:2 * c + 2], 16)) for c in range(columns)]
                 for r in range(rows)]
        _, row, column = text[rows].split()
        return cells, (int(row), int(column))
    vt_bound.set_size(*SIZE)
    result, keys, before, state = [], [], None, vt_bound.State()
    for key in KEYS:
        if key != "start":
            keys.append(key)
        after, cursor = screen(keys)
        result.append(vt_bound.update(before, after, cursor, state))
        before = after
    return result


def less_command(behind):
    """less paging by the viewer's page (its window's rows less one) and
    shifting by 20 columns."""
    return ["less", "-R", "-S", "-#20", "-z%d" % (SIZE[1] - 3), behind]


def lockstep(command, env, count):
    """Seconds a key over `count` keys, PgDn and PgUp in turn, each sent
    when the one before has been drawn whole: the bytes of each key's
    update are learnt first, with the output's quiet as the end."""
    pid, fd = spawn(command, env)

    def read_quiet():
        total = 0
        while select.select([fd], [], [], QUIET)[0]:
            data = os.read(fd, 65536)
            if not data:
                break
            total += len(data)
        return total
    read_quiet()
    sizes = {}
    for key in ("PgDn", "PgUp", "PgDn", "PgUp"):  # the second pair as it repeats
        os.write(fd, XTERM_KEYS[key])
        sizes[key] = read_quiet()
    began = time.monotonic()
    for i in range(count):
        key = "PgDn" if i % 2 == 0 else "PgUp"
        os.write(fd, XTERM_KEYS[key])
        wanted = sizes[key]
        while wanted > 0:
            select.select([fd], [], [], 5)
            data = os.read(fd, 65536)
            if not data:
                break
            wanted -= len(data)
    elapsed = time.monotonic() - began
    os.kill(pid, signal.SIGTERM)
    os.waitpid(pid, 0)
    os.close(fd)
    return elapsed / count, sizes


def run_lockstep(selfdoc, documents, env, count, temporary):
    print("\n%dx%d, %d keys in lockstep (PgDn, PgUp in turn): ms a key, bytes of a PgDn and a PgUp"
          % (SIZE[0], SIZE[1], count))
    for name, document in documents:
        program = os.path.join(temporary, "program-" + name)
        subprocess.run([selfdoc, "build", document, "-o", program], check=True, capture_output=True)
        behind = os.path.join(temporary, "behind.txt")
        with open(document, "rb") as source, open(behind, "wb") as target:
            target.write(b"\n" + source.read())
        line = []
        for label, command in (("view", [selfdoc, "view", document]), ("built", [program]),
                               ("less", less_command(behind))):
            seconds, sizes = lockstep(command, env, count)
            line.append("%s %.3f ms (%d, %d)" % (label, seconds * 1000, sizes["PgDn"], sizes["PgUp"]))
        print("%-8s %s" % (name, "   ".join(line)))


def median(values):
    values = sorted(values)
    return values[len(values) // 2]


def measure(selfdoc, document, env, repeats, temporary):
    """Per step: our bytes, less's bytes, the bound, our and less's median
    latency in seconds."""
    ours = [run([selfdoc, "view", document], XTERM_KEYS, env) for _ in range(repeats)]
    # The viewer shows 23 lines, less 24: less gets the document behind one
    # blank line, so that after every key both show the same lines (less's
    # top row holding the line above the viewer's window) and a one-line
    # move brings the same new line to both.
    behind = os.path.join(temporary, "behind.txt")
    with open(document, "rb") as source, open(behind, "wb") as target:
        target.write(b"\n" + source.read())
    theirs = [run(less_command(behind), LESS_KEYS, env) for _ in range(repeats)]
    bound = bounds(selfdoc, document)
    return [(ours[0][i][0], theirs[0][i][0], bound[i], median([r[i][1] for r in ours]),
             median([r[i][1] for r in theirs])) for i in range(len(KEYS))]


def ratio(a, b):
    return a / b if b else float("inf")


def report(name, steps):
    """Prints one document's table; answers the worst ratio to the bound of
    a single press."""
    print("\n%s" % name)
    print("%-6s %5s %8s %8s %6s %6s %8s %8s %6s" % ("key", "count", "selfdoc", "bound", "ratio", "worst",
                                                 "less", "vs less", "time"))
    worst_overall = 0.0
    totals = [0, 0, 0]
    for key in dict.fromkeys(KEYS):
        rows = [steps[i] for i, k in enumerate(KEYS) if k == key]
        ours, less, bound = (sum(r[j] for r in rows) for j in range(3))
        worst = max(ratio(r[0], r[2]) for r in rows)
        if key != "start":
            worst_overall = max(worst_overall, worst)
            totals = [totals[0] + ours, totals[1] + less, totals[2] + bound]
        time_ratio = ratio(sum(r[3] for r in rows), sum(r[4] for r in rows))
        print("%-6s %5d %8d %8d %6.2f %6.2f %8d %8.2f %6.2f" % (key, len(rows), ours, bound, ratio(ours, bound),
                                                             worst, less, ratio(ours, less), time_ratio))
    print("keys   %5d %8d %8d %6.2f %6.2f %8d %8.2f" % (len(KEYS) - 1, totals[0], totals[2],
                                                      ratio(totals[0], totals[2]), worst_overall, totals[1],
                                                      ratio(totals[0], totals[1])))
    return worst_overall


def main():
    parser = argparse.ArgumentParser()
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--selfdoc", default=os.path.join(here, "../../build/release/bin/selfdoc"))
    parser.add_argument("--repeats", type=int, default=3, help="runs per program; the median latency is reported")
    parser.add_argument("--size", action="append", help="COLSxROWS (repeatable; default 80x25)")
    parser.add_argument("--lockstep", type=int, default=0, help="time this many PgDn/PgUp in lockstep")
    parser.add_argument("documents", nargs="*")
    arguments = parser.parse_args()
    global SIZE
    sizes = [tuple(int(n) for n in size.split("x")) for size in arguments.size or ["80x25"]]
    selfdoc = os.path.abspath(arguments.selfdoc)
    temporary = tempfile.mkdtemp(prefix="selfdoc-bench-")
    documents = [(os.path.basename(d), d) for d in arguments.documents] or generate_documents(temporary)
    env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8", LESS="", LESSKEY="/dev/null")
    for SIZE in sizes:
        if arguments.lockstep:
            run_lockstep(selfdoc, documents, env, arguments.lockstep, temporary)
            continue
        print("\n== %d x %d" % SIZE)
        worst = {}
        for name, document in documents:
            worst[name] = report(name, measure(selfdoc, document, env, arguments.repeats, temporary))
        print("\nworst single press against its bound (start left out): " +
              ", ".join("%s %.2f" % item for item in worst.items()))
    subprocess.run(["rm", "-rf", temporary])
    return 0


if __name__ == "__main__":
    sys.exit(main())
