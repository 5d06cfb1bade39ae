#!/usr/bin/env python3
"""End-to-end tests of `selfdoc view` in a real terminal (tmux, and GNU
screen run in tmux).

Each case runs the viewer in a private tmux server, types keys with
send-keys and compares the pane, cell for cell (glyph, colours) and the
cursor, with `selfdoc replay` of the same keys. The host cases run it
inside GNU screen too, in the tmux pane, which then shows what screen
draws and passes on what screen asks of its own terminal. Usage:

    terminal_view_test.py --selfdoc PATH --fixtures DIR [--target NAME [--runner PATH]] CASE
    terminal_view_test.py --list | --list-target-cases

With --target the viewer is not `selfdoc view` but a program that
`selfdoc build --target NAME` made of the document, run directly or
through the emulator --runner names (qemu-aarch64-static, say). The
target cases test such programs only; every other case runs with or
without a target.

CASES below is the one list of cases: CMake asks --list for it.
"""

import argparse
import array
import fcntl
import os
import random
import re
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import termios
import time

DEADLINE = 10.0  # seconds any expected state may take to show
ESC_GAP = 0.12   # after a lone Escape: longer than the viewer's Esc timeout

# replay key names -> tmux send-keys names
TMUX_KEYS = {"PgUp": "PPage", "PgDn": "NPage", "Esc": "Escape", "Ins": "IC", "Del": "DC",
             "Backspace": "BSpace", "Space": "Space"}

ANSI_OF_PC = [0, 4, 2, 6, 1, 5, 3, 7]


# The pane's modes (Session.modes) as a shell leaves them: keypad and cursor
# keys local, automatic margins on, no mouse reports.
SHELL_MODES = "0 0 1 0 0"


class Failure(Exception):
    pass


class Skip(Exception):
    """A case that cannot run here, with the reason."""


SKIPPED = 77  # the exit status CTest takes as a skipped test


# ---- screens as cells ---------------------------------------------------

def expected_cells(attr_dump, text_dump, rows=25):
    """Cells (glyph, fg, bg, blink) from replay's text and attr screens of
    `rows` rows."""
    cells = []
    for text, attrs in zip(text_dump.split("\n")[:rows], attr_dump.split("\n")[:rows]):
        row = []
        for column, glyph in enumerate(text):
            a = int(attrs[column * 2:column * 2 + 2], 16)
            fg = (90 if a & 8 else 30) + ANSI_OF_PC[a & 7]
            bg = 40 + ANSI_OF_PC[(a >> 4) & 7]
            row.append((glyph, fg, bg, bool(a & 0x80)))
        cells.append(row)
    return cells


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
                    elif 40 <= c <= 47 or 100 <= c <= 107 or c == 49:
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

# What the GNU screen of the host cases reads instead of any user's or the
# system's settings: no start-up message, no status line, no history, and
# when its terminal goes (the tmux server killed) it quits with its windows
# rather than staying detached.
SCREENRC = "startup_message off\nautodetach off\nhardstatus off\nvbell off\ndefscrollback 0\nterm screen\n"

# The terminal programs between the tmux pane and the viewer, outermost
# first: the viewer in the pane itself; in GNU screen started from a
# terminal that is not tmux (TMUX unset), or from tmux as it is; and tmux
# inside that screen.
HOSTS = {
    "tmux": [],
    "screen": ["screen"],
    "screen_in_tmux": ["screen-keeping-tmux"],
    "tmux_in_screen": ["screen", "tmux"],
}


class Session:
    def __init__(self, selfdoc, name, width=80, height=25, host="tmux"):
        self.selfdoc = selfdoc
        self.server = "selfdoc-e2e-%d-%s" % (os.getpid(), name)
        self.width, self.height = width, height
        self.dir = tempfile.mkdtemp(prefix="selfdoc-e2e-")
        self.host = HOSTS[host]

    def tmux(self, *arguments, check=True):
        result = subprocess.run(["tmux", "-L", self.server, "-f", "/dev/null"] + list(arguments),
                                capture_output=True, text=True, timeout=DEADLINE)
        if check and result.returncode != 0:
            raise Failure("tmux %s: %s" % (" ".join(arguments), result.stderr.strip()))
        return result.stdout

    def start(self, command, term="screen"):
        command = "export TERM=%s LANG=C.UTF-8 LC_ALL=C.UTF-8; %s" % (term, command)
        for host in reversed(self.host):
            command = self.host_command(host, command)
        # STY would say that the pane is in GNU screen: the tmux server
        # inherits it when the tests run in screen.
        command = "unset STY; " + command
        # The pane starts in the session's folder: whatever it writes stays there.
        self.tmux("new-session", "-d", "-x", str(self.width), "-y", str(self.height), "-c", self.dir,
                  "sh -c %s" % shlex.quote(command))
        self.tmux("set-option", "-g", "remain-on-exit", "on")
        self.socket = self.tmux("display-message", "-p", "#{socket_path}").strip()

    def host_command(self, host, command):
        """A shell command that runs `command` in a window of GNU screen or
        in a pane of an inner tmux server."""
        if host == "tmux":
            inner = os.path.join(self.dir, ".tmux.conf")
            with open(inner, "w") as out:
                # Esc passed on at once (the viewer decides what a lone ESC
                # is), no status line.
                out.write("set -sg escape-time 0\nset -g status off\n")
            # screen-256color: the bright colours go on as SGR 90-97, which
            # GNU screen takes (the entry "screen" has eight colours).
            return ("export TERM=screen-256color; exec tmux -L %s-inner -f %s new-session %s"
                    % (self.server, shlex.quote(inner), shlex.quote("sh -c %s" % shlex.quote(command))))
        screens = os.path.join(self.dir, ".screens")
        os.makedirs(screens, mode=0o700, exist_ok=True)
        rc = os.path.join(self.dir, ".screenrc")
        with open(rc, "w") as out:
            out.write(SCREENRC)
        keep = "" if host == "screen-keeping-tmux" else "unset TMUX; "
        return ("%sexport TERM=screen LANG=C.UTF-8 LC_ALL=C.UTF-8 SCREENDIR=%s SYSSCREENRC=/dev/null; "
                "exec screen -c %s -S e2e sh -c %s"
                % (keep, shlex.quote(screens), shlex.quote(rc), shlex.quote(command)))

    def stop(self):
        if "tmux" in self.host:
            subprocess.run(["tmux", "-L", self.server + "-inner", "kill-server"], capture_output=True,
                           timeout=DEADLINE)
        if self.host:
            subprocess.run(["screen", "-S", "e2e", "-X", "quit"], capture_output=True, timeout=DEADLINE,
                           env=dict(os.environ, SCREENDIR=os.path.join(self.dir, ".screens")))
        self.tmux("kill-server", check=False)
        socket = getattr(self, "socket", "")
        # tmux leaves the socket files behind, the inner server's beside the outer's.
        for path in (socket, os.path.join(os.path.dirname(socket), self.server + "-inner")):
            if socket.endswith(self.server) and os.path.exists(path):
                os.remove(path)
        shutil.rmtree(self.dir, ignore_errors=True)

    def capture(self):
        return self.tmux("capture-pane", "-p", "-e", "-N").rstrip("\n")

    def resize(self, width, height):
        """Makes the pane `width` x `height`, as a reader resizing the
        terminal's window does."""
        self.tmux("resize-window", "-x", str(width), "-y", str(height))
        self.width, self.height = width, height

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

    def viewer_pid(self, deadline=DEADLINE, name=None):
        """The viewer process (as VIEWER starts it, or a built program of
        `name`) under the pane's shell, or under the screen or tmux in it."""
        end = time.monotonic() + deadline
        names = (name[:15],) if name else VIEWER.process_names
        while time.monotonic() < end:
            roots = [self.pane_pid()]
            if "tmux" in self.host:  # the inner server, no child of its client
                inner = subprocess.run(["tmux", "-L", self.server + "-inner", "list-sessions", "-F", "#{pid}"],
                                       capture_output=True, text=True, timeout=DEADLINE).stdout.split()
                roots += [int(pid) for pid in inner[:1]]
            for pid in (child for root in roots for child in descendants(root)):
                if process_name(pid) in names:
                    return pid
            time.sleep(0.02)
        raise Failure("no %s process under the pane" % (name or " or ".join(VIEWER.process_names)))

    def modes(self):
        """The pane's keypad, cursor-key, autowrap, mouse-report and SGR
        mouse modes: SHELL_MODES as a shell leaves them."""
        return self.tmux("display-message", "-p",
                         "#{keypad_flag} #{keypad_cursor_flag} #{wrap_flag} #{mouse_any_flag} "
                         "#{mouse_sgr_flag}").strip()

    def expect_shell_modes(self, after):
        if self.modes() != SHELL_MODES:
            raise Failure("keypad, cursor-key, wrap, mouse and SGR mouse modes %r after %s, want %r"
                          % (self.modes(), after, SHELL_MODES))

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


