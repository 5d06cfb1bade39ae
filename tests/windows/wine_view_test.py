#!/usr/bin/env python3
"""Tests of the Windows viewer stub, most of them under wine in tmux.

The key cases build a Windows document with `selfdoc build --target
windows-x86_64`, run it with `wine` in a private tmux server,
type keys one at a time and compare the pane after each, cell for cell and
with the cursor, with `selfdoc replay` of the same keys, drawn as wine's
console draws on a terminal (WineTerminal). The other cases compare what
the Windows program writes (plain text to a pipe or a file, the write-out)
with what the Linux programs write, byte for byte. Usage:

    wine_view_test.py --selfdoc PATH --stub EXE --console-state EXE
                      --fixtures DIR --prefix DIR [--objdump PATH]
                      (CASE | --make-prefix | --remove-prefix | --list)

--make-prefix creates the wine prefix all cases share (it takes seconds,
so once a run); --remove-prefix removes it.
"""

import argparse
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import terminal_view_test as terminal  # noqa: E402  (the tmux harness of the terminal viewer)

Failure = terminal.Failure


class Skipped(Exception):
    """The case cannot run on this machine; the message says why."""
DEADLINE = 40.0  # seconds any expected state may take to show under wine, even on a busy machine
terminal.DEADLINE = DEADLINE  # the harness's waits, too
ROWS, COLUMNS = 25, 80  # the console's size (the pane's), which a case may change
STATUS_CONTROL_C_EXIT = 0xC000013A
STATUS_ACCESS_VIOLATION = 0xC0000005
SKIPPED = 77  # the exit status of a case this machine cannot run
# No Mono or Gecko for the prefix, and no debugger to draw its report of a
# crash over the console.
DLL_OVERRIDES = "mscoree,mshtml=;winedbg.exe=d"

# replay key names -> what tmux sends for them. Wine takes Home and End
# only in these forms, not as tmux's own ("\e[1~", "\e[4~").
LITERAL_KEYS = {"Home": "\x1b[H", "End": "\x1b[F", "Space": " "}
TMUX_KEYS = {"PgUp": "PPage", "PgDn": "NPage", "Esc": "Escape", "Ins": "IC", "Del": "DC",
             "Backspace": "BSpace", "Enter": "Enter", "Up": "Up", "Down": "Down",
             "Left": "Left", "Right": "Right"}

ANSI_OF_PC = terminal.ANSI_OF_PC
ERASED = "erased"  # the foreground of a cell wine erased rather than wrote


class Context:
    def __init__(self, arguments):
        self.selfdoc = os.path.abspath(arguments.selfdoc)
        self.stub = os.path.abspath(arguments.stub)
        self.console_state = os.path.abspath(arguments.console_state)
        self.cluster_screen = os.path.join(os.path.dirname(self.console_state), "cluster_screen.exe")
        self.fixtures = os.path.abspath(arguments.fixtures)
        self.prefix = os.path.abspath(arguments.prefix)
        self.objdump = arguments.objdump

    def fixture(self, name):
        return os.path.join(self.fixtures, name)

    def environment(self):
        env = dict(os.environ)
        env.update(WINEPREFIX=self.prefix, WINEDEBUG="-all", WINEDLLOVERRIDES=DLL_OVERRIDES,
                   LANG="C.UTF-8", LC_ALL="C.UTF-8")
        env.pop("DISPLAY", None)
        return env

    def shell_environment(self):
        return "export WINEPREFIX=%s WINEDEBUG=-all WINEDLLOVERRIDES=%s; unset DISPLAY; " % (
            shlex.quote(self.prefix), shlex.quote(DLL_OVERRIDES))

    def build(self, document, output, banner=None):
        """The Windows program of `document`, made as selfdoc build makes one."""
        return self.build_with(document, output, ["--banner", banner] if banner is not None else [])

    def build_with(self, document, output, options):
        command = [self.selfdoc, "build", document, "-o", output, "--target", "windows-x86_64",
                   "--quiet"] + options
        result = subprocess.run(command, capture_output=True, text=True, timeout=DEADLINE)
        if result.returncode != 0:
            raise Failure("selfdoc build %s --target windows-x86_64: %s"
                          % (document, result.stderr.strip()))
        return output


# ---- what wine draws ---------------------------------------------------------

class WineTerminal:
    """The cells a terminal shows of a console that wine 8's conhost draws
    on it. Each write of the program redraws its rows cell by cell. Wine
    sends a cell's colours only where they differ from the last cell it
    sent, and a foreground of 7 as "\\e[m", which also resets the
    background; the background of attribute 07 itself is never sent. So 07
    and black backgrounds come out in the terminal's default colours and a
    background can be lost after a grey foreground. Bit 7 is a bright
    background (100-107). A row that ends in four or more blanks of
    attribute 07 has them erased (\\e[K) instead, in the terminal's
    background of the moment; tmux shows such cells sometimes in that
    background, sometimes in the default one (see same_cell)."""

    def __init__(self):
        self.sent = 0x07            # the attribute wine believes the terminal has
        self.fg, self.bg = 39, 49   # the colours the terminal does have
        self.cells = [[(" ", 39, 49, False)] * COLUMNS for _ in range(ROWS)]
        self.written = None         # the screen the program wrote last

    def set_attribute(self, attribute):
        if (attribute & 0x0F) != (self.sent & 0x0F):
            if (attribute & 0x0F) != 7:
                self.fg = (90 if attribute & 8 else 30) + ANSI_OF_PC[attribute & 7]
            else:
                self.fg, self.bg = 39, 49
        if (attribute & 0xF0) != (self.sent & 0xF0) and attribute != 0x07:
            self.bg = (100 if attribute & 0x80 else 40) + ANSI_OF_PC[(attribute >> 4) & 7]
        self.sent = attribute

    def write_row(self, row, cells):
        trailing = 0
        for glyph, attribute in reversed(cells):
            if glyph != " " or attribute != 0x07:
                break
            trailing += 1
        if trailing < 4:
            trailing = 0
        for column, (glyph, attribute) in enumerate(cells):
            self.set_attribute(attribute)
            if column + trailing >= COLUMNS:
                for erased in range(column, COLUMNS):
                    self.cells[row][erased] = (" ", ERASED, self.bg, False)
                break
            self.cells[row][column] = (glyph, self.fg, self.bg, False)

    def show(self, screen):
        """The viewer brings the console up to date with `screen`: it
        writes the rows that changed since its last update, top to bottom.
        Answers those rows."""
        rows = set()
        for row in range(ROWS):
            if self.written is None or screen[row] != self.written[row]:
                self.write_row(row, screen[row])
                rows.add(row)
        self.written = [list(cells) for cells in screen]
        return rows


