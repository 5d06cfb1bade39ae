#!/usr/bin/env python3
"""End-to-end tests of `selfdoc view` in a real terminal (tmux).

Each case runs the viewer in a private tmux server, types keys with
send-keys and compares the pane, cell for cell (glyph, colours) and the
cursor, with `selfdoc replay` of the same keys. Usage:

    terminal_view_test.py --selfdoc PATH --fixtures DIR CASE
    terminal_view_test.py --list

CASES below is the one list of cases: CMake asks --list for it.
"""

import argparse
import os
import random
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

DEADLINE = 10.0  # seconds any expected state may take to show
ESC_GAP = 0.12   # after a lone Escape: longer than the viewer's Esc timeout

# replay key names -> tmux send-keys names
TMUX_KEYS = {"PgUp": "PPage", "PgDn": "NPage", "Esc": "Escape", "Ins": "IC", "Del": "DC",
             "Backspace": "BSpace", "Space": "Space"}

ANSI_OF_PC = [0, 4, 2, 6, 1, 5, 3, 7]


class Failure(Exception):
    pass


# ---- screens as cells ---------------------------------------------------

def expected_cells(attr_dump, text_dump):
    """Cells (glyph, fg, bg, blink) from replay's text and attr screens."""
    rows = []
    for text, attrs in zip(text_dump.split("\n")[:25], attr_dump.split("\n")[:25]):
        row = []
        for column, glyph in enumerate(text):
            a = int(attrs[column * 2:column * 2 + 2], 16)
            fg = (90 if a & 8 else 30) + ANSI_OF_PC[a & 7]
            bg = 40 + ANSI_OF_PC[(a >> 4) & 7]
            row.append((glyph, fg, bg, bool(a & 0x80)))
        rows.append(row)
    return rows


def parse_capture(captured, columns=80):
    """Cells from `capture-pane -p -e -N` output, whose colours carry on
    from one line to the next."""
    rows = []
    fg, bg, blink = 39, 49, False
    for line in captured.split("\n"):
        row = []
        i = 0
        while i < len(line):
            if line[i] == "\x1b":
                m = re.match(r"\x1b\[([0-9;]*)m", line[i:])
                if not m:
                    raise Failure("unexpected escape in capture: %r" % line[i:i + 10])
                codes = [int(c) if c else 0 for c in m.group(1).split(";")]
                j = 0
                while j < len(codes):
                    c = codes[j]
                    if c == 0:
                        fg, bg, blink = 39, 49, False
                    elif c == 5:
                        blink = True
                    elif c == 25:
                        blink = False
                    elif 30 <= c <= 37 or 90 <= c <= 97 or c == 39:
                        fg = c
                    elif 40 <= c <= 47 or c == 49:
                        bg = c
                    elif c in (38, 48):
                        raise Failure("extended colour in capture: %r" % m.group(0))
                    j += 1
                i += len(m.group(0))
                continue
            row.append((line[i], fg, bg, blink))
            i += 1
        while len(row) < columns:
            row.append((" ", 39, 49, False))
        rows.append(row)
    return rows


# tmux's capture-pane prints cells erased in a background colour (CSI K,
# the rows a scroll brings in) as plain blanks. Under a TERM whose entry
# says "bce" the viewer erases that way, so a blank in default colours
# stands for a blank of any background there; the unit tests of the
# renderer check those backgrounds.
ERASED_BLANKS_LOSE_COLOUR = False


def same_cell(want, got):
    if ERASED_BLANKS_LOSE_COLOUR and want[0] == " " and got == (" ", 39, 49, False):
        return True
    if want[0] != got[0] or want[2] != got[2]:
        return False
    return want[0] == " " or (want[1] == got[1] and want[3] == got[3])


def difference(want_rows, got_rows, first_row=0):
    """A description of the first differing cells, or None."""
    problems = []
    for r, want in enumerate(want_rows):
        got = got_rows[r] if r < len(got_rows) else []
        for c, cell in enumerate(want):
            other = got[c] if c < len(got) else None
            if other is None or not same_cell(cell, other):
                problems.append("row %d col %d: want %r got %r" % (r + first_row, c, cell, other))
                break
    return "\n".join(problems[:6]) if problems else None