class Viewer:
    """How the cases start the viewer on a document: `selfdoc view`, or the
    program `selfdoc build --target` makes of it, run directly or through an
    emulator."""

    def __init__(self, selfdoc=None, target=None, runner=None):
        self.selfdoc, self.target, self.runner = selfdoc, target, runner
        self.folder = None
        self.programs = {}

    def program(self, document):
        """The program built for the target that shows `document`."""
        if document not in self.programs:
            if self.folder is None:
                self.folder = tempfile.mkdtemp(prefix="selfdoc-e2e-programs-")
            program = os.path.join(self.folder, "viewer%d" % len(self.programs))
            subprocess.run([self.selfdoc, "build", document, "-o", program, "--target", self.target],
                           check=True, timeout=DEADLINE)
            self.programs[document] = program
        return self.programs[document]

    def arguments(self, document):
        if self.target is None:
            return [self.selfdoc, "view", document]
        return ([self.runner] if self.runner else []) + [self.program(document)]

    def command(self, document):
        """A shell command that shows `document`."""
        return " ".join(shlex.quote(argument) for argument in self.arguments(document))

    @property
    def process_names(self):
        """The viewer's process names, as /proc/PID/comm gives them:
        `selfdoc view` is the front program, or the tool it hands a
        document to that needs converting."""
        if self.target is None:
            return ("selfdoc", "selfdoc-tool")
        return (os.path.basename(self.runner or "viewer0")[:15],)

    def remove(self):
        if self.folder:
            shutil.rmtree(self.folder, ignore_errors=True)


VIEWER = Viewer()


def screen_size(width, height):
    """The screen the viewer keeps in a terminal of `width` x `height`: the
    terminal's size, from 80 x 25 up to 255 x 100 (a terminal of 24 rows
    shows a screen of 25 without its top row)."""
    return min(max(width, 80), 255), min(max(height, 25), 100)


def replay(selfdoc, document, keys, cwd=None, size=(80, 25)):
    script = " ".join("Space" if key == " " else key for key in keys)
    run = lambda form: subprocess.run(
        [selfdoc, "replay", document, "--keys", script, "--screen", form, "--cursor",
         "--size", "%dx%d" % size],
        capture_output=True, text=True, check=True, timeout=DEADLINE, cwd=cwd).stdout
    text = run("text")
    cursor = text.rstrip("\n").split("\n")[-1].split()
    return expected_cells(run("attr"), text, size[1]), (int(cursor[1]), int(cursor[2]))


def expect_screen(session, selfdoc, document, keys, first_row=0, cwd=None):
    """Waits until the pane shows what replay shows after `keys` on a
    screen of the pane's size (screen rows from `first_row` on the pane's
    rows from 0; replay runs in `cwd`)."""
    cells, cursor = replay(selfdoc, document, keys, cwd, screen_size(session.width, session.height))
    want = cells[first_row:]
    want_cursor = (cursor[0] - first_row, cursor[1])

    def check():
        got = parse_capture(session.capture(), session.width)
        problem = difference(want, got, first_row)
        if problem:
            return "after keys %r:\n%s" % (keys, problem)
        if session.cursor() != want_cursor:
            return "cursor at %r, want %r" % (session.cursor(), want_cursor)
        return None
    session.wait_for(check, "the screen")


def run_keys_case(selfdoc, fixtures, name, document, steps, term="screen", height=25, redirect="",
                  program=None, width=80, host="tmux"):
    """Runs the viewer on DOCUMENT (or `program`, a built viewer of it) in a
    pane of `width` x `height` and compares the pane with replay after each
    step of keys."""
    if HOSTS[host] and shutil.which("screen") is None:
        raise Failure("no screen command (Debian: screen)")
    session = Session(selfdoc, name, width=width, height=height, host=host)
    path = os.path.join(fixtures, document)
    command = shlex.quote(program) if program else VIEWER.command(path)
    try:
        session.start("%s%s; sleep 30" % (command, redirect), term)
        keys = []
        first_row = max(25 - height, 0)
        expect_screen(session, selfdoc, path, keys, first_row)
        for step in steps:
            session.send(step)
            keys += step
            expect_screen(session, selfdoc, path, keys, first_row)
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


def sideways_document(folder, coloured):
    """A document for sideways shifts, written into `folder`: lines of 0 to
    about 400 columns, some ending inside the window at each shift, and
    where `coloured` colour codes every few words (the colour carrying on
    from line to line) and lines that hold only a colour code."""
    lines = ["~1F"]
    for number in range(1, 80):
        words = []
        for i in range(number * 37 % 60):
            word = "w%d.%d" % (number, i)
            if coloured and i % 4 == number % 4:
                word = "~%X%X%s" % ((number + i) % 8, (number * 3 + i) % 16, word)
            words.append(word)
        lines.append(" ".join(words))
        if coloured and number % 9 == 0:
            lines.append("~4E")
    path = os.path.join(folder, "sideways-%s.txt" % ("colour" if coloured else "plain"))
    with open(path, "w") as out:
        out.write("\n".join(lines) + "\n")
    return path