def rows_written(output, row):
    """The rows of the terminal that wine's `output` writes to (characters
    or an erase), the terminal's cursor starting on `row`."""
    rows = set()
    i = 0
    while i < len(output):
        byte = output[i]
        if byte == 0x1B:
            control = re.match(rb"\x1b\[([0-9;?]*)([A-Za-z])", output[i:])
            title = re.match(rb"\x1b\][^\x07]*\x07", output[i:])
            if control:
                parameters, final = control.group(1), control.group(2)
                if final == b"H":
                    row = int(parameters.split(b";")[0] or b"1") - 1
                elif final == b"A":
                    row -= int(parameters or b"1")
                elif final == b"B":
                    row += int(parameters or b"1")
                elif final == b"K":
                    rows.add(row)
                i += len(control.group(0))
            elif title:
                i += len(title.group(0))
            else:
                i += 1
            continue
        if byte == 0x0A:
            row += 1
        elif byte >= 0x20:
            rows.add(row)
        i += 1
    return rows


def same_cell(want, got):
    """A cell as wine's console shows it: glyph and background, and the
    foreground where the glyph is not a blank. An erased cell is a blank in
    the background it was erased in or in the default one."""
    if want[1] == ERASED:
        return got[0] == " " and got[2] in (want[2], 49)
    return terminal.same_cell(want, got)


def difference(want_rows, got_rows):
    """A description of the first differing cell of each row, or None."""
    problems = []
    for row, want in enumerate(want_rows):
        got = got_rows[row] if row < len(got_rows) else []
        for column, cell in enumerate(want):
            other = got[column] if column < len(got) else (" ", 39, 49, False)
            if not same_cell(cell, other):
                problems.append("row %d col %d: want %r got %r" % (row, column, cell, other))
                break
    return "\n".join(problems[:6]) if problems else None


def replay(ctx, document, keys, folder=None):
    """The screen as (glyph, attribute) rows and the cursor after `keys`.
    Files the keys write go to `folder` (by default one that is thrown
    away), never where the Windows program writes."""
    if folder is None:
        with tempfile.TemporaryDirectory() as scratch:
            return replay(ctx, document, keys, scratch)
    script = " ".join("Space" if key == " " else key for key in keys)

    def run(form):
        return subprocess.run([ctx.selfdoc, "replay", document, "--keys", script, "--screen", form,
                               "--cursor", "--size", "%dx%d" % (COLUMNS, ROWS)],
                              capture_output=True, text=True, check=True,
                              timeout=DEADLINE, cwd=folder).stdout
    text = run("text").rstrip("\n").split("\n")
    attributes = run("attr").split("\n")
    screen = []
    for row in range(ROWS):
        screen.append([(glyph, int(attributes[row][column * 2:column * 2 + 2], 16))
                       for column, glyph in enumerate(text[row])])
    cursor = text[-1].split()
    return screen, (int(cursor[1]), int(cursor[2]))


def with_notice(screen, notice, attribute=0x0F):
    """`screen` with `notice` over its status line, as the viewer shows one."""
    changed = [list(cells) for cells in screen]
    changed[ROWS - 1] = [(notice[i] if i < len(notice) else " ", attribute) for i in range(COLUMNS)]
    return changed


# ---- the harness -------------------------------------------------------------

class WineSession(terminal.Session):
    def __init__(self, ctx, name):
        super().__init__(ctx.selfdoc, name, width=COLUMNS, height=ROWS)
        self.ctx = ctx
        self.model = WineTerminal()
        self.output = os.path.join(self.dir, "output")  # all that wine writes to the terminal
        self.output_read = None  # how much of it the last screen accounted for
        self.cursor_shown = None  # the cursor of the last screen

    def start_wine(self, command):
        """Runs `command` (wine and its arguments, already quoted) in the
        pane; its exit status lands in the file "status"."""
        # The shell outlives a typed Ctrl+C (as cmd.exe does), so that the
        # terminal stays open for the console to be given back in.
        # It runs in the session's folder, where its write-outs land.
        self.start("trap true INT QUIT; cd %s; %s%s 2>stderr; echo $? > status; sleep 60" % (
            shlex.quote(self.dir), self.ctx.shell_environment(), command))
        self.tmux("pipe-pane", "-o", "cat >> %s" % shlex.quote(self.output))

    def send_key(self, key):
        if key in LITERAL_KEYS:
            self.tmux("send-keys", "-l", LITERAL_KEYS[key])
        elif len(key) == 1:
            self.tmux("send-keys", "-l", key)
        else:
            self.tmux("send-keys", TMUX_KEYS.get(key, key))

    def settled_output(self):
        """What wine has written to the terminal, once it has stopped."""
        size = -1
        while True:
            time.sleep(0.05)
            now = os.path.getsize(self.output) if os.path.exists(self.output) else 0
            if now == size:
                return open(self.output, "rb").read()
            size = now

    def expect(self, screen, cursor, what):
        """Waits until the pane shows `screen` as wine draws it, and the
        cursor; then checks that the update wrote the rows that changed
        and no others (after the first screen, which writes every row)."""
        changed = self.model.show(screen)
        want = self.model.cells

        def check():
            problem = difference(want, terminal.parse_capture(self.capture()))
            if problem:
                return "%s:\n%s" % (what, problem)
            if self.cursor() != cursor:
                return "%s: cursor at %r, want %r" % (what, self.cursor(), cursor)
            return None
        self.wait_for(check, "the screen " + what)
        output = self.settled_output()
        if self.output_read is not None:
            written = rows_written(output[self.output_read:], self.cursor_shown[0])
            if written != changed:
                raise Failure("%s: the update wrote rows %s; the rows that changed are %s"
                              % (what, sorted(written), sorted(changed)))
        self.output_read = len(output)
        self.cursor_shown = cursor

    def wait_for(self, predicate, what):
        try:
            super().wait_for(predicate, what)
        except Failure as failure:
            stderr = os.path.join(self.dir, "stderr")
            tail = open(stderr, errors="replace").read()[-500:] if os.path.exists(stderr) else ""
            raise Failure("%s\n(wine's standard error: %r)" % (failure, tail))