# ---- the harness -----------------------------------------------------------

class Session:
    def __init__(self, selfdoc, name, width=80, height=25):
        self.selfdoc = selfdoc
        self.server = "selfdoc-e2e-%d-%s" % (os.getpid(), name)
        self.width, self.height = width, height
        self.dir = tempfile.mkdtemp(prefix="selfdoc-e2e-")

    def tmux(self, *arguments, check=True):
        result = subprocess.run(["tmux", "-L", self.server, "-f", "/dev/null"] + list(arguments),
                                capture_output=True, text=True, timeout=DEADLINE)
        if check and result.returncode != 0:
            raise Failure("tmux %s: %s" % (" ".join(arguments), result.stderr.strip()))
        return result.stdout

    def start(self, command, term="screen"):
        env = "export TERM=%s LANG=C.UTF-8 LC_ALL=C.UTF-8; " % term
        # The pane starts in the session's folder: whatever it writes stays there.
        self.tmux("new-session", "-d", "-x", str(self.width), "-y", str(self.height), "-c", self.dir,
                  "sh -c %s" % shlex.quote(env + command))
        self.tmux("set-option", "-g", "remain-on-exit", "on")
        self.socket = self.tmux("display-message", "-p", "#{socket_path}").strip()

    def stop(self):
        self.tmux("kill-server", check=False)
        socket = getattr(self, "socket", "")
        if socket.endswith(self.server) and os.path.exists(socket):
            os.remove(socket)  # tmux leaves the socket file behind
        shutil.rmtree(self.dir, ignore_errors=True)

    def capture(self):
        return self.tmux("capture-pane", "-p", "-e", "-N").rstrip("\n")

    def cursor(self):
        x, y = self.tmux("display-message", "-p", "#{cursor_x} #{cursor_y}").split()
        return int(y), int(x)

    def send(self, keys):
        for key in keys:
            if len(key) == 1:
                self.tmux("send-keys", "-l", key)
            else:
                self.tmux("send-keys", TMUX_KEYS.get(key, key))
            if key == "Esc":
                time.sleep(ESC_GAP)

    def pane_pid(self):
        return int(self.tmux("display-message", "-p", "#{pane_pid}").strip())

    def viewer_pid(self, deadline=DEADLINE):
        """The selfdoc process under the pane's shell."""
        end = time.monotonic() + deadline
        shell = self.pane_pid()
        while time.monotonic() < end:
            out = subprocess.run(["ps", "-o", "pid=,comm=", "--ppid", str(shell)],
                                 capture_output=True, text=True).stdout
            for line in out.splitlines():
                pid, comm = line.split(None, 1)
                if comm.strip() == "selfdoc":
                    return int(pid)
            time.sleep(0.02)
        raise Failure("no selfdoc process under the pane")

    def wait_for(self, predicate, what):
        end = time.monotonic() + DEADLINE
        last = None
        while time.monotonic() < end:
            last = predicate()
            if last is None:
                return
            time.sleep(0.02)
        raise Failure("%s did not come within %.0f s:\n%s" % (what, DEADLINE, last))

    def wait_file(self, name):
        path = os.path.join(self.dir, name)
        end = time.monotonic() + DEADLINE
        while time.monotonic() < end:
            if os.path.exists(path) and open(path).read().endswith("\n"):
                return open(path).read().strip()
            time.sleep(0.02)
        raise Failure("%s was not written within %.0f s" % (name, DEADLINE))


def replay(selfdoc, document, keys):
    script = " ".join("Space" if key == " " else key for key in keys)
    run = lambda form: subprocess.run(
        [selfdoc, "replay", document, "--keys", script, "--screen", form, "--cursor"],
        capture_output=True, text=True, check=True, timeout=DEADLINE).stdout
    text = run("text")
    cursor = text.rstrip("\n").split("\n")[-1].split()
    return expected_cells(run("attr"), text), (int(cursor[1]), int(cursor[2]))


