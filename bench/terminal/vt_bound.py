"""The bytes an update needs at least: a model of an xterm-like terminal of
80 x 25 (UTF-8, back-colour erase, automatic margins off) that counts, for
the step from one screen to the next, the glyphs of the cells that change,
the shortest cursor moves between them and the shortest colour changes
(a blank shows only its background, so only that has to be right), with a
scroll of the text window (rows 1 to 23) or a shift of a row's cells
(CSI n P / CSI n @) wherever that comes out shorter, and erasing to the
end of a row (CSI K) where that does.

It is a greedy estimate of the shortest update, row by row, not a proven
minimum; the renderer is measured against it. A screen is a list of 25
rows of 80 (glyph, attribute) pairs, the glyph a str of one character.
"""

ROWS, COLUMNS = 25, 80
WINDOW_TOP, WINDOW_BOTTOM = 1, 23


def set_size(columns, rows):
    """The screen's size for the bounds that follow: the viewer's window is
    every row between the header and the status line."""
    global ROWS, COLUMNS, WINDOW_BOTTOM
    ROWS, COLUMNS, WINDOW_BOTTOM = rows, columns, rows - 2
ANSI = [0, 4, 2, 6, 1, 5, 3, 7]  # PC colour number -> ANSI colour number


def blank(cell):
    return cell[0] in (" ", "\0")


def look(cell):
    """What a cell shows: a blank only its background."""
    return (" ", cell[1] >> 4 & 7) if blank(cell) else cell


def csi(count):
    """The length of CSI n X, n left out when 1."""
    return 3 if count == 1 else 3 + len(str(count))


def full_sgr(attribute):
    foreground = attribute & 15
    return len("\x1b[0;%d;%d%sm" % ((90 if foreground & 8 else 30) + ANSI[foreground & 7],
                                    40 + ANSI[attribute >> 4 & 7], ";5" if attribute & 0x80 else ""))


def colour_change(current, cell):
    """(bytes, new current attribute) to write `cell` in its colours."""
    attribute = cell[1]
    if current is None:
        return full_sgr(attribute), attribute
    if blank(cell):
        if current >> 4 & 7 == attribute >> 4 & 7:
            return 0, current
        return 5, (current & 0x8F) | (attribute & 0x70)  # CSI 4n m
    if current == attribute:
        return 0, current
    codes = []
    if current & 15 != attribute & 15:
        codes.append(str((90 if attribute & 8 else 30) + ANSI[attribute & 7]))
    if current >> 4 & 7 != attribute >> 4 & 7:
        codes.append(str(40 + ANSI[attribute >> 4 & 7]))
    if current & 0x80 != attribute & 0x80:
        codes.append("5" if attribute & 0x80 else "25")
    return min(full_sgr(attribute), 3 + len(";".join(codes))), attribute


def move(cursor, row, column):
    """The shortest cursor move from `cursor` ((row, column), either None
    when unknown) to row, column."""
    best = len("\x1b[%dH" % (row + 1)) if column == 0 else len("\x1b[%d;%dH" % (row + 1, column + 1))
    from_row, from_column = cursor
    if from_row is None:
        return best
    if from_row == row:
        vertical = 0
    elif row > from_row:
        vertical = min(row - from_row, csi(row - from_row))  # line feeds or CSI n B
    else:
        vertical = csi(from_row - row)
    horizontal = [1 + (csi(column) if column else 0)]  # CR, CSI n C
    if from_column is not None:
        if column == from_column:
            horizontal.append(0)
        elif column > from_column:
            horizontal.append(csi(column - from_column))
        else:
            horizontal.append(1 if from_column - column == 1 else csi(from_column - column))
    return min(best, vertical + min(horizontal))


class State:
    def __init__(self, cursor=(None, None), attribute=None):
        self.cursor = cursor
        self.attribute = attribute

    def copy(self):
        return State(self.cursor, self.attribute)


def draw_row(row, target, shown, state):
    """Bytes to bring `shown` (looks, None for unknown) to `target` cells
    on `row` in place; `state` moves on."""
    changed = [look(target[c]) != shown[c] for c in range(COLUMNS)]
    if not any(changed):
        return 0
    best = None
    # Without and with erasing a trailing run of blanks of one background.
    tail = COLUMNS
    while tail > 0 and blank(target[COLUMNS - 1]) and look(target[tail - 1]) == look(target[COLUMNS - 1]):
        tail -= 1
    for erase_from in sorted({COLUMNS, tail}):
        trial = state.copy()
        total = 0
        for column in range(erase_from):
            if not changed[column]:
                continue
            to_here = move(trial.cursor, row, column)
            # Writing over unchanged cells in between when they need no
            # colour change.
            cursor_row, cursor_column = trial.cursor
            if cursor_row == row and cursor_column is not None and cursor_column < column:
                over = 0
                for between in range(cursor_column, column):
                    cost, attribute = colour_change(trial.attribute, target[between])
                    if cost:
                        over = None
                        break
                    over += len(target[between][0].encode())
                if over is not None:
                    to_here = min(to_here, over)
            cost, trial.attribute = colour_change(trial.attribute, target[column])
            total += to_here + cost + len(target[column][0].encode())
            trial.cursor = (row, min(column + 1, COLUMNS - 1))
        if erase_from < COLUMNS and any(changed[erase_from:]):
            total += move(trial.cursor, row, erase_from)
            cost, trial.attribute = colour_change(trial.attribute, target[erase_from])
            total += cost + 3
            trial.cursor = (row, erase_from)
        if best is None or total < best[0]:
            best = (total, trial)
    state.cursor, state.attribute = best[1].cursor, best[1].attribute
    return best[0]