def run_keys(ctx, name, document, keys, session=None, screens=None):
    """Runs the Windows program of `document` under wine (or takes the
    `session` that runs it) and compares the pane with replay after the
    first screen and after every key. `screens` may change what replay
    shows after a number of keys (a notice in Windows's words, say)."""
    own = session is None
    session = session or WineSession(ctx, name)
    try:
        if own:
            program = ctx.build(document, os.path.join(session.dir, "viewer.exe"))
            session.start_wine("wine %s" % shlex.quote(program))
        done = []
        for step in [None] + list(keys):
            if step is not None:
                session.send_key(step)
                done.append(step)
            screen, cursor = replay(ctx, document, done)
            if screens and len(done) in screens:
                screen = screens[len(done)](screen)
            session.expect(screen, cursor, "of %s after keys %r" % (name, done))
    finally:
        if own:
            session.stop()


# ---- the cases ---------------------------------------------------------------

# Documents and key scripts: every one is typed key by key under wine and
# compared with replay after each key.
KEY_SCRIPTS = {
    "first_screens": [("long.txt", []), ("wide.txt", []), ("windows/colours.txt", [])],
    "paging": [("long.txt", ["PgDn", "PgDn", "Down", "Down", "Down", "Up", "PgUp", "End", "Up",
                             "Home"])],
    "sideways": [("wide.txt", ["Right", "Right", "Down", "Left", "PgDn", "Left", "Left", "End"])],
    "labels": [("long.txt", ["F1", "F2", "F3", "F10", "F5", "Home"]),
               ("windows/colours.txt", ["F1", "F2", "F1"])],
    "find": [("long.txt", ["F"] + list("line 3x") + ["Backspace", "0", "Home", "Del", "L", "Enter",
                                                     "C", "N"] + list("137") + ["Enter"])],
    "field_editing": [("long.txt", ["N", "4", "0", "Left", "Left", "Ins", "1", "End", "Backspace",
                                    "Esc", "N", "Enter", "F", "a", "b", "Esc"])],
    "colours": [("windows/colours.txt", ["Down", "Down", "PgDn", "Up", "Right", "Left", "PgDn",
                                         "End", "Home"])],
}


def make_key_case(scripts, size=(80, 25)):
    """The key scripts in a console of `size` (columns, rows): the viewer
    takes the whole console window."""
    def case(ctx):
        global ROWS, COLUMNS
        COLUMNS, ROWS = size
        for index, (document, keys) in enumerate(scripts):
            run_keys(ctx, "keys-%d" % index, ctx.fixture(document), keys)
    return case


# The commands in a console larger than 80 x 25.
LARGER_SCRIPTS = [("long.txt", ["PgDn", "Down", "Up", "PgUp", "F1", "F2", "Right", "Left", "F"] +
                   list("line 3") + ["Enter", "N"] + list("90") + ["Enter", "End", "Home"]),
                  ("wide.txt", ["Right", "Right", "PgDn", "Left"])]


def case_quit(ctx):
    """Esc ends the program with status 0, the document left in the
    console above the cursor, which stands at the start of the last row."""
    document = ctx.fixture("long.txt")
    session = WineSession(ctx, "quit")
    try:
        program = ctx.build(document, os.path.join(session.dir, "viewer.exe"))
        session.start_wine("wine %s" % shlex.quote(program))
        run_keys(ctx, "quit", document, ["PgDn"], session=session)
        session.send_key("Esc")
        if session.wait_file("status") != "0":
            raise Failure("exit status %s after Esc, want 0" % session.wait_file("status"))
        screen, _ = replay(ctx, document, ["PgDn", "Esc"])
        session.expect(screen, (ROWS - 1, 0), "after the program ended")
    finally:
        session.stop()


def console_state_run(ctx, name, document, end_viewer, want_exit):
    """Runs the program under console_state.exe, which records the console
    before and after; the two must be the same."""
    session = WineSession(ctx, name)
    try:
        report = start_under_console_state(ctx, session, document)
        run_keys(ctx, name, document, ["PgDn", "Down"], session=session)
        end_viewer(session)
        session.wait_for(lambda: None if "exit" in report_lines(report) else "no report yet",
                         "%s: console_state's report" % name)
        lines = report_lines(report)
        if lines.get("before") != lines.get("after"):
            raise Failure("%s: the console was not given back as it was:\nbefore: %s\nafter:  %s"
                          % (name, lines.get("before"), lines.get("after")))
        if int(lines["exit"], 16) != want_exit:
            raise Failure("%s: exit code %s, want %x" % (name, lines["exit"], want_exit))
    finally:
        session.stop()