def expect_screen(session, selfdoc, document, keys, first_row=0):
    """Waits until the pane shows what replay shows after `keys` (screen
    rows from `first_row` on the pane's rows from 0)."""
    cells, cursor = replay(selfdoc, document, keys)
    want = cells[first_row:]
    want_cursor = (cursor[0] - first_row, cursor[1])

    def check():
        got = parse_capture(session.capture())
        problem = difference(want, got, first_row)
        if problem:
            return "after keys %r:\n%s" % (keys, problem)
        if session.cursor() != want_cursor:
            return "cursor at %r, want %r" % (session.cursor(), want_cursor)
        return None
    session.wait_for(check, "the screen")


def run_keys_case(selfdoc, fixtures, name, document, steps, term="screen", height=25, redirect="",
                  program=None):
    """Runs `selfdoc view DOCUMENT` (or `program`, a built viewer of it) and
    compares the pane with replay after each step of keys."""
    session = Session(selfdoc, name, height=height)
    path = os.path.join(fixtures, document)
    command = shlex.quote(program) if program else "%s view %s" % (shlex.quote(selfdoc), shlex.quote(path))
    try:
        session.start("%s%s; sleep 30" % (command, redirect), term)
        keys = []
        expect_screen(session, selfdoc, path, keys, 25 - height)
        for step in steps:
            session.send(step)
            keys += step
            expect_screen(session, selfdoc, path, keys, 25 - height)
    finally:
        session.stop()


# ---- the cases -------------------------------------------------------------

def case_first_screen(selfdoc, fixtures):
    run_keys_case(selfdoc, fixtures, "first", "long.txt", [])
    run_keys_case(selfdoc, fixtures, "firstwide", "wide.txt", [])


def case_paging(selfdoc, fixtures):
    run_keys_case(selfdoc, fixtures, "paging", "long.txt",
                  [["PgDn"], ["PgDn", "PgDn"], ["Down"], ["Down", "Down", "Down"], ["Up"], ["PgUp"],
                   ["End"], ["Up"], ["Home"]])


def case_sideways(selfdoc, fixtures):
    run_keys_case(selfdoc, fixtures, "sideways", "wide.txt",
                  [["Right"], ["Right", "Right"], ["Down"], ["Left"], ["PgDn"], ["Left", "Left"]])


def case_label_jump(selfdoc, fixtures):
    run_keys_case(selfdoc, fixtures, "labels", "long.txt", [["F1"], ["F2"], ["F3"], ["F10"], ["F5"]])


def case_find(selfdoc, fixtures):
    # Typed characters, the field editor's keys and Enter through the terminal.
    run_keys_case(selfdoc, fixtures, "find", "long.txt",
                  [["F"], list("line 3x"), ["Backspace", "0"], ["Home", "Del", "L"], ["Enter"], ["C"],
                   ["N"], list("137"), ["Enter"]])


def case_built_program(selfdoc, fixtures):
    # A program made by selfdoc build shows exactly what view and replay show.
    with tempfile.TemporaryDirectory() as folder:
        program = os.path.join(folder, "long-viewer")
        subprocess.run([selfdoc, "build", os.path.join(fixtures, "long.txt"), "-o", program],
                       check=True, timeout=DEADLINE)
        run_keys_case(selfdoc, fixtures, "built", "long.txt",
                      [["PgDn"], ["Down"], ["F1"], ["Right"], ["N"], list("400"), ["Enter"], ["End"]],
                      program=program)


def case_rows24(selfdoc, fixtures):
    run_keys_case(selfdoc, fixtures, "rows24", "long.txt", [["PgDn"], ["Down"], ["F1"], ["F"]], height=24)


def make_term_case(term, bce):
    def case(selfdoc, fixtures):
        global ERASED_BLANKS_LOSE_COLOUR
        ERASED_BLANKS_LOSE_COLOUR = bce
        run_keys_case(selfdoc, fixtures, "term-" + term, "wide.txt",
                      [["PgDn"], ["Down"], ["Up"], ["F1"], ["Right"], ["Home"], ["End"], ["PgUp"]], term=term)
    return case