def shifted(shown, at, distance, fill):
    """A row's looks after deleting (distance > 0) or inserting characters
    at `at`, the cells brought in erased to background `fill`."""
    new = list(shown)
    count = abs(distance)
    blank = (" ", fill) if fill is not None else None
    if distance > 0:
        new[at:COLUMNS - count] = shown[at + count:]
        new[COLUMNS - count:] = [blank] * count
    else:
        new[at + count:] = shown[at:COLUMNS - count]
        new[at:at + count] = [blank] * count
    return new


def update_row(row, target, shown, state):
    """The cheaper of drawing in place and a shift followed by drawing."""
    looks = [look(cell) for cell in target]
    at = next((c for c in range(COLUMNS) if looks[c] != shown[c]), COLUMNS)
    if at == COLUMNS:
        return 0
    plain_state = state.copy()
    best = (draw_row(row, target, shown, plain_state), plain_state)
    scores = []
    for distance in range(1, COLUMNS - at):
        for signed in (distance, -distance):
            after = shifted(shown, at, signed, None)
            scores.append((sum(1 for c in range(at, COLUMNS) if after[c] == looks[c]), signed))
    scores.sort(reverse=True)
    for _, distance in scores[:3]:
        trial = state.copy()
        total = move(trial.cursor, row, at)
        first_new = COLUMNS - distance if distance > 0 else at
        cost, trial.attribute = colour_change(trial.attribute, (" ", target[first_new][1]))
        total += cost + csi(abs(distance))
        trial.cursor = (row, at)
        after = shifted(shown, at, distance, trial.attribute >> 4 & 7)
        total += draw_row(row, target, after, trial)
        if total < best[0]:
            best = (total, trial)
    state.cursor, state.attribute = best[1].cursor, best[1].attribute
    return best[0]


def update(before, after, cursor, state):
    """Bytes to bring the terminal from `before` (None: cleared) to `after`
    with the cursor at `cursor`; `state` (cursor, colours) moves on."""
    if before is None:
        shown = [[None] * COLUMNS for _ in range(ROWS)]
        total = len("\x1b[0m\x1b[H\x1b[J")
        state.cursor, state.attribute = (0, 0), None
    else:
        shown = [[look(cell) for cell in row] for row in before]
        total = 0
    options = [(0, shown, state.copy())]
    scrolls = []  # the scroll that leaves the most rows right, as (rows right, lines)
    if before is not None:
        for lines in range(1, WINDOW_BOTTOM - WINDOW_TOP + 1):
            for signed in (lines, -lines):
                moved = [list(row) for row in shown]
                for row in range(WINDOW_TOP, WINDOW_BOTTOM + 1):
                    source = row + signed
                    moved[row] = list(shown[source]) if WINDOW_TOP <= source <= WINDOW_BOTTOM else None
                same = sum(1 for row in range(WINDOW_TOP, WINDOW_BOTTOM + 1)
                           if moved[row] == [look(cell) for cell in after[row]])
                scrolls.append((same, -lines if signed < 0 else lines, moved))
        scrolls.sort(key=lambda s: (-s[0], abs(s[1])))
        for same, signed, moved in scrolls[:1]:
            if same:
                lines = abs(signed)
                trial = state.copy()
                fill_row = WINDOW_BOTTOM if signed > 0 else WINDOW_TOP
                cost, trial.attribute = colour_change(trial.attribute, (" ", after[fill_row][0][1]))
                cost += len("\x1b[%d;%dr" % (WINDOW_TOP + 1, WINDOW_BOTTOM + 1))
                cost += len("\x1b[%dH" % (fill_row + 1)) + lines * (1 if signed > 0 else 2) + len("\x1b[r")
                fill = trial.attribute >> 4 & 7
                for row in range(WINDOW_TOP, WINDOW_BOTTOM + 1):
                    if moved[row] is None:
                        moved[row] = [(" ", fill)] * COLUMNS
                trial.cursor = (None, None)
                options.append((cost, moved, trial))
    best = None
    for cost, rows, trial in options:
        for row in range(ROWS):
            cost += update_row(row, after[row], rows[row], trial)
        cost += move(trial.cursor, *cursor)
        trial.cursor = cursor
        if best is None or cost < best[0]:
            best = (cost, trial)
    state.cursor, state.attribute = best[1].cursor, best[1].attribute
    return total + best[0]