def send_signal(session, line):
    """Hands console_state.exe one line to act on (see console_state.cpp),
    once it has taken the one before."""
    signal = os.path.join(session.dir, "signal")
    session.wait_for(lambda: "console_state has not taken the last signal"
                     if os.path.exists(signal) else None, "console_state ready for %r" % line)
    with open(signal + ".tmp", "w") as file:
        file.write(line + "\n")
    os.rename(signal + ".tmp", signal)


def raise_event(event):
    return lambda session: send_signal(session, event)


def start_under_console_state(ctx, session, document):
    """Runs the Windows program of `document` under console_state.exe in
    `session`; answers the path of its report."""
    program = ctx.build(document, os.path.join(session.dir, "viewer.exe"))
    report = os.path.join(session.dir, "report.txt")
    session.start_wine("wine %s %s %s %s" % (
        shlex.quote(ctx.console_state), shlex.quote(report), shlex.quote(program),
        shlex.quote(os.path.join(session.dir, "signal"))))
    return report


def report_lines(report):
    """console_state's report as {label: state}."""
    if not os.path.exists(report):
        return {}
    return dict(line.split(": ", 1) for line in open(report).read().strip().split("\n")
                if ": " in line)


def described(session, report, label):
    """The console's state of the moment, as console_state describes it."""
    send_signal(session, "describe " + label)
    session.wait_for(lambda: None if label in report_lines(report) else "not yet described",
                     "console_state's description %s" % label)
    return report_lines(report)[label]


def case_console_restored(ctx):
    """Quit, Ctrl+C, Ctrl+Break, closing the window and a crash each give
    the console back with its buffer size, window, colours, cursor and
    input mode as they were. The events come as Windows delivers them (see
    console_state.cpp); Ctrl+C also as typed in the terminal, which wine
    turns into the same event."""
    document = ctx.fixture("long.txt")
    console_state_run(ctx, "restore-esc", document, lambda s: s.send_key("Esc"), 0)
    console_state_run(ctx, "restore-ctrl-c", document, raise_event("ctrl-c"), STATUS_CONTROL_C_EXIT)
    console_state_run(ctx, "restore-ctrl-break", document, raise_event("ctrl-break"),
                      STATUS_CONTROL_C_EXIT)
    console_state_run(ctx, "restore-close", document, raise_event("close"), STATUS_CONTROL_C_EXIT)
    console_state_run(ctx, "restore-crash", document, raise_event("crash"), STATUS_ACCESS_VIOLATION)
    console_state_run(ctx, "restore-typed-ctrl-c", document, lambda s: s.tmux("send-keys", "C-c"),
                      STATUS_CONTROL_C_EXIT)


# Key events with a repeat count, as a keyboard queues a held key: virtual
# key, scan code, repeat count, and the keys replay types for them.
REPEATED_KEYS = [
    (0x28, 0x50, 3, ["Down", "Down", "Down"]),
    (0x22, 0x51, 2, ["PgDn", "PgDn"]),
    (0x26, 0x48, 1, ["Up"]),
    (0x27, 0x4D, 2, ["Right", "Right"]),
]


def case_key_repeat(ctx):
    """A key event with a repeat count of N is the key N times."""
    document = ctx.fixture("long.txt")
    session = WineSession(ctx, "key-repeat")
    try:
        start_under_console_state(ctx, session, document)
        run_keys(ctx, "key-repeat", document, [], session=session)
        done = []
        for virtual_key, scan_code, repeat, keys in REPEATED_KEYS:
            send_signal(session, "key %d %d %d" % (virtual_key, scan_code, repeat))
            done += keys
            screen, cursor = replay(ctx, document, done)
            session.expect(screen, cursor, "after a key event of %r repeated %d times"
                           % (keys[0], repeat))
    finally:
        session.stop()


# Turns of the wheel (the high word of dwButtonState, 120 a notch, forward
# positive) and the keys replay types for them: three lines a notch.
WHEEL_TURNS = [
    (-120, ["Down"] * 3),
    (-240, ["Down"] * 6),
    (120, ["Up"] * 3),
    (-60, []),
    (-60, ["Down"] * 3),
]
ENABLE_MOUSE_INPUT, ENABLE_QUICK_EDIT_MODE, ENABLE_EXTENDED_FLAGS = 0x10, 0x40, 0x80


def case_wheel(ctx):
    """While the viewer runs the console reports the mouse (quick edit
    off); a notch of the wheel scrolls as three Up or Down keys do; on the
    way out the console's input mode is as it was."""
    document = ctx.fixture("long.txt")
    session = WineSession(ctx, "wheel")
    try:
        report = start_under_console_state(ctx, session, document)
        run_keys(ctx, "wheel", document, ["PgDn"], session=session)
        mode = int(described(session, report, "viewing").rsplit(" ", 1)[1], 16)
        if mode & (ENABLE_MOUSE_INPUT | ENABLE_EXTENDED_FLAGS | ENABLE_QUICK_EDIT_MODE) != (
                ENABLE_MOUSE_INPUT | ENABLE_EXTENDED_FLAGS):
            raise Failure("input mode %x while viewing: want mouse input and extended flags, "
                          "no quick edit" % mode)
        done = ["PgDn"]
        for delta, keys in WHEEL_TURNS:
            send_signal(session, "wheel %d" % delta)
            done += keys
            screen, cursor = replay(ctx, document, done)
            session.expect(screen, cursor, "after the wheel turned by %d" % delta)
        session.send_key("Esc")
        session.wait_for(lambda: None if "exit" in report_lines(report) else "no report yet",
                         "console_state's report")
        lines = report_lines(report)
        if lines.get("before") != lines.get("after"):
            raise Failure("the console was not given back as it was:\nbefore: %s\nafter:  %s"
                          % (lines.get("before"), lines.get("after")))
    finally:
        session.stop()