def make_sideways_case(coloured, term, bce):
    """Left and Right on long lines, in colour or not, where TERM says
    whether the terminal erases in the current background (xterm-256color:
    the cells a row shift brings in come erased) or not (screen: the viewer
    writes them): the row shifts must leave what replay shows."""
    def case(selfdoc, fixtures):
        global ERASED_BLANKS_LOSE_COLOUR
        ERASED_BLANKS_LOSE_COLOUR = bce
        folder = tempfile.mkdtemp(prefix="selfdoc-e2e-sideways-")
        try:
            document = sideways_document(folder, coloured)
            run_keys_case(selfdoc, fixtures, "sideways-%s-%s" % (coloured, term), document,
                          [["Right"], ["Right"], ["Right", "Right"], ["Left"], ["Down"], ["Right"],
                           ["PgDn"], ["Left"], ["Left", "Left", "Left"], ["Right"] * 10, ["Left"],
                           ["End"], ["Left"], ["Home"], ["Right"]], term=term)
        finally:
            shutil.rmtree(folder, ignore_errors=True)
    return case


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
        session.start("%s </dev/null; sleep 30" % VIEWER.command(document))
        expect_screen(session, selfdoc, document, [])
        pid = session.viewer_pid()
        session.tmux("kill-session")
        # process_state reads /proc once: the process may go at any moment.
        end = time.monotonic() + DEADLINE
        while time.monotonic() < end and process_state(pid) not in ("", "Z"):
            time.sleep(0.02)
        if process_state(pid) not in ("", "Z"):
            raise Failure("the viewer still runs after its terminal closed")
    finally:
        session.stop()


def shell_around_viewer(session, selfdoc, document, program=None):
    """Runs the viewer (`selfdoc view DOCUMENT`, or `program`, a built
    viewer of it) from a shell that records the terminal's settings before
    and after it and its exit status."""
    d = session.dir
    viewer = shlex.quote(program) if program else VIEWER.command(document)
    script = ("trap true INT TERM; stty -g > {d}/before; {viewer}; echo $? > {d}/status; "
              "stty -g > {d}/after; sleep 30").format(d=d, viewer=viewer)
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
        session.expect_shell_modes("Quit")
        cells, _ = replay(selfdoc, document, ["PgDn", "Esc"])
        got = parse_capture(session.capture())
        problem = difference(cells, got)  # rows 0-23 as they were, row 24 blank in 0x07
        if problem:
            raise Failure("after Quit:\n" + problem)
        if session.cursor() != (24, 0):
            raise Failure("cursor at %r after Quit, want the row below the document" % (session.cursor(),))
    finally:
        session.stop()


def make_signal_case(signal_name, number, use_keys, built=False):
    """The viewer (selfdoc view, or a built program when `built`) ended by
    a signal (`number`, or signal_number's when None): the terminal's
    settings and modes are as they were before it, and the exit status names
    the signal."""
    def case(selfdoc, fixtures):
        nonlocal number
        if number is None:
            number = signal_number(signal_name)
        session = Session(selfdoc, "signal-" + signal_name)
        document = os.path.join(fixtures, "long.txt")
        program = None
        try:
            if built:
                program = os.path.join(session.dir, "long-viewer")
                subprocess.run([selfdoc, "build", document, "-o", program], check=True, timeout=DEADLINE)
            shell_around_viewer(session, selfdoc, document, program)
            expect_screen(session, selfdoc, document, [])
            session.send(["Down"])
            expect_screen(session, selfdoc, document, ["Down"])
            if use_keys:
                session.tmux("send-keys", "C-c")
            else:
                os.kill(session.viewer_pid(name=os.path.basename(program) if program else None), number)
            status = session.wait_file("status")
            if signal_name != "SEGV" and status != str(128 + number):
                raise Failure("exit status %s after SIG%s, want %d" % (status, signal_name, 128 + number))
            if signal_name == "SEGV" and status == "0":
                raise Failure("exit status 0 after SIGSEGV")
            if session.wait_file("after") != session.wait_file("before"):
                raise Failure("terminal settings differ after SIG" + signal_name)
            session.expect_shell_modes("SIG" + signal_name)
        finally:
            session.stop()
    return case


# Signals the viewer has no use for whose default action ends a program:
# each must end it as that action would, once the terminal is restored.
ENDING_SIGNALS = ["USR1", "USR2", "ALRM", "VTALRM", "PROF", "XCPU", "XFSZ", "PIPE", "RTMIN"]


def signal_number(name):
    """The signal's number. RTMIN is the first real-time signal the C
    library leaves to programs: 34 with glibc, but 35 with musl, which keeps
    32 to 34 for itself (as glibc keeps 32 and 33) so that no program can
    catch them. A viewer may have either C library (`selfdoc view` of a
    text document and the Linux programs musl, the tool glibc), so it gets
    SIGRTMIN + 1, a real-time signal to both."""
    if name == "RTMIN":
        return signal.SIGRTMIN + 1
    return signal.Signals["SIG" + name].value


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


def process_name(pid):
    """/proc/PID/comm ("" once the process is gone)."""
    try:
        return open("/proc/%d/comm" % pid).read().strip()
    except OSError:
        return ""


def viewer_named(pid):
    return process_name(pid) in VIEWER.process_names


def descendants(pid):
    """The processes under `pid`, nearest first."""
    out = subprocess.run(["ps", "-e", "-o", "pid=,ppid="], capture_output=True, text=True).stdout
    children = {}
    for line in out.splitlines():
        child, parent = (int(field) for field in line.split())
        children.setdefault(parent, []).append(child)
    found, queue = [], [pid]
    while queue:
        for child in children.get(queue.pop(0), []):
            found.append(child)
            queue.append(child)
    return found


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
            type_line(VIEWER.command(document))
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