def case_stdin_at_eof(selfdoc, fixtures):
    # Keys come from the terminal even with standard input at end of file.
    run_keys_case(selfdoc, fixtures, "eof", "long.txt", [["PgDn"], ["F2"]], redirect=" </dev/null")
    # A closed terminal ends the viewer: it must not spin on.
    session = Session(selfdoc, "hangup")
    try:
        document = os.path.join(fixtures, "long.txt")
        session.start("%s view %s </dev/null; sleep 30" % (shlex.quote(selfdoc), shlex.quote(document)))
        expect_screen(session, selfdoc, document, [])
        pid = session.viewer_pid()
        session.tmux("kill-session")
        end = time.monotonic() + DEADLINE
        while time.monotonic() < end and os.path.exists("/proc/%d" % pid):
            state = open("/proc/%d/stat" % pid).read().split(") ")[-1][0] if os.path.exists("/proc/%d" % pid) else ""
            if state == "Z":
                break
            time.sleep(0.02)
        if os.path.exists("/proc/%d" % pid) and open("/proc/%d/stat" % pid).read().split(") ")[-1][0] != "Z":
            raise Failure("the viewer still runs after its terminal closed")
    finally:
        session.stop()


def shell_around_viewer(session, selfdoc, document):
    """Runs the viewer from a shell that records the terminal's settings
    before and after it and its exit status."""
    d = session.dir
    script = ("trap true INT TERM; stty -g > {d}/before; {selfdoc} view {doc}; echo $? > {d}/status; "
              "stty -g > {d}/after; sleep 30").format(d=d, selfdoc=shlex.quote(selfdoc), doc=shlex.quote(document))
    session.start(script)


def case_quit(selfdoc, fixtures):
    session = Session(selfdoc, "quit")
    document = os.path.join(fixtures, "long.txt")
    try:
        shell_around_viewer(session, selfdoc, document)
        expect_screen(session, selfdoc, document, [])
        session.send(["PgDn", "Esc"])
        if session.wait_file("status") != "0":
            raise Failure("exit status %s after Quit" % session.wait_file("status"))
        if session.wait_file("after") != session.wait_file("before"):
            raise Failure("terminal settings differ after Quit")
        cells, _ = replay(selfdoc, document, ["PgDn", "Esc"])
        got = parse_capture(session.capture())
        problem = difference(cells, got)  # rows 0-23 as they were, row 24 blank in 0x07
        if problem:
            raise Failure("after Quit:\n" + problem)
        if session.cursor() != (24, 0):
            raise Failure("cursor at %r after Quit, want the row below the document" % (session.cursor(),))
    finally:
        session.stop()


def make_signal_case(signal_name, number, use_keys):
    def case(selfdoc, fixtures):
        session = Session(selfdoc, "signal-" + signal_name)
        document = os.path.join(fixtures, "long.txt")
        try:
            shell_around_viewer(session, selfdoc, document)
            expect_screen(session, selfdoc, document, [])
            session.send(["Down"])
            expect_screen(session, selfdoc, document, ["Down"])
            if use_keys:
                session.tmux("send-keys", "C-c")
            else:
                os.kill(session.viewer_pid(), number)
            status = session.wait_file("status")
            if signal_name != "SEGV" and status != str(128 + number):
                raise Failure("exit status %s after SIG%s, want %d" % (status, signal_name, 128 + number))
            if signal_name == "SEGV" and status == "0":
                raise Failure("exit status 0 after SIGSEGV")
            if session.wait_file("after") != session.wait_file("before"):
                raise Failure("terminal settings differ after SIG" + signal_name)
        finally:
            session.stop()
    return case


def case_signals_during_keys(selfdoc, fixtures):
    """SIGTERM, SIGHUP and SIGINT at seeded random moments of a long burst
    of keys: whatever the viewer was doing, the terminal comes back as it
    was and the exit status names the signal."""
    document = os.path.join(fixtures, "long.txt")
    keys = ["PgDn", "Down", "Right", "F1", "Up", "End", "Left", "Home", "F2", "PgUp"] * 6
    rng = random.Random(20261222)
    for signal_name, number in (("TERM", 15), ("HUP", 1), ("INT", 2)):
        for attempt in range(3):
            session = Session(selfdoc, "burst-%s-%d" % (signal_name, attempt))
            try:
                shell_around_viewer(session, selfdoc, document)
                expect_screen(session, selfdoc, document, [])
                cut = rng.randrange(len(keys))
                session.send(keys[:cut])
                if signal_name == "INT":
                    session.tmux("send-keys", "C-c")
                else:
                    os.kill(session.viewer_pid(), number)
                session.send(keys[cut:])  # may reach the shell instead; harmless
                status = session.wait_file("status")
                if status != str(128 + number):
                    raise Failure("exit status %s after SIG%s at key %d, want %d"
                                  % (status, signal_name, cut, 128 + number))
                if session.wait_file("after") != session.wait_file("before"):
                    raise Failure("terminal settings differ after SIG%s at key %d" % (signal_name, cut))
            finally:
                session.stop()