def case_buffer_taken_back(ctx):
    """When another program resizes the console's screen buffer, the
    viewer makes it 80 x 25 again and draws the whole screen anew."""
    document = ctx.fixture("long.txt")
    session = WineSession(ctx, "buffer-taken-back")
    try:
        report = start_under_console_state(ctx, session, document)
        run_keys(ctx, "buffer-taken-back", document, ["PgDn"], session=session)
        for index, (width, height) in enumerate([(100, 40), (60, 20)]):
            send_signal(session, "resize %d %d" % (width, height))
            deadline = time.time() + DEADLINE
            while True:
                state = described(session, report, "resized-%d-%.3f" % (index, time.time()))
                if "buffer 80x25 " in state:
                    break
                if time.time() > deadline:
                    raise Failure("the buffer resized to %dx%d was not taken back: %s"
                                  % (width, height, state))
                time.sleep(0.2)
        # Whatever the resize did to the terminal, the next key's screen
        # is all there, cell for cell.
        session.model = WineTerminal()
        session.output_read = None
        session.send_key("Down")
        screen, cursor = replay(ctx, document, ["PgDn", "Down"])
        session.expect(screen, cursor, "after the buffer was taken back and Down")
    finally:
        session.stop()


def case_window_resized(ctx):
    """When the console's window is resized while the viewer runs (here by
    another program, as a user's resize with wrapping on does it), the
    viewer takes the window's new size: the buffer is made that size and
    the screen drawn afresh at it, as replay --size shows it."""
    global ROWS, COLUMNS
    COLUMNS, ROWS = 120, 40
    document = ctx.fixture("long.txt")
    session = WineSession(ctx, "window-resized")
    try:
        report = start_under_console_state(ctx, session, document)
        keys = ["N", "5", "0", "Enter"]
        run_keys(ctx, "window-resized", document, keys, session=session)
        send_signal(session, "window 100 30")
        deadline = time.time() + DEADLINE
        while True:
            state = described(session, report, "resized-%.3f" % time.time())
            if "buffer 100x30 " in state:
                break
            if time.time() > deadline:
                raise Failure("the viewer did not take the window's new size 100x30: %s" % state)
            time.sleep(0.2)
        COLUMNS, ROWS = 100, 30
        session.model = WineTerminal()
        session.output_read = None
        for key in ("Home", "PgDn", "Down"):
            session.send_key(key)
            keys.append(key)
            screen, cursor = replay(ctx, document, keys)
            session.expect(screen, cursor, "at 100 x 30 after keys %r" % keys)
    finally:
        session.stop()


def type_name(name):
    return ["T"] + list(name) + ["Enter"]


def case_write_out(ctx):
    """T writes the same bytes under wine as the Linux viewer writes: to a
    new file, and over a longer file that create empties."""
    document = ctx.fixture("windows/colours.txt")
    with tempfile.TemporaryDirectory() as linux:
        replay(ctx, document, type_name("out.txt"), folder=linux)
        want = open(os.path.join(linux, "out.txt"), "rb").read()
    if len(want) == 0:
        raise Failure("replay wrote an empty file")
    session = WineSession(ctx, "write-out")
    try:
        with open(os.path.join(session.dir, "longer.txt"), "wb") as longer:
            longer.write(b"x" * (len(want) + 1000))
        session.start_wine("wine %s" % shlex.quote(ctx.build(document, os.path.join(session.dir, "w.exe"))))
        run_keys(ctx, "write-out", document, type_name("out.txt") + type_name("longer.txt"),
                 session=session)
        for name in ("out.txt", "longer.txt"):
            got = open(os.path.join(session.dir, name), "rb").read()
            if got != want:
                raise Failure("%s under wine: %d bytes, differing from the Linux viewer's %d"
                              % (name, len(got), len(want)))
        expect_no_temporary_files(session.dir)
    finally:
        session.stop()


def expect_no_temporary_files(folder, listing=None):
    """The write-out's temporary files (~sdXXXX.tmp) are all gone."""
    names = listing if listing is not None else os.listdir(folder)
    left = [name for name in names if name.lower().startswith("~sd")]
    if left:
        raise Failure("temporary files left behind: %s" % left)


def private_mounts_unavailable():
    """None when a private mount namespace can be had here; else why not."""
    if os.geteuid() != 0:
        return "a private mount namespace needs root"
    probe = subprocess.run(["unshare", "--mount", "--propagation", "private", "sh", "-c",
                            "mount -t tmpfs selfdoc-probe /mnt && echo ok"],
                           capture_output=True, text=True, timeout=30)
    if probe.returncode != 0 or probe.stdout != "ok\n":
        return "cannot mount in a private mount namespace here (unshare --mount): " + probe.stderr
    return None