class JobShell:
    """An interactive bash with job control in a pane, the viewer one of its
    jobs. bash puts its own terminal settings back whenever a job stops,
    as most interactive shells do, so a viewer that continues must set its
    own again: a viewer that only repaints gets no keys until Enter."""

    def __init__(self, selfdoc, name):
        self.session = Session(selfdoc, name)
        self.pid = None

    def __enter__(self):
        self.session.start("unset ENV; HISTFILE=/dev/null PS1='sd$ ' exec bash --norc --noprofile -i")
        return self

    def __exit__(self, *failure):
        self.session.stop()
        if self.pid is not None and process_state(self.pid) not in ("", "Z") and viewer_named(self.pid):
            os.kill(self.pid, 9)  # a viewer that hangs must not outlive the test

    def type_line(self, line):
        # Ended by LF: a shell reads it as the end of the line even from a
        # terminal left in raw mode (CR would not be).
        self.session.tmux("send-keys", "-l", line)
        self.session.tmux("send-keys", "C-j")

    def settings(self, name):
        self.type_line("stty -g > %s/%s" % (self.session.dir, name))
        return self.session.wait_file(name)

    def wait_state(self, want, what):
        self.session.wait_for(lambda: None if process_state(self.pid) == want
                              else "state %r" % process_state(self.pid), what)

    def wait_prompt_line(self, text, what):
        """Waits until the pane shows a line holding `text` (the shell's)."""
        self.session.wait_for(lambda: None if text in self.session.tmux("capture-pane", "-p")
                              else self.session.tmux("capture-pane", "-p"), what)

    def expect_shell_keeps_terminal(self, who):
        """A line typed now runs in the shell, and stays on the pane: `who`
        neither took the keys nor wrote over the shell."""
        self.type_line("echo still > %s/shell" % self.session.dir)
        self.session.wait_file("shell")
        os.remove(os.path.join(self.session.dir, "shell"))
        if "sd$ echo still" not in self.session.tmux("capture-pane", "-p"):
            raise Failure("%s wrote over the shell:\n%s" % (who, self.session.tmux("capture-pane", "-p")))

    def expect_keys_move(self, selfdoc, document, keys, more):
        """The viewer shows `keys`, then moves at once on `more`, without
        Enter; then Esc ends it with status 0 and the shell's settings as
        they were before it."""
        expect_screen(self.session, selfdoc, document, keys)
        self.session.send(more)
        expect_screen(self.session, selfdoc, document, keys + more)
        self.session.send(["Esc"])
        self.session.wait_for(lambda: None if process_state(self.pid) in ("", "Z") else "still running",
                              "the viewer's end by Esc")
        self.type_line("echo $? > %s/status" % self.session.dir)
        if self.session.wait_file("status") != "0":
            raise Failure("exit status %s after Esc" % self.session.wait_file("status"))


def case_resume_background_start(selfdoc, fixtures):
    """Started with &, the viewer waits stopped, writing nothing, until fg
    brings it to the foreground; then it takes the terminal and its keys."""
    document = os.path.join(fixtures, "long.txt")
    with JobShell(selfdoc, "background") as shell:
        before = shell.settings("before")
        shell.type_line(VIEWER.command(document) + " &")
        shell.pid = shell.session.viewer_pid()
        shell.wait_state("T", "the background viewer's stop")
        shell.expect_shell_keeps_terminal("the background viewer")
        shell.type_line("fg")
        shell.expect_keys_move(selfdoc, document, [], ["PgDn", "Down"])
        if shell.settings("after") != before:
            raise Failure("terminal settings after the viewer differ from before it")


def case_resume_after_stop(selfdoc, fixtures):
    """SIGSTOP from outside (the shell takes the terminal and puts its own
    settings back), then SIGCONT while the shell keeps the terminal: the
    viewer writes nothing and stops again until fg. Then SIGSTOP and fg.
    After each fg the viewer's keys work at once."""
    document = os.path.join(fixtures, "long.txt")
    with JobShell(selfdoc, "stop") as shell:
        shell.type_line(VIEWER.command(document))
        shell.pid = shell.session.viewer_pid()
        expect_screen(shell.session, selfdoc, document, [])
        shell.session.send(["PgDn"])
        expect_screen(shell.session, selfdoc, document, ["PgDn"])

        os.kill(shell.pid, signal.SIGSTOP)
        shell.wait_state("T", "the viewer's stop by SIGSTOP")
        shell.wait_prompt_line("Stopped", "the shell's note of the stop")
        os.kill(shell.pid, signal.SIGCONT)
        # Continued in the background: it stops again at the terminal.
        shell.session.wait_for(lambda: None if "sd$" in shell.session.tmux("capture-pane", "-p")
                               and process_state(shell.pid) == "T" else "state %r:\n%s" % (
                                   process_state(shell.pid), shell.session.tmux("capture-pane", "-p")),
                               "the viewer's stop in the background")
        shell.expect_shell_keeps_terminal("the viewer continued in the background")
        shell.type_line("fg")
        expect_screen(shell.session, selfdoc, document, ["PgDn"])
        shell.session.send(["Down"])
        expect_screen(shell.session, selfdoc, document, ["PgDn", "Down"])

        os.kill(shell.pid, signal.SIGSTOP)
        shell.wait_state("T", "the viewer's second stop by SIGSTOP")
        shell.wait_prompt_line("Stopped", "the shell's note of the second stop")
        shell.type_line("fg")
        shell.expect_keys_move(selfdoc, document, ["PgDn", "Down"], ["PgDn", "Up"])


def case_resume_in_prompt(selfdoc, fixtures):
    """Ctrl+Z while the Find prompt is open, then fg: the prompt is back
    with what was typed, and takes the next keys at once."""
    document = os.path.join(fixtures, "long.txt")
    with JobShell(selfdoc, "prompt") as shell:
        shell.type_line(VIEWER.command(document))
        shell.pid = shell.session.viewer_pid()
        typed = ["F"] + list("line 3")
        expect_screen(shell.session, selfdoc, document, [])
        shell.session.send(typed)
        expect_screen(shell.session, selfdoc, document, typed)
        shell.session.tmux("send-keys", "C-z")
        shell.wait_state("T", "the viewer's stop after Ctrl+Z")
        shell.wait_prompt_line("Stopped", "the shell's note of the stop")
        shell.type_line("fg")
        shell.expect_keys_move(selfdoc, document, typed, ["0", "Enter", "Down"])


# Mouse reports as xterm and tmux send them in SGR form (mode 1006): a
# wheel step up or down at a cell, presses and releases of the left button.
WHEEL_UP = "\x1b[<64;%d;%dM"
WHEEL_DOWN = "\x1b[<65;%d;%dM"
LEFT_CLICK = "\x1b[<0;%d;%dM\x1b[<0;%d;%dm"
STEP = ["Up"] * 3  # the keys of one wheel step up
STEP_DOWN = ["Down"] * 3


def send_report(session, report):
    """Writes a mouse report to the pane as the terminal would."""
    session.tmux("send-keys", "-H", *("%02x" % byte for byte in report.encode()))