def process_state(pid):
    """The state letter of /proc/PID/stat ("" once the process is gone)."""
    try:
        return open("/proc/%d/stat" % pid).read().rsplit(") ", 1)[-1][0]
    except OSError:
        return ""


def viewer_named(pid):
    try:
        return open("/proc/%d/comm" % pid).read().strip() == "selfdoc"
    except OSError:
        return False


def case_suspend_resume(selfdoc, fixtures):
    """Ctrl+Z from an interactive shell with job control: the viewer stops
    with the terminal as it found it, and fg brings it back repainted whole
    in raw mode, with its signal handling as before the stop: it quits, or
    a crash ends it and restores the terminal. The shell is dash because it
    leaves the terminal's settings alone when a job stops; bash puts its own
    back, which would hide a viewer that stopped in raw mode."""
    document = os.path.join(fixtures, "long.txt")
    endings = (("quit", lambda session, pid: session.send(["Esc"]), lambda status: status == "0"),
               ("crash", lambda session, pid: os.kill(pid, 11), lambda status: status != "0"))
    for ending, end_viewer, status_ok in endings:
        session = Session(selfdoc, "suspend-" + ending)
        d = session.dir
        pid = None

        def type_line(line):
            # Ended by LF: a shell reads it as the end of the line even from
            # a terminal a faulty viewer left in raw mode (CR would not be).
            session.tmux("send-keys", "-l", line)
            session.tmux("send-keys", "C-j")

        def settings(name):
            type_line("stty -g > %s/%s" % (d, name))
            return session.wait_file(name)

        try:
            session.start("unset ENV; PS1='sd$ ' exec dash -i")
            before = settings("before")
            type_line("%s view %s" % (shlex.quote(selfdoc), shlex.quote(document)))
            expect_screen(session, selfdoc, document, [])
            pid = session.viewer_pid()
            session.send(["PgDn"])
            expect_screen(session, selfdoc, document, ["PgDn"])

            session.tmux("send-keys", "C-z")
            session.wait_for(lambda: None if process_state(pid) == "T" else "state %r" % process_state(pid),
                             "the viewer's stop after Ctrl+Z")
            # The shell has the terminal once it has seen the stop; what is
            # typed meanwhile waits for it there.
            if settings("stopped") != before:
                raise Failure("terminal settings while stopped differ from before the viewer:\n%s\n%s"
                              % (session.wait_file("stopped"), before))
            type_line("jobs > %s/jobs" % d)
            jobs = session.wait_file("jobs")
            if not re.match(r"\[1\] *\+ *Stopped .*view", jobs):
                raise Failure("the shell lists the jobs as %r, want the viewer stopped" % jobs)

            type_line("fg")
            expect_screen(session, selfdoc, document, ["PgDn"])  # all drawn again over the shell's lines
            session.send(["Down"])
            expect_screen(session, selfdoc, document, ["PgDn", "Down"])

            end_viewer(session, pid)
            session.wait_for(lambda: None if process_state(pid) in ("", "Z") else "still running",
                             "the viewer's end by %s after the resume" % ending)
            type_line("echo $? > %s/status" % d)
            if not status_ok(session.wait_file("status")):
                raise Failure("exit status %s after %s of a resumed viewer" % (session.wait_file("status"), ending))
            if settings("after") != before:
                raise Failure("terminal settings after %s differ from before the viewer:\n%s\n%s"
                              % (ending, session.wait_file("after"), before))
        finally:
            session.stop()
            if pid is not None and process_state(pid) not in ("", "Z") and viewer_named(pid):
                os.kill(pid, 9)  # a viewer that hangs must not outlive the test