def write_out_on_a_small_disk(ctx, label, mount_options, fill, old, names):
    """T to each of `names` on a file system of its own (tmpfs with
    `mount_options`) in a private mount namespace, holding old.txt (`old`)
    and used up by the shell commands `fill` run in it: each write-out
    fails with "Disk full", and the disk holds the old file byte for byte
    and nothing new: no part of the text, no temporary file."""
    why = private_mounts_unavailable()
    if why:
        raise Skipped(why)
    document = ctx.fixture("long.txt")
    # The prefix's own server, which the namespace cannot reach, must be
    # gone: two servers at work on one prefix lose files.
    subprocess.run(["wineserver", "-w"], env=ctx.environment(), timeout=DEADLINE * 3)
    session = WineSession(ctx, label)
    try:
        program = ctx.build(document, os.path.join(session.dir, "viewer.exe"))
        os.mkdir(os.path.join(session.dir, "disk"))
        with open(os.path.join(session.dir, "old.txt"), "wb") as file:
            file.write(old)
        # The wineserver does the file work, so one of the namespace's own
        # serves it: its socket folder is private too.
        script = ("mkdir -p /tmp/.wine-$(id -u) && "
                  "mount -t tmpfs -o mode=700 selfdoc-wine /tmp/.wine-$(id -u) && "
                  "mount -t tmpfs -o %s selfdoc-full disk && cp old.txt disk/ && "
                  "cd disk && { %s; true; } && wine %s; "
                  "status=$?; ls -A > ../listing; cp old.txt ../old-after.txt; exit $status"
                  % (mount_options, fill, shlex.quote(program)))
        session.start_wine("unshare --mount --propagation private sh -c %s" % shlex.quote(script))
        keys = [key for name in names for key in type_name(name)]
        # The notice stays on the status line under the next prompt.
        full = lambda screen: with_notice(screen, "Write failed: Disk full")
        run_keys(ctx, label, document, keys, session=session,
                 screens={step: full for step in range(len(type_name(names[0])), len(keys) + 1)})
        session.send_key("Esc")
        if session.wait_file("status") != "0":
            raise Failure("exit status %s after Esc" % session.wait_file("status"))
        listing = open(os.path.join(session.dir, "listing")).read().split()
        kept = sorted(name for name in listing if not name.startswith("empty"))
        if kept != ["filler", "old.txt"] and kept != ["old.txt"]:
            raise Failure("the full disk holds %s, want old.txt and what filled it only" % listing)
        expect_no_temporary_files(None, listing)
        if open(os.path.join(session.dir, "old-after.txt"), "rb").read() != old:
            raise Failure("old.txt changed on the full disk")
    finally:
        session.stop()


def case_write_out_disk_full(ctx):
    """A full disk: 64 KiB, filled up before the write-out, for the old
    file and a new one."""
    write_out_on_a_small_disk(ctx, "disk-full", "size=64k",
                              "yes filler > filler 2>/dev/null", b"old text\n" * 555,
                              ["old.txt", "new.txt"])


def case_write_out_no_inodes(ctx):
    """A disk with room but no inode left, so that no temporary file can be
    made: the open that follows the failed create must not write the
    shorter text over the old file's start and keep its tail."""
    write_out_on_a_small_disk(ctx, "no-inodes", "size=256k,nr_inodes=16",
                              "i=0; while touch empty$i 2>/dev/null; do i=$((i+1)); done",
                              b"old text\n" * 2500, ["old.txt"])


def case_write_out_own_program(ctx):
    """The program never writes over its own file, under any name (another
    case, a second link to it); a device such as NUL is written in place,
    with no temporary file beside it."""
    document = ctx.fixture("long.txt")
    session = WineSession(ctx, "own-program")
    try:
        program = ctx.build(document, os.path.join(session.dir, "viewer.exe"))
        os.link(program, os.path.join(session.dir, "linked.exe"))
        before = open(program, "rb").read()
        session.start_wine("wine %s" % shlex.quote(program))
        notice = lambda screen: with_notice(screen, "Write failed: that is this program's own file")
        keys = []
        # Names of one length: the prompt offers the last name to type over.
        for name in ("viewer.exe", "VIEWER.EXE", "linked.exe"):
            keys += type_name(name)
        # The notice stays on the status line under the next prompt.
        screens = {step: notice for step in range(len(type_name("viewer.exe")), len(keys) + 1)}
        keys += ["Down", "T"] + ["Del"] * 10 + list("NUL")
        run_keys(ctx, "own-program", document, keys, session=session, screens=screens)
        # A write to a device (which may draw on the console) repaints it all.
        session.model.written = None
        session.send_key("Enter")
        screen, cursor = replay(ctx, document, keys + ["Enter"])
        session.expect(screen, cursor, "after the write-out to NUL")
        if open(program, "rb").read() != before:
            raise Failure("the program's own file changed")
        expect_no_temporary_files(session.dir)
        if any(name.lower().startswith("nul") for name in os.listdir(session.dir)):
            raise Failure("NUL was written as a file, not to the device: %s"
                          % os.listdir(session.dir))
    finally:
        session.stop()


def with_status_of(ctx, document, keys):
    """What the screen shows after a write-out that worked: the status
    line as it stood before the T of `keys`."""
    status = replay(ctx, document, keys[:keys.index("T")])[0][ROWS - 1]

    def change(screen):
        changed = [list(cells) for cells in screen]
        changed[ROWS - 1] = status
        return changed
    return change


def case_write_to_printer(ctx):
    """LPT1 reaches the Windows device LPT1 (here wine's, a file): the text
    arrives there byte for byte."""
    document = ctx.fixture("long.txt")
    printer = os.path.join(ctx.prefix, "lpt1-output")
    open(printer, "wb").close()
    with tempfile.TemporaryDirectory() as linux:
        replay(ctx, document, type_name("out.txt"), folder=linux)
        want = open(os.path.join(linux, "out.txt"), "rb").read()
    # The Linux viewer sends LPT1 to a print spooler, which replay may not
    # find: the status line is the one from before the write-out.
    keys = ["PgDn"] + type_name("lpt1")
    run_keys(ctx, "printer", document, keys, screens={len(keys): with_status_of(ctx, document, keys)})
    got = open(printer, "rb").read() if os.path.exists(printer) else b""
    if got != want:
        raise Failure("LPT1 got %d bytes, want the %d of the text" % (len(got), len(want)))