def case_wheel(selfdoc, fixtures):
    """In tmux with mouse on, the viewer asks for mouse reports in SGR form;
    a wheel step moves the window by three lines as three Up or Down keys
    do, even in a built program, and a click does nothing. Inside the Find
    prompt the wheel and a click type nothing."""
    document = os.path.join(fixtures, "long.txt")
    session = Session(selfdoc, "wheel")
    try:
        session.start("%s; sleep 30" % VIEWER.command(document))
        session.tmux("set-option", "-g", "mouse", "on")
        keys = []
        expect_screen(session, selfdoc, document, keys)
        if session.modes().split()[3:] != ["1", "1"]:
            raise Failure("mouse and SGR mouse modes %r while the viewer runs, want '1 1'"
                          % session.modes())
        steps = [(WHEEL_DOWN % (10, 5), STEP_DOWN), (WHEEL_DOWN % (80, 25), STEP_DOWN),
                 (WHEEL_UP % (1, 1), STEP), (LEFT_CLICK % (3, 3, 3, 3), []),
                 ("\x1b[Ma!!", STEP_DOWN),  # mode 1000 alone, as a terminal without 1006 sends
                 (WHEEL_DOWN % (5, 5) * 2, STEP_DOWN * 2)]
        for report, equivalent in steps:
            send_report(session, report)
            keys += equivalent
            expect_screen(session, selfdoc, document, keys)
        session.send(["F"] + list("line"))
        keys += ["F"] + list("line")
        for report, equivalent in [(WHEEL_DOWN % (40, 24), STEP_DOWN), (WHEEL_UP % (40, 24), STEP),
                                   (LEFT_CLICK % (40, 24, 40, 24), []), ("\x1b[M !!\x1b[M#!!", [])]:
            send_report(session, report)
            keys += equivalent
        session.send([" ", "3", "0", "Enter"])
        keys += [" ", "3", "0", "Enter"]
        expect_screen(session, selfdoc, document, keys)
    finally:
        session.stop()


def shell_reading_after_viewer(session, document):
    """Runs the viewer from a shell that records the terminal's settings
    before and after it and its exit status, then reads one line from the
    terminal as the next program would and writes it to the file "typed"."""
    d = session.dir
    script = ("trap true INT TERM; stty -g > {d}/before; {viewer}; echo $? > {d}/status; "
              "stty -g > {d}/after; IFS= read -r line; printf '%s\\n' \"$line\" > {d}/typed; sleep 30"
              ).format(d=d, viewer=VIEWER.command(document))
    session.start(script)


def expect_next_program_reads(session, typed):
    """After the viewer's end, types `typed` and Enter: the shell's next
    read must get that line and nothing the viewer was sent."""
    session.tmux("send-keys", "-l", typed)
    session.tmux("send-keys", "Enter")
    session.wait_file("typed")
    line = open(os.path.join(session.dir, "typed"), "rb").read()
    if line != typed.encode() + b"\n":
        raise Failure("the shell read %r after the viewer, want %r" % (line, typed.encode() + b"\n"))


# Each host's keys: F-keys, the arrows and pages, a prompt left by one Esc
# and a key after it, a prompt used.
HOST_STEPS = [["F1"], ["F2"], ["F10"], ["PgDn", "Down"], ["Right"], ["F"], list("line 3"), ["Esc"],
              ["End"], ["N"], list("40"), ["Enter"], ["Up"]]


def make_host_case(host):
    """The viewer in a host (HOSTS): every key as replay shows it, a lone
    Esc at once (leaving a prompt, then quitting with status 0, the
    terminal's settings as before and the cursor on the row below the
    document), and the next program reads only what is typed after the
    viewer. GNU screen holds a lone ESC back until the next byte while any
    mouse report mode is on, so there, and in a tmux inside it, the viewer
    asks for no mouse reports; in tmux it asks, for the wheel."""
    wheel = host == "tmux"

    def case(selfdoc, fixtures):
        if HOSTS[host] and shutil.which("screen") is None:
            raise Failure("no screen command (Debian: screen)")
        session = Session(selfdoc, "host-" + host, host=host)
        document = os.path.join(fixtures, "long.txt")
        try:
            shell_reading_after_viewer(session, document)
            keys = []
            expect_screen(session, selfdoc, document, keys)
            mouse = session.modes().split()[3]
            if mouse != ("1" if wheel else "0"):
                raise Failure("mouse report mode %s in %s while the viewer runs, want %s"
                              % (mouse, host, "1" if wheel else "0"))
            for step in HOST_STEPS:
                session.send(step)
                keys += step
                expect_screen(session, selfdoc, document, keys)
            session.send(["Esc"])  # one Esc, and nothing after it
            if session.wait_file("status") != "0":
                raise Failure("exit status %s after Esc" % session.wait_file("status"))
            if session.wait_file("after") != session.wait_file("before"):
                raise Failure("terminal settings differ after Esc")
            if session.cursor() != (24, 0):
                raise Failure("cursor at %r after Esc, want the row below the document" % (session.cursor(),))
            expect_next_program_reads(session, "x")
        finally:
            session.stop()
    return case


def waiting_bytes(terminal):
    """The bytes a terminal holds that no program has read yet."""
    count = array.array("i", [0])
    fcntl.ioctl(terminal, termios.FIONREAD, count)
    return count[0]