def case_small_window(selfdoc, fixtures):
    session = Session(selfdoc, "small", width=60, height=20)
    document = os.path.join(fixtures, "long.txt")
    try:
        session.start("%s view %s; sleep 30" % (shlex.quote(selfdoc), shlex.quote(document)))
        notice = "needs a terminal of at least 80 \u00d7 24; this one is 60 \u00d7 20"

        def shows_notice():
            text = session.tmux("capture-pane", "-p")
            return None if notice in text.replace("\n", "") else text
        session.wait_for(shows_notice, "the size notice")
        session.send(["PgDn"])  # ignored while the notice is up
        session.tmux("resize-window", "-x", "80", "-y", "25")
        expect_screen(session, selfdoc, document, [])
        session.tmux("resize-window", "-x", "70", "-y", "25")
        session.wait_for(lambda: None if "this one is 70" in session.tmux("capture-pane", "-p") else "no",
                         "the notice after narrowing")
        session.tmux("resize-window", "-x", "80", "-y", "24")
        expect_screen(session, selfdoc, document, [], first_row=1)
        session.send(["Down"])
        expect_screen(session, selfdoc, document, ["Down"], first_row=1)
        session.tmux("resize-window", "-x", "100", "-y", "30")
        expect_screen(session, selfdoc, document, ["Down"])
    finally:
        session.stop()


def case_plain_output(selfdoc, fixtures):
    document = os.path.join(fixtures, "long.txt")
    result = subprocess.run([selfdoc, "view", document], capture_output=True, text=True, timeout=DEADLINE,
                            stdin=subprocess.DEVNULL)
    if result.returncode != 0:
        raise Failure("plain output exited %d: %s" % (result.returncode, result.stderr))
    lines = result.stdout.split("\n")
    if lines[-1] != "" or len(lines) - 1 != 410:
        raise Failure("want 410 lines ended by LF, got %d" % (len(lines) - 1))
    # Lines as the viewer shows them: the first screen's text rows.
    cells, _ = replay(selfdoc, document, [])
    for row in range(1, 24):
        shown = "".join(cell[0] for cell in cells[row]).rstrip(" ")
        if lines[row - 1] != shown:
            raise Failure("line %d is %r, the viewer shows %r" % (row, lines[row - 1], shown))
    if "~" in result.stdout.replace("~~", "") and "~#" in result.stdout:
        raise Failure("markup left in the plain output")


CASES = {
    "first_screen": case_first_screen,
    "paging": case_paging,
    "sideways": case_sideways,
    "label_jump": case_label_jump,
    "find": case_find,
    "rows24": case_rows24,
    "built_program": case_built_program,
    "quit": case_quit,
    "sigterm": make_signal_case("TERM", 15, False),
    "sigint": make_signal_case("INT", 2, True),
    "sighup": make_signal_case("HUP", 1, False),
    "crash": make_signal_case("SEGV", 11, False),
    "suspend_resume": case_suspend_resume,
    "small_window": case_small_window,
    "signals_during_keys": case_signals_during_keys,
    "term_xterm_256color": make_term_case("xterm-256color", True),
    "term_screen": make_term_case("screen", False),
    "term_tmux_256color": make_term_case("tmux-256color", False),
    "term_linux": make_term_case("linux", True),
    "plain_output": case_plain_output,
    "stdin_at_eof": case_stdin_at_eof,
}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--selfdoc")
    parser.add_argument("--fixtures")
    parser.add_argument("--list", action="store_true",
                        help="print the case names, one a line (CMake registers a test for each)")
    parser.add_argument("case", nargs="?")
    arguments = parser.parse_args()
    if arguments.list:
        print("\n".join(CASES))
        return 0
    if not arguments.selfdoc or not arguments.fixtures:
        parser.error("--selfdoc and --fixtures are needed to run a case")
    if arguments.case not in CASES:
        print("unknown case %r; cases: %s" % (arguments.case, ", ".join(CASES)), file=sys.stderr)
        return 2
    try:
        CASES[arguments.case](os.path.abspath(arguments.selfdoc), os.path.abspath(arguments.fixtures))
    except Failure as failure:
        print("FAIL %s: %s" % (arguments.case, failure), file=sys.stderr)
        return 1
    print("ok %s" % arguments.case)
    return 0


if __name__ == "__main__":
    sys.exit(main())