# Names that cannot be written, with the reason the status line gives.
WRITE_FAILURES = [
    ("LPT2", "There is no printer on LPT2"),
    ("no\\such\\folder\\out.txt", "Path not found"),
    ("folder", "Access denied"),
    ("bad|name", "Invalid file name"),
]


def case_write_failures(ctx):
    """A write-out that fails says why on the status line, in words."""
    document = ctx.fixture("long.txt")
    for index, (name, reason) in enumerate(WRITE_FAILURES):
        session = WineSession(ctx, "failure-%d" % index)
        try:
            os.mkdir(os.path.join(session.dir, "folder"))
            session.start_wine("wine %s" % shlex.quote(ctx.build(document, os.path.join(session.dir, "v.exe"))))
            keys = ["Down"] + type_name(name)
            notice = "Write failed: " + reason
            run_keys(ctx, "failure", document, keys, session=session,
                     screens={len(keys): lambda screen: with_notice(screen, notice)})
        finally:
            session.stop()


def case_plain_text(ctx):
    """Standard output a pipe or a file: the plain text, byte for byte
    what the Linux program prints."""
    for name in ("long.txt", "wide.txt", "windows/colours.txt", "check/cp437.txt"):
        document = ctx.fixture(name)
        options = ["--encoding", "cp437"] if name == "check/cp437.txt" else []
        linux = subprocess.run([ctx.selfdoc, "view", document] + options, capture_output=True,
                               stdin=subprocess.DEVNULL, timeout=DEADLINE)
        if linux.returncode != 0 or not linux.stdout:
            raise Failure("selfdoc view %s printed nothing (%d)" % (name, linux.returncode))
        with tempfile.TemporaryDirectory() as folder:
            program = os.path.join(folder, "viewer.exe")
            ctx.build_with(document, program, options)
            piped = subprocess.run(["wine", program], capture_output=True, stdin=subprocess.DEVNULL,
                                   env=ctx.environment(), timeout=DEADLINE * 3)
            if piped.returncode != 0 or piped.stdout != linux.stdout:
                raise Failure("%s through a pipe: status %d, %d bytes, want the Linux program's %d"
                              % (name, piped.returncode, len(piped.stdout), len(linux.stdout)))
            output = os.path.join(folder, "plain.txt")
            with open(output, "wb") as file:
                written = subprocess.run(["wine", program], stdout=file, stderr=subprocess.PIPE,
                                         stdin=subprocess.DEVNULL, env=ctx.environment(),
                                         timeout=DEADLINE * 3)
            got = open(output, "rb").read()
            if written.returncode != 0 or got != linux.stdout:
                raise Failure("%s into a file: status %d, %d bytes, want the Linux program's %d"
                              % (name, written.returncode, len(got), len(linux.stdout)))


def case_empty_stub(ctx):
    """The stub as it is built, with no document, says so and fails."""
    result = subprocess.run(["wine", ctx.stub], capture_output=True, text=True,
                            stdin=subprocess.DEVNULL, env=ctx.environment(), timeout=DEADLINE * 3)
    want = "selfdoc: this viewer holds no document; make one with selfdoc build\n"
    if result.returncode != 1 or want not in result.stderr:
        raise Failure("the empty stub: status %d, standard error %r" % (result.returncode, result.stderr))


def case_stub_contents(ctx):
    """The stub imports from KERNEL32 and msvcrt.dll alone, is a console
    program, has no constructors or thread-local data (no C runtime would
    run them) and holds one empty document slot."""
    objdump = ctx.objdump or shutil.which("x86_64-w64-mingw32-objdump")
    if not objdump:
        raise Failure("x86_64-w64-mingw32-objdump is missing (binutils-mingw-w64-x86-64)")
    headers = subprocess.run([objdump, "-p", "-h", ctx.stub], capture_output=True, text=True,
                             check=True, timeout=DEADLINE).stdout
    dlls = sorted(line.split("DLL Name:")[1].strip() for line in headers.split("\n")
                  if "DLL Name:" in line)
    if [dll.lower() for dll in dlls] != ["kernel32.dll", "msvcrt.dll"]:
        raise Failure("the stub imports from %s, want KERNEL32.dll and msvcrt.dll only" % dlls)
    if "Subsystem\t\t00000003" not in headers:
        raise Failure("the stub is not a console program (subsystem 3)")
    sections = [line.split()[1] for line in headers.split("\n")
                if line.strip()[:1].isdigit() and len(line.split()) > 1 and line.split()[1].startswith(".")]
    for unwanted in (".ctors", ".dtors", ".tls", ".CRT"):
        if unwanted in sections:
            raise Failure("the stub has a %s section, which nothing would run: %s" % (unwanted, sections))
    data = open(ctx.stub, "rb").read()
    if data.count(b"SELFDOC-SLOT-v1\n") != 1:
        raise Failure("the stub holds the slot marker %d times, want once"
                      % data.count(b"SELFDOC-SLOT-v1\n"))


# Rows of grapheme clusters, each with the cells it takes: a wide one two.
CLUSTER_ROWS = [
    [(2, "中"), (2, "文"), (1, " "), (2, "漢"), (2, "字")],
    [(2, "日"), (2, "本"), (2, "語"), (2, "の"), (2, "カ"), (2, "ナ")],
    [(1, c) for c in "Ελληνικά"],
    [(1, c) for c in "Русский"],
    [(1, c) for c in "Zażółć gęślą"],
    [(2, "😀"), (1, "a"), (2, "👩\u200d🔬"), (2, "🇵🇱"), (2, "✅"), (2, "❤\ufe0f"),
     (1, "e\u0301"), (1, "𝐀")],
    [(1, "x")] * 79 + [(2, "中")],  # a wide one at the last column shows a blank
]
CLUSTER_ATTRIBUTE = 0x1E