def make_unread_case(host):
    """Keys the viewer was sent and had not read when Esc ended it (typed
    while it was stopped, more than one read takes) are dropped with it:
    the shell after it reads only what is typed once it has ended."""
    def case(selfdoc, fixtures):
        if HOSTS[host] and shutil.which("screen") is None:
            raise Failure("no screen command (Debian: screen)")
        session = Session(selfdoc, "unread-" + host, host=host)
        document = os.path.join(fixtures, "long.txt")
        pid = None
        try:
            shell_reading_after_viewer(session, document)
            expect_screen(session, selfdoc, document, [])
            pid = session.viewer_pid()
            os.kill(pid, signal.SIGSTOP)
            session.wait_for(lambda: None if process_state(pid) == "T" else "state %r" % process_state(pid),
                             "the viewer's stop")
            # Esc, then more bytes than the viewer reads at once, all of
            # them waiting in its terminal (screen passes them on in its own
            # time) before it goes on.
            session.tmux("send-keys", "Escape", "Escape")
            session.tmux("send-keys", "-l", "j" * 600)
            terminal = os.open(os.readlink("/proc/%d/fd/1" % pid), os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
            try:
                session.wait_for(lambda: None if waiting_bytes(terminal) == 602
                                 else "%d bytes waiting" % waiting_bytes(terminal), "the typed bytes")
            finally:
                os.close(terminal)
            os.kill(pid, signal.SIGCONT)
            if session.wait_file("status") != "0":
                raise Failure("exit status %s after Esc" % session.wait_file("status"))
            expect_next_program_reads(session, "x")
        finally:
            session.stop()
            if pid is not None and process_state(pid) not in ("", "Z") and viewer_named(pid):
                os.kill(pid, 9)
    return case


def case_write_out_source(selfdoc, fixtures):
    """T with the name of the document being viewed: the UTF-8 source must
    not become the stored code page 437 text. The viewer says so, and the
    file is as it was."""
    session = Session(selfdoc, "source")
    source = os.path.join(session.dir, "victim.txt")
    original = open(os.path.join(fixtures, "long.txt"), "rb").read() + "caf\u00e9 \u2500\n".encode()
    with open(source, "wb") as out:
        out.write(original)
    try:
        session.start("%s view victim.txt; sleep 30" % shlex.quote(selfdoc))
        keys = ["PgDn"]
        expect_screen(session, selfdoc, source, [])
        session.send(keys)
        for step in (["T"], list("victim.txt"), ["Enter"]):
            session.send(step)
            keys += step
        notice = "Write failed: that is the document's source file"
        session.wait_for(lambda: None if notice in session.tmux("capture-pane", "-p") else "no notice",
                         "the notice")
        if open(source, "rb").read() != original:
            raise Failure("the write-out changed the document's source")
        expect_screen(session, selfdoc, source, keys, cwd=session.dir)
        if open(source, "rb").read() != original:
            raise Failure("replay's write-out changed the document's source")
    finally:
        session.stop()


def words(text):
    """The words of a pane's text, one space apart: a notice wrapped at
    the pane's edge reads as one line."""
    return " ".join(text.split())


def case_small_window(selfdoc, fixtures):
    session = Session(selfdoc, "small", width=60, height=20)
    document = os.path.join(fixtures, "long.txt")
    try:
        session.start("%s; sleep 30" % VIEWER.command(document))
        notice = size_notice(60, 20)

        def shows_notice():
            text = session.tmux("capture-pane", "-p")
            return None if notice in words(text) else text
        session.wait_for(shows_notice, "the size notice")
        session.send(["PgDn"])  # ignored while the notice is up
        session.resize(80, 25)
        expect_screen(session, selfdoc, document, [])
        session.resize(70, 25)
        session.wait_for(lambda: None if "this one is 70" in words(session.tmux("capture-pane", "-p")) else "no",
                         "the notice after narrowing")
        session.resize(80, 24)
        expect_screen(session, selfdoc, document, [], first_row=1)
        session.send(["Down"])
        expect_screen(session, selfdoc, document, ["Down"], first_row=1)
        # Larger: the screen takes the whole terminal, drawn afresh (a
        # screen of that size all along would have carried other colours
        # from its last redraw, so it is compared after Home).
        session.resize(100, 30)
        session.wait_for(lambda: None if session.capture().count("\n") >= 29 and
                         "Row=0002" in session.tmux("capture-pane", "-p").split("\n")[29] else "no",
                         "the status line on the terminal's last row")
        session.send(["Home"])
        expect_screen(session, selfdoc, document, ["Down", "Home"])
    finally:
        session.stop()


def size_notice(columns, rows):
    return ("This document needs a terminal of at least 80 \u00d7 24; this one is %d \u00d7 %d "
            "\u2014 resize it, or press Esc to quit." % (columns, rows))


def case_notice_widths(selfdoc, fixtures):
    """The size notice fits any width from 20 columns up: each line of the
    pane holds whole words, and the lines read as the one sentence."""
    document = os.path.join(fixtures, "long.txt")
    for columns, rows in ((20, 12), (33, 10), (79, 24), (50, 5)):
        session = Session(selfdoc, "notice-%d" % columns, width=columns, height=rows)
        try:
            session.start("%s; sleep 30" % VIEWER.command(document))
            notice = size_notice(columns, rows)

            def shows_notice():
                lines = [line.strip() for line in session.tmux("capture-pane", "-p").split("\n")]
                text = " ".join(line for line in lines if line)
                return None if text == notice else "\n".join(lines)
            session.wait_for(shows_notice, "the size notice whole at %d x %d" % (columns, rows))
        finally:
            session.stop()


# Keys through every command at a size: pages, lines, sideways, F-keys,
# Find and Go to line with their prompts, End and Home.
SIZE_STEPS = [["PgDn"], ["PgDn"], ["Down"], ["Up"], ["PgUp"], ["F1"], ["F2"], ["Right"], ["Right"],
              ["Left"], ["F"], list("line 3"), ["Enter"], ["C"], ["N"], list("200"), ["Enter"],
              ["End"], ["Up"], ["PgUp"], ["Home"]]


def make_whole_terminal_case(width, height, host):
    """The viewer in a terminal of `width` x `height` (in tmux, or in GNU
    screen in tmux) uses all of it: every key leaves the pane as replay
    --size shows it, cell for cell."""
    def case(selfdoc, fixtures):
        run_keys_case(selfdoc, fixtures, "whole-%dx%d-%s" % (width, height, host), "long.txt",
                      SIZE_STEPS, width=width, height=height, host=host)
        run_keys_case(selfdoc, fixtures, "whole-wide-%dx%d-%s" % (width, height, host), "wide.txt",
                      [["Right"], ["Right"], ["Down"], ["PgDn"], ["Left"]], width=width, height=height,
                      host=host)
    return case


def case_larger_than_screen(selfdoc, fixtures):
    """In a terminal larger than the largest screen (255 x 100) the screen
    is its top-left corner, and every cell right of it stays blank in the
    default colours, whatever the colours and scrolls of the screen.
    (capture-pane shows cells erased in a colour as default blanks, so an
    erase that reaches beyond the screen shows only in the renderer's unit
    tests; here anything written there shows.)"""
    global ERASED_BLANKS_LOSE_COLOUR
    document = os.path.join(fixtures, "long.txt")
    width, height = 300, 40
    for term, bce in (("xterm-256color", True), ("screen", False)):
        ERASED_BLANKS_LOSE_COLOUR = bce
        session = Session(selfdoc, "larger-" + term, width=width, height=height)
        try:
            session.start("%s; sleep 30" % VIEWER.command(document), term)
            keys = []
            for step in ([], ["Down"], ["Down", "Down"], ["Up"], ["PgDn"], ["F1"], ["End"], ["Up"],
                         ["Right"], ["F"]):
                session.send(step)
                keys += step
                expect_screen(session, selfdoc, document, keys)

                def outside_is_blank():
                    got = parse_capture(session.capture(), columns=width)
                    for r, row in enumerate(got[:height]):
                        for c, cell in enumerate(row[255:], 255):
                            if cell != (" ", 39, 49, False):
                                return "after keys %r under %s: row %d col %d is %r" % (keys, term, r, c, cell)
                    return None
                session.wait_for(outside_is_blank, "the default colours beyond the screen")
        finally:
            session.stop()


def make_resize_in_prompt_case(host):
    """The terminal resized while a prompt waits: the screen is drawn afresh
    at the new size at once (in the document's opening colour, as at the
    start), the prompt on its new status line with what was typed and the
    cursor where it was, and editing goes on; as replay --size shows the
    same keys at the new size. The colour a redraw carries on from the last
    one differs with the history of sizes, so after the first resize the
    document is one without colour codes."""
    def case(selfdoc, fixtures):
        if HOSTS[host] and shutil.which("screen") is None:
            raise Failure("no screen command (Debian: screen)")
        folder = tempfile.mkdtemp(prefix="selfdoc-e2e-resize-")
        plain = os.path.join(folder, "plain.txt")
        with open(plain, "w") as out:
            out.write("".join("Line %d of a document without colours\n" % n for n in range(1, 300)))
        runs = ((os.path.join(fixtures, "long.txt"), ["F"] + list("line 3") + ["Left"],
                 [(120, 40, ["4", "Enter"])]),
                (plain, ["N"] + list("50") + ["Enter", "N", "3"],
                 [(200, 60, ["0", "Enter", "F"] + list("of a")), (80, 25, ["Esc", "Down"]),
                  (120, 40, ["End"])]))
        try:
            for document, keys, resizes in runs:
                session = Session(selfdoc, "resize-prompt-" + host, host=host)
                try:
                    session.start("%s; sleep 30" % VIEWER.command(document))
                    expect_screen(session, selfdoc, document, [])
                    session.send(keys)
                    expect_screen(session, selfdoc, document, keys)
                    for width, height, more in resizes:
                        session.resize(width, height)
                        expect_screen(session, selfdoc, document, keys)
                        session.send(more)
                        keys = keys + more
                        expect_screen(session, selfdoc, document, keys)
                finally:
                    session.stop()
        finally:
            shutil.rmtree(folder, ignore_errors=True)
    return case


def case_small_window_esc(selfdoc, fixtures):
    """The size notice is no trap: Esc ends the viewer with status 0, the
    terminal's settings as they were and the notice left on it."""
    session = Session(selfdoc, "small-esc", width=60, height=20)
    document = os.path.join(fixtures, "long.txt")
    try:
        shell_around_viewer(session, selfdoc, document)
        notice = "resize it, or press Esc to quit"

        def shows_notice():
            text = session.tmux("capture-pane", "-p")
            return None if notice in words(text) else text
        session.wait_for(shows_notice, "the size notice")
        session.send(["PgDn", "Esc"])
        if session.wait_file("status") != "0":
            raise Failure("exit status %s after Esc at the notice" % session.wait_file("status"))
        if session.wait_file("after") != session.wait_file("before"):
            raise Failure("terminal settings differ after Esc at the notice")
        session.expect_shell_modes("Esc at the notice")
        if shows_notice() is not None:
            raise Failure("the notice is gone after Esc:\n%s" % session.tmux("capture-pane", "-p"))
    finally:
        session.stop()


# Documents and key scripts every target's program must show exactly as
# replay does.
TARGET_TABLE = [
    ("long.txt", [["PgDn"], ["Down", "Down"], ["F1"], ["F"], list("line 30"), ["Enter"], ["End"], ["Home"]]),
    ("wide.txt", [["Right"], ["PgDn"], ["Left"], ["F2"], ["Up"]]),
    ("boxes.txt", [["Down"], ["F2"], ["N"], list("40"), ["Enter"], ["F"], list("caf"), ["Enter"],
                   ["C"], ["Home"]]),
]


def case_target_table(selfdoc, fixtures):
    for document, steps in TARGET_TABLE:
        run_keys_case(selfdoc, fixtures, "table-" + document.split(".")[0], document, steps)


def empty_root(programs):
    """A fresh folder holding only `programs` (name -> path), to be a root."""
    root = tempfile.mkdtemp(prefix="selfdoc-e2e-root-")
    for name, path in programs.items():
        shutil.copy(path, os.path.join(root, name))
    return root


def root_command(document):
    """An empty folder holding the program of `document` (and its emulator),
    and the chroot command line that runs it there."""
    programs = {"viewer": VIEWER.program(document)}
    command = ["/viewer"]
    if VIEWER.runner:
        programs["emulator"] = VIEWER.runner
        command = ["/emulator", "/viewer"]
    root = empty_root(programs)
    chroot = shutil.which("chroot", path=os.environ.get("PATH", "") + ":/usr/sbin:/sbin")
    if chroot is None:
        raise Failure("no chroot command (Debian: coreutils)")
    return root, [chroot, root] + command


def require_target_and_root(case):
    if VIEWER.target is None:
        raise Failure("%s runs a program built for a target: give --target" % case)
    if os.geteuid() != 0:
        raise Skip("%s needs root, to make an empty folder the root (chroot)" % case)


def case_needs_nothing(selfdoc, fixtures):
    """Each program needs nothing: it has no dynamic section (no loader, no
    library), and alone in an empty folder made the root it prints its
    document through a pipe byte for byte as `selfdoc view` does."""
    if VIEWER.target is None:
        raise Failure("needs_nothing runs a program built for a target: give --target")
    documents = [os.path.join(fixtures, name) for name, _ in TARGET_TABLE]
    for document in documents:
        program = VIEWER.program(document)
        dynamic = subprocess.run(["readelf", "-d", program], capture_output=True, text=True).stdout
        if "There is no dynamic section in this file." not in dynamic:
            raise Failure("%s has a dynamic section:\n%s" % (program, dynamic))
        headers = subprocess.run(["readelf", "-l", "-W", program], capture_output=True, text=True).stdout
        if re.search(r"^\s*INTERP\b", headers, re.M):
            raise Failure("%s asks for a program loader:\n%s" % (program, headers))
    require_target_and_root("needs_nothing")
    for document in documents:
        expected = subprocess.run([selfdoc, "view", document], capture_output=True, check=True,
                                  stdin=subprocess.DEVNULL, timeout=DEADLINE).stdout
        root, command = root_command(document)
        try:
            shown = subprocess.run(command, capture_output=True, stdin=subprocess.DEVNULL, env={},
                                   timeout=DEADLINE * 3)
        finally:
            shutil.rmtree(root, ignore_errors=True)
        if shown.returncode != 0 or shown.stdout != expected:
            raise Failure("in an empty root the program of %s exited %d and printed %d bytes, want %d:\n%s"
                          % (os.path.basename(document), shown.returncode, len(shown.stdout), len(expected),
                             shown.stderr.decode(errors="replace")))


def case_empty_root(selfdoc, fixtures):
    """In an empty root there is no locale data, no terminfo, no /dev/tty:
    the program still draws box drawing and accents in UTF-8 (the locale's
    name says UTF-8) and reads its keys from standard input."""
    require_target_and_root("empty_root")
    document, steps = TARGET_TABLE[2]
    path = os.path.join(fixtures, document)
    root, command = root_command(path)
    session = Session(selfdoc, "empty-root")
    try:
        session.start(" ".join(shlex.quote(part) for part in command) + "; sleep 30")
        keys = []
        expect_screen(session, selfdoc, path, keys)
        for step in steps:
            session.send(step)
            keys += step
            expect_screen(session, selfdoc, path, keys)
    finally:
        session.stop()
        shutil.rmtree(root, ignore_errors=True)


OWN_PROGRAM_NOTICE = "Write failed: that is this program's own file"


def expect_own_program_kept(name, command, program, typed, before_t=None):
    """Runs `command` (a program whose file is `program`) in a pane, types
    T `typed` Enter and waits for the notice that the program's own file
    is not written; the file must be as it was. `before_t` runs first, once
    the first screen is up."""
    original = open(program, "rb").read()
    session = Session(None, name)
    try:
        session.start(" ".join(shlex.quote(part) for part in command) + "; sleep 30")
        session.wait_for(lambda: None if "Esc=Quit" in session.tmux("capture-pane", "-p") else "no screen",
                         "the first screen")
        if before_t:
            before_t()
        for step in (["T"], list(typed), ["Enter"]):
            session.send(step)
        session.wait_for(lambda: None if OWN_PROGRAM_NOTICE in session.tmux("capture-pane", "-p")
                         else session.tmux("capture-pane", "-p"), "the notice")
        if open(program, "rb").read() != original:
            raise Failure("%s: the write-out changed the program's own file" % name)
    finally:
        session.stop()


def case_write_out_own_program(selfdoc, fixtures):
    """T with the running program's own name: the text would take the
    program's place. Refused natively, under an emulator (whose
    /proc/self/exe is the emulator), after the name it was started by is
    gone, and in an empty root without /proc."""
    if VIEWER.target is None:
        raise Failure("write_out_own_program runs a program built for a target: give --target")
    document = os.path.join(fixtures, "long.txt")
    folder = tempfile.mkdtemp(prefix="selfdoc-e2e-own-")
    try:
        program = os.path.join(folder, "viewer")
        shutil.copy(VIEWER.program(document), program)
        runner = [VIEWER.runner] if VIEWER.runner else []
        expect_own_program_kept("own", runner + [program], program, program)
        if not VIEWER.runner:
            # Started by a link that is gone by the time of T: only the
            # running program's file itself tells.
            start = os.path.join(folder, "start")
            os.symlink("viewer", start)
            expect_own_program_kept("own-renamed", [start], program, program,
                                    before_t=lambda: os.remove(start))
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    require_target_and_root("write_out_own_program")
    root, command = root_command(document)
    try:
        expect_own_program_kept("own-root", command, os.path.join(root, "viewer"), "/viewer")
    finally:
        shutil.rmtree(root, ignore_errors=True)


def case_plain_output(selfdoc, fixtures):
    document = os.path.join(fixtures, "long.txt")
    result = subprocess.run(VIEWER.arguments(document), capture_output=True, text=True, timeout=DEADLINE,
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
    "sideways_colour_xterm": make_sideways_case(True, "xterm-256color", True),
    "sideways_colour_screen": make_sideways_case(True, "screen", False),
    "sideways_long_lines_xterm": make_sideways_case(False, "xterm-256color", True),
    "sideways_long_lines_screen": make_sideways_case(False, "screen", False),
    "label_jump": case_label_jump,
    "find": case_find,
    "rows24": case_rows24,
    "built_program": case_built_program,
    "quit": case_quit,
    "sigterm": make_signal_case("TERM", 15, False),
    "sigint": make_signal_case("INT", 2, True),
    "sighup": make_signal_case("HUP", 1, False),
    "crash": make_signal_case("SEGV", 11, False),
    **{"sig" + name.lower(): make_signal_case(name, None, False) for name in ENDING_SIGNALS},
    "sigusr1_built_program": make_signal_case("USR1", None, False, built=True),
    "write_out_source": case_write_out_source,
    "wheel": case_wheel,
    "suspend_resume": case_suspend_resume,
    "resume_background_start": case_resume_background_start,
    "resume_after_stop": case_resume_after_stop,
    "resume_in_prompt": case_resume_in_prompt,
    "small_window": case_small_window,
    "small_window_esc": case_small_window_esc,
    "notice_widths": case_notice_widths,
    "larger_than_screen": case_larger_than_screen,
    "whole_terminal_120x40": make_whole_terminal_case(120, 40, "tmux"),
    "whole_terminal_200x60": make_whole_terminal_case(200, 60, "tmux"),
    "whole_terminal_120x40_screen": make_whole_terminal_case(120, 40, "screen"),
    "whole_terminal_200x60_screen": make_whole_terminal_case(200, 60, "screen"),
    "resize_in_prompt": make_resize_in_prompt_case("tmux"),
    "resize_in_prompt_screen": make_resize_in_prompt_case("screen"),
    "signals_during_keys": case_signals_during_keys,
    "term_xterm_256color": make_term_case("xterm-256color", True),
    "term_screen": make_term_case("screen", False),
    "term_tmux_256color": make_term_case("tmux-256color", False),
    "term_linux": make_term_case("linux", True),
    "plain_output": case_plain_output,
    **{"host_" + host: make_host_case(host) for host in HOSTS},
    **{"unread_keys_" + host: make_unread_case(host) for host in ("tmux", "screen")},
    "stdin_at_eof": case_stdin_at_eof,
    "target_table": case_target_table,
}

# Cases of programs built for a target only (--target).
TARGET_CASES = {
    "target_table": case_target_table,
    "needs_nothing": case_needs_nothing,
    "empty_root": case_empty_root,
    "write_out_own_program": case_write_out_own_program,
}


def main():
    global VIEWER
    parser = argparse.ArgumentParser()
    parser.add_argument("--selfdoc")
    parser.add_argument("--fixtures")
    parser.add_argument("--target", help="run the program selfdoc build --target makes, not selfdoc view")
    parser.add_argument("--runner", help="the emulator that runs the target's programs here")
    parser.add_argument("--list", action="store_true",
                        help="print the case names, one a line (CMake registers a test for each)")
    parser.add_argument("--list-target-cases", action="store_true",
                        help="print the names of the cases of a target's programs only")
    parser.add_argument("case", nargs="?")
    arguments = parser.parse_args()
    if arguments.list:
        print("\n".join(CASES))
        return 0
    if arguments.list_target_cases:
        print("\n".join(TARGET_CASES))
        return 0
    if not arguments.selfdoc or not arguments.fixtures:
        parser.error("--selfdoc and --fixtures are needed to run a case")
    cases = dict(CASES, **TARGET_CASES)
    if arguments.case not in cases:
        print("unknown case %r; cases: %s" % (arguments.case, ", ".join(cases)), file=sys.stderr)
        return 2
    selfdoc = os.path.abspath(arguments.selfdoc)
    VIEWER = Viewer(selfdoc, arguments.target, arguments.runner)
    try:
        cases[arguments.case](selfdoc, os.path.abspath(arguments.fixtures))
    except Skip as skip:
        print("skip %s: %s" % (arguments.case, skip))
        return SKIPPED
    except Failure as failure:
        print("FAIL %s: %s" % (arguments.case, failure), file=sys.stderr)
        return 1
    finally:
        VIEWER.remove()
    print("ok %s" % arguments.case)
    return 0


if __name__ == "__main__":
    sys.exit(main())