def console_cells_of(row):
    """The 80 console cells (unit, attributes) a row of clusters is
    written as: the first code point of each cluster, a wide one in two
    cells marked as its halves (a character beyond the BMP as its two
    surrogates), a narrow one beyond the BMP as U+FFFD."""
    cells = []
    for width, cluster in row:
        point = ord(cluster[0])
        if width == 2 and len(cells) == COLUMNS - 1:
            cells.append((0x20, CLUSTER_ATTRIBUTE))
        elif width == 2:
            units = [point, point] if point < 0x10000 else [
                0xD800 + ((point - 0x10000) >> 10), 0xDC00 + ((point - 0x10000) & 0x3FF)]
            cells += [(units[0], CLUSTER_ATTRIBUTE | 0x100), (units[1], CLUSTER_ATTRIBUTE | 0x200)]
        else:
            cells.append((point if point < 0x10000 else 0xFFFD, CLUSTER_ATTRIBUTE))
    return cells + [(0x20, 0x07)] * (COLUMNS - len(cells))


def case_clusters(ctx):
    """Grapheme clusters drawn through the Windows console (Chinese,
    Japanese, Greek, Russian, Polish, emoji) stand in the console's buffer
    as wine's conhost reads it back: UTF-16, wide ones in two cells."""
    session = WineSession(ctx, "clusters")
    try:
        clusters = os.path.join(session.dir, "clusters.txt")
        with open(clusters, "w", encoding="utf-8") as file:
            for row in CLUSTER_ROWS:
                file.write("\t".join("%d:%s" % cell for cell in row) + "\n")
        report = os.path.join(session.dir, "report.txt")
        session.start_wine("wine %s %s %s" % (shlex.quote(ctx.cluster_screen),
                                              shlex.quote(clusters), shlex.quote(report)))
        session.wait_for(lambda: None if os.path.exists(os.path.join(session.dir, "status"))
                         else "cluster_screen has not ended", "cluster_screen's report")
        lines = open(report).read().split("\n") if os.path.exists(report) else []
        for number, row in enumerate(CLUSTER_ROWS):
            want = " ".join("%04X/%04X" % cell for cell in console_cells_of(row))
            got = lines[number] if number < len(lines) else "(no line)"
            if got != want:
                raise Failure("row %d of the console buffer:\n got %s\nwant %s"
                              % (number, got, want))
    finally:
        session.stop()


CASES = {name: make_key_case(scripts) for name, scripts in KEY_SCRIPTS.items()}
CASES.update({
    "larger_console_120x40": make_key_case(LARGER_SCRIPTS, (120, 40)),
    "larger_console_200x60": make_key_case(LARGER_SCRIPTS, (200, 60)),
    "quit": case_quit,
    "console_restored": case_console_restored,
    "key_repeat": case_key_repeat,
    "buffer_taken_back": case_buffer_taken_back,
    "window_resized": case_window_resized,
    "wheel": case_wheel,
    "write_out": case_write_out,
    "write_out_disk_full": case_write_out_disk_full,
    "write_out_no_inodes": case_write_out_no_inodes,
    "write_out_own_program": case_write_out_own_program,
    "write_to_printer": case_write_to_printer,
    "write_failures": case_write_failures,
    "plain_text": case_plain_text,
    "empty_stub": case_empty_stub,
    "stub_contents": case_stub_contents,
    "clusters": case_clusters,
})


# ---- the shared wine prefix ----------------------------------------------------

def make_prefix(ctx):
    remove_prefix(ctx)
    result = subprocess.run(["wineboot", "--init"], capture_output=True, text=True,
                            stdin=subprocess.DEVNULL, env=ctx.environment(), timeout=110)
    if result.returncode != 0 or not os.path.isdir(os.path.join(ctx.prefix, "drive_c")):
        raise Failure("wineboot --init could not make %s (%d): %s"
                      % (ctx.prefix, result.returncode, result.stderr[-1000:]))
    subprocess.run(["wineserver", "-w"], env=ctx.environment(), timeout=60)
    # LPT1 of the prefix is a file the printer case reads; LPT2 stays absent.
    link = os.path.join(ctx.prefix, "dosdevices", "lpt1")
    if os.path.lexists(link):
        os.remove(link)
    open(os.path.join(ctx.prefix, "lpt1-output"), "wb").close()
    os.symlink(os.path.join(ctx.prefix, "lpt1-output"), link)


def remove_prefix(ctx):
    if os.path.isdir(ctx.prefix):
        subprocess.run(["wineserver", "-k"], env=ctx.environment(), capture_output=True, timeout=60)
        shutil.rmtree(ctx.prefix)


def main():
    parser = argparse.ArgumentParser()
    for option in ("--selfdoc", "--stub", "--console-state", "--fixtures", "--prefix"):
        parser.add_argument(option)
    parser.add_argument("--objdump")
    parser.add_argument("--list", action="store_true")
    parser.add_argument("--make-prefix", action="store_true")
    parser.add_argument("--remove-prefix", action="store_true")
    parser.add_argument("case", nargs="?")
    arguments = parser.parse_args()
    if arguments.list:
        print("\n".join(CASES))
        return 0
    ctx = Context(arguments)
    try:
        if arguments.make_prefix:
            make_prefix(ctx)
        elif arguments.remove_prefix:
            remove_prefix(ctx)
        elif arguments.case in CASES:
            CASES[arguments.case](ctx)
        else:
            print("unknown case %r; cases: %s" % (arguments.case, ", ".join(CASES)), file=sys.stderr)
            return 2
    except Failure as failure:
        print("FAIL %s: %s" % (arguments.case, failure), file=sys.stderr)
        return 1
    except Skipped as why:
        print("skipped %s: %s" % (arguments.case, why))
        return SKIPPED
    print("ok %s" % (arguments.case or "prefix"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
