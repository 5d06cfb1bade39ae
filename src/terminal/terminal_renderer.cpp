#include "terminal/terminal_renderer.h"

#include "console/sgr.h"
#include "text/utf8_decode.h"

namespace selfdoc {
namespace {

// Erasing to the end of the line (CSI K) pays off from this many changed
// cells on.
constexpr int ERASE_MIN_CELLS = 4;
// A terminal scroll costs about this much besides the lines it moves.
constexpr int SCROLL_COST = 24;
// A row's cells are shifted only when that leaves at least this many more
// of them right than drawing in place does.
constexpr int SHIFT_MIN_GAIN = 4;
// Set in the key of a blank cell only: other keys are a glyph byte and an
// attribute, 16 bits, or a cluster's.
constexpr uint32_t BLANK_KEY = 0x10000u;
// Set in the key of a cluster, and of a wide cluster's continuation: the
// attribute and a hash of the cluster's text and width.
constexpr uint32_t CLUSTER_KEY = 0x20000u;
// A cluster's code points beyond the first may each make a terminal that
// counts them one by one take up to this many more cells.
constexpr int WIDEST_CODE_POINT = 2;

// Stand-ins for 0x00-0x1F, then for 0x7F-0xFF.
constexpr char CONTROL_STAND_INS[] = " @@v***.#o#mfdd*><|!PS_|^v><L-^v";
constexpr char HIGH_STAND_INS[] =
    "^"
    "CueaaaaceeeiiiAA"
    "EaAooouuyOUcLYPf"
    "aiounNao?--%%!<>"
    "###|++++++|+++++"
    "++++-++++++++=++"
    "+++++++++++#####"
    "aBGpSsutFTOd8fen"
    "=+><()/~o..vn2# ";
static_assert(sizeof CONTROL_STAND_INS == 33 && sizeof HIGH_STAND_INS == 130);

uint8_t background(int attribute) { return static_cast<uint8_t>((attribute >> 4) & 7); }

// A candidate for a short sequence: a cursor move, a colour change.
using Sequence = FixedBytes<64>;
// One row drawn one way, to compare with the other: room for the widest
// row's cells each with a cursor move, a colour change and a glyph of
// three bytes.
using RowBytes = FixedBytes<MAX_SCREEN_COLUMNS * 24>;

void appendNumber(ByteSink& out, int value) { out.appendNumber(static_cast<uint32_t>(value)); }

// CSI n X, with n left out when it is 1.
void appendCsi(ByteSink& out, int count, char final) {
    out.append("\x1b[");
    if (count != 1) appendNumber(out, count);
    out.append(final);
}

// Appends the shortest SGR sequence that changes the colours from `from`
// (-1: unknown) to `to`.
void appendAttributeChange(int from, uint8_t to, ByteSink& out) {
    Sequence full;
    appendSgr(to, full);
    if (from < 0) return out.append(full.data(), full.size());
    Sequence change;
    change.append("\x1b[");
    bool first = true;
    const auto add = [&](int code) {
        if (!first) change.append(';');
        first = false;
        appendNumber(change, code);
    };
    const int fromForeground = from & 0x0F;
    const int toForeground = to & 0x0F;
    if (fromForeground != toForeground)
        add((toForeground & 8 ? 90 : 30) + ansiColour(static_cast<uint8_t>(toForeground)));
    if (background(from) != background(to)) add(40 + ansiColour(background(to)));
    if ((from & 0x80) != (to & 0x80)) add(to & 0x80 ? 5 : 25);
    change.append('m');
    const Sequence& shorter = change.size() < full.size() ? change : full;
    out.append(shorter.data(), shorter.size());
}

}  // namespace

char asciiStandIn(uint8_t byte) {
    if (byte < 0x20) return CONTROL_STAND_INS[byte];
    if (byte < 0x7F) return static_cast<char>(byte);
    return HIGH_STAND_INS[byte - 0x7F];
}

TerminalRenderer::TerminalRenderer(RendererOptions options) : options_(options) { invalidate(); }

void TerminalRenderer::setShownRows(uint8_t rows) {
    shownRows_ = rows < 1 ? 1 : rows;
    invalidate();
}

void TerminalRenderer::takeSize(const ScreenBuffer& screen) {
    if (screen.rows() == rows_ && screen.columns() == columns_) return;
    rows_ = screen.rows();
    columns_ = screen.columns();
    invalidate();
}

void TerminalRenderer::setWiderTerminal(bool wider) {
    options_.widerTerminal = wider;
    invalidate();
}

void TerminalRenderer::invalidate() {
    clearNeeded_ = true;
    for (auto& row : known_)
        for (Known& cell : row) cell = Known{' ', UNKNOWN_CELL};
    attribute_ = -1;
    cursorRow_ = -1;
    cursorColumn_ = -1;
}

TerminalRenderer::Known TerminalRenderer::knownOf(const Cell& cell) {
    Known known{cell.character, cell.attribute, cell.length, cell.width};
    for (int i = 0; i < CELL_TEXT_ROOM; ++i) known.text[i] = cell.text[i];
    return known;
}

Cell TerminalRenderer::cellOf(const Known& known) {
    Cell cell{known.character, static_cast<uint8_t>(known.attribute), known.length, known.width};
    for (int i = 0; i < CELL_TEXT_ROOM; ++i) cell.text[i] = known.text[i];
    return cell;
}

bool TerminalRenderer::blank(const Cell& cell) const {
    if (!options_.utf8) return cell.continuation() || asciiStandIn(cell.character) == ' ';
    return !cell.cluster() && !cell.continuation() &&
           (cell.character == 0 || cell.character == ' ');
}

int TerminalRenderer::columns(const Cell& cell) const {
    if (!options_.utf8) return 1;
    return cell.continuation() ? 0 : cell.wide() ? 2 : 1;
}

// Terminals agree on the width of a code page 437 glyph and of a single
// code point below U+1100 (the alphabets: Latin, Greek, Cyrillic, Hebrew,
// Arabic and the like, as this program counts East Asian Ambiguous ones
// narrow). They disagree, by the Unicode version their tables follow and
// by whether they count code points or clusters, on everything else a
// cluster can be: a wide character, an emoji (with or without U+FE0F), a
// ZWJ sequence, a flag, a base with combining marks. After those the
// cursor is not counted on.
bool TerminalRenderer::trusted(const Cell& cell) const {
    if (!options_.utf8 || !cell.cluster()) return true;
    if (cell.wide()) return false;
    const Utf8Character first = decodeUtf8Character(cell.text, cell.length);
    return first.length == cell.length && first.cp < 0x1100;
}

void TerminalRenderer::appendGlyph(const Cell& cell, ByteSink& out) const {
    if (!options_.utf8) return out.append(cell.continuation() ? ' ' : asciiStandIn(cell.character));
    const CellText text = cellText(cell);
    out.append(text.bytes, text.length);
}

// A blank shows only its background; every other cell its glyph and both
// colours; a continuation matches one in the same colours (its cluster, in
// the cell before, is compared there).
bool TerminalRenderer::matches(const Known& known, const Cell& cell) const {
    if (known.attribute == UNKNOWN_CELL) return false;
    // Code page 437 bytes on both sides, most cells: compared as bytes.
    if (known.length == 0 && known.width == 1 && cell.length == 0 && cell.width == 1) {
        const uint8_t shownGlyph =
            options_.utf8 ? known.character : static_cast<uint8_t>(asciiStandIn(known.character));
        const uint8_t wantedGlyph =
            options_.utf8 ? cell.character : static_cast<uint8_t>(asciiStandIn(cell.character));
        const auto blankGlyph = [&](uint8_t glyph) {
            return glyph == ' ' || (options_.utf8 && glyph == 0);
        };
        if (blankGlyph(wantedGlyph))
            return blankGlyph(shownGlyph) &&
                   background(known.attribute) == background(cell.attribute);
        return known.attribute == cell.attribute && shownGlyph == wantedGlyph;
    }
    const Cell shown = cellOf(known);
    if (blank(cell))
        return blank(shown) && background(known.attribute) == background(cell.attribute);
    if (known.attribute != cell.attribute || blank(shown)) return false;
    if (!options_.utf8) return asciiStandIn(shown.character) == asciiStandIn(cell.character);
    if (shown.continuation() || cell.continuation())
        return shown.continuation() && cell.continuation();
    if (shown.wide() != cell.wide()) return false;
    const CellText a = cellText(shown);
    const CellText b = cellText(cell);
    if (a.length != b.length) return false;
    for (int i = 0; i < a.length; ++i)
        if (a.bytes[i] != b.bytes[i]) return false;
    return true;
}

// One number per look of a cell: equal numbers, cells that match (but for
// clusters whose hashes meet, which only makes a scroll or a shift look
// better than it is: cells are drawn by `matches`).
uint32_t TerminalRenderer::cellKey(const Cell& cell) const {
    if (blank(cell)) return BLANK_KEY | background(cell.attribute);
    if (options_.utf8 && (cell.cluster() || cell.continuation())) {
        uint32_t hash = 2166136261u ^ cell.width;
        for (int i = 0; i < cell.length; ++i)
            hash = (hash ^ static_cast<uint8_t>(cell.text[i])) * 16777619u;
        return (hash & ~0x3FFFFu) | (hash >> 24 & 0xFF00u) | CLUSTER_KEY | cell.attribute;
    }
    const uint8_t glyphByte =
        options_.utf8 ? cell.character : static_cast<uint8_t>(asciiStandIn(cell.character));
    return static_cast<uint32_t>(glyphByte) << 8 | cell.attribute;
}

uint32_t TerminalRenderer::shownKey(const Known& known) const {
    if (known.attribute == UNKNOWN_CELL) return 0xFFFFFFFFu;
    if (known.length == 0 && known.width == 1) {  // a byte: no cell to make
        const uint8_t glyph =
            options_.utf8 ? known.character : static_cast<uint8_t>(asciiStandIn(known.character));
        if (glyph == ' ' || (options_.utf8 && glyph == 0))
            return BLANK_KEY | background(known.attribute);
        return static_cast<uint32_t>(glyph) << 8 | (known.attribute & 0xFFu);
    }
    return cellKey(cellOf(known));
}

void TerminalRenderer::setAttribute(uint8_t attribute, ByteSink& out) {
    if (attribute_ == attribute) return;
    appendAttributeChange(attribute_, attribute, out);
    attribute_ = attribute;
}

// Writes the cell at the cursor, which stands at `column`: a wide cluster
// with its continuation.
void TerminalRenderer::writeCell(const ScreenBuffer& screen, int screenRow, int column,
                                 ByteSink& out) {
    const Cell& cell = screen.cell(static_cast<uint8_t>(screenRow), static_cast<uint8_t>(column));
    if (!blank(cell) || attribute_ < 0 || background(attribute_) != background(cell.attribute))
        setAttribute(cell.attribute, out);
    const int width = columns(cell);
    Known* row = known_[screenRow];
    const int last = column + width - 1;
    // A wide glyph the terminal shows partly under this one is erased
    // there by the terminal, in colours not counted on.
    if (options_.utf8) {
        if (row[column].width == 0 && column > 0) row[column - 1].attribute = UNKNOWN_CELL;
        if (row[last].width == 2 && last < lastColumn()) row[last + 1].attribute = UNKNOWN_CELL;
    }
    const bool counted = trusted(cell);
    // Where a terminal takes a wide cluster for one cell, the second
    // shows a blank rather than what it held (ECH leaves the cursor).
    if (!counted && width == 2) out.append("\x1b[2X");
    appendGlyph(cell, out);
    row[column] = knownOf(cell);
    if (width == 2)
        row[column + 1] =
            knownOf(screen.cell(static_cast<uint8_t>(screenRow), static_cast<uint8_t>(column + 1)));
    if (!counted) {
        // A terminal that counts the cluster's code points one by one
        // may have written over the cells after it: they are drawn again.
        int codePoints = 0;
        for (int i = 0; i < cell.length; ++i)
            codePoints += (static_cast<uint8_t>(cell.text[i]) & 0xC0) != 0x80;
        const int reach = column + WIDEST_CODE_POINT * codePoints;
        for (int c = column + width; c < reach && c < columns_; ++c)
            row[c].attribute = UNKNOWN_CELL;
        cursorColumn_ = -1;
        return;
    }
    // At the last column the cursor stays (margins off) or, on a wider
    // terminal, moves on: either way its column is not counted on.
    cursorColumn_ = column + width <= lastColumn() ? column + width : -1;
}

void TerminalRenderer::moveTo(const ScreenBuffer& screen, int screenRow, int row, int column,
                              ByteSink& out) {
    if (cursorRow_ == row && cursorColumn_ == column) return;
    // Candidates: an absolute address, and relative moves from a known row.
    Sequence best;
    best.append("\x1b[");
    appendNumber(best, row + 1);
    if (column > 0) {
        best.append(';');
        appendNumber(best, column + 1);
    }
    best.append('H');
    const auto consider = [&best](const Sequence& candidate) {
        if (!candidate.overflowed() && candidate.size() < best.size()) best = candidate;
    };
    const auto horizontal = [&](int from, const Sequence& prefix) {
        if (from == column) return consider(prefix);
        Sequence move = prefix;
        if (column == 0) {
            move.append('\r');
            return consider(move);
        }
        if (from >= 0 && column > from) {
            appendCsi(move, column - from, 'C');
            consider(move);
        }
        if (from > 0 && column < from) {
            move = prefix;
            if (from - column == 1)
                move.append('\b');
            else
                appendCsi(move, from - column, 'D');
            consider(move);
        }
        move = prefix;
        move.append('\r');
        appendCsi(move, column, 'C');
        consider(move);
    };
    if (cursorRow_ == row) {
        horizontal(cursorColumn_, Sequence{});
        // Writing over the cells in between, when they show already what
        // the screen holds and need no colour change.
        if (cursorColumn_ >= 0 && cursorColumn_ < column && column - cursorColumn_ < 16) {
            Sequence over;
            bool usable = attribute_ >= 0;
            for (int c = cursorColumn_; c < column && usable; ++c) {
                const Cell& cell =
                    screen.cell(static_cast<uint8_t>(screenRow), static_cast<uint8_t>(c));
                // Clusters are passed by a move: one glyph, one cell.
                usable = !cell.cluster() && !cell.continuation() &&
                         matches(known_[screenRow][c], cell) &&
                         (blank(cell) ? background(attribute_) == background(cell.attribute)
                                      : attribute_ == cell.attribute);
                appendGlyph(cell, over);
            }
            if (usable) consider(over);
        }
    } else if (cursorRow_ >= 0) {
        Sequence vertical;
        const int rows = row - cursorRow_;
        if (rows > 0 && rows <= 4) {
            for (int i = 0; i < rows; ++i) vertical.append('\n');
        } else {
            appendCsi(vertical, rows > 0 ? rows : -rows, rows > 0 ? 'B' : 'A');
        }
        horizontal(cursorColumn_, vertical);
    }
    out.append(best.data(), best.size());
    cursorRow_ = row;
    cursorColumn_ = column;
}

uint8_t TerminalRenderer::scrollFill(const ScreenBuffer& screen, int shift) const {
    const int row = shift > 0 ? scrollBottom() : options_.scrollTop;
    return screen.cell(static_cast<uint8_t>(row), static_cast<uint8_t>(lastColumn())).attribute;
}

int TerminalRenderer::worthwhileScroll(const ScreenBuffer& screen) const {
    const int regionTop = options_.scrollTop;
    const int regionBottom = scrollBottom();
    // Rows that moved whole are found by comparing row keys; only the best
    // shift is then counted cell by cell.
    uint64_t target[MAX_SCREEN_ROWS];
    uint64_t shown[MAX_SCREEN_ROWS];
    for (int row = regionTop; row <= regionBottom; ++row) {
        uint64_t targetKey = 14695981039346656037ull;
        uint64_t shownRowKey = 14695981039346656037ull;
        for (int column = 0; column < columns_; ++column) {
            const uint32_t cell =
                cellKey(screen.cell(static_cast<uint8_t>(row), static_cast<uint8_t>(column)));
            const uint32_t known = shownKey(known_[row][column]);
            targetKeys_[row][column] = cell;
            shownKeys_[row][column] = known;
            targetKey = (targetKey ^ cell) * 1099511628211ull;
            shownRowKey = (shownRowKey ^ known) * 1099511628211ull;
        }
        target[row] = targetKey;
        shown[row] = shownRowKey;
    }
    const auto equalRows = [&](int shift) {
        int equal = 0;
        for (int row = regionTop; row <= regionBottom; ++row) {
            const int from = row + shift;
            if (from >= regionTop && from <= regionBottom && target[row] == shown[from]) ++equal;
        }
        return equal;
    };
    // Cells left to write after a shift; rows whose keys agree need none.
    // Cells are compared by their keys (clusters whose hashes meet only
    // make a scroll look better than it is).
    const auto cost = [&](int shift) {
        const uint32_t fill = erasesInColour() ? BLANK_KEY | background(scrollFill(screen, shift))
                                               : 0xFFFFFFFFu;  // matches no cell
        int cells = 0;
        for (int row = regionTop; row <= regionBottom; ++row) {
            const int from = row + shift;
            const bool inside = from >= regionTop && from <= regionBottom;
            if (inside && target[row] == shown[from]) continue;
            const uint32_t* wanted = targetKeys_[row];
            if (inside) {
                const uint32_t* known = shownKeys_[from];
                for (int column = 0; column < columns_; ++column)
                    cells += wanted[column] != known[column];
            } else {
                for (int column = 0; column < columns_; ++column) cells += wanted[column] != fill;
            }
        }
        return cells;
    };
    int bestShift = 0;
    int bestEqual = equalRows(0);
    for (int distance = 1; distance <= regionBottom - regionTop; ++distance) {
        const int shifts[2] = {distance, -distance};
        for (const int shift : shifts) {
            const int equal = equalRows(shift);
            if (equal > bestEqual) {
                bestEqual = equal;
                bestShift = shift;
            }
        }
    }
    if (bestShift == 0) return 0;
    const int unshifted = cost(0);
    const int shifted =
        cost(bestShift) + SCROLL_COST + (bestShift > 0 ? bestShift : -bestShift) * 2;
    return shifted < unshifted ? bestShift : 0;
}

void TerminalRenderer::scrollRegion(int shift, uint8_t fill, ByteSink& out) {
    const int regionTop = options_.scrollTop;
    const int regionBottom = scrollBottom();
    const int top = terminalRow(regionTop);
    const int bottom = terminalRow(regionBottom);
    // Erased rows take the current background on a terminal with
    // back-colour erase: only the background needs to be right.
    if (options_.widerTerminal) {
        // The rows brought in are erased in the default colours, out to
        // the terminal's right edge.
        out.append("\x1b[0m");
        attribute_ = -1;
    } else if (options_.backColourErase) {
        if (attribute_ < 0 || background(attribute_) != background(fill)) setAttribute(fill, out);
        fill = static_cast<uint8_t>(attribute_);
    }
    out.append("\x1b[");
    appendNumber(out, top + 1);
    out.append(';');
    appendNumber(out, bottom + 1);
    out.append('r');  // the scroll region
    // Where the cursor stands after a change of the scroll region differs
    // between terminals: it is placed explicitly, here and after the reset.
    out.append("\x1b[");
    appendNumber(out, (shift > 0 ? bottom : top) + 1);
    out.append('H');
    // A line feed at the region's bottom moves it up, a reverse index at
    // its top moves it down; every terminal has both.
    for (int i = 0; i < (shift > 0 ? shift : -shift); ++i) out.append(shift > 0 ? "\n" : "\x1bM");
    out.append("\x1b[r");
    cursorRow_ = -1;  // the next move is an absolute one
    cursorColumn_ = -1;

    // Moved in place, each row read before it is written over: from the
    // top when the rows go up, from the bottom when they go down.
    const Known blankRow{' ', erasesInColour() ? static_cast<uint16_t>(fill) : UNKNOWN_CELL};
    const int step = shift > 0 ? 1 : -1;
    for (int row = shift > 0 ? regionTop : regionBottom; row >= regionTop && row <= regionBottom;
         row += step) {
        const int from = row + shift;
        const bool inside = from >= regionTop && from <= regionBottom;
        for (int column = 0; column < columns_; ++column)
            known_[row][column] = inside ? known_[from][column] : blankRow;
    }
}

void TerminalRenderer::scrollWindow(const ScreenBuffer& screen, ByteSink& out) {
    if (options_.scrollTop >= scrollBottom() || terminalRow(options_.scrollTop) < 0) return;
    const int shift = worthwhileScroll(screen);
    if (shift != 0) scrollRegion(shift, scrollFill(screen, shift), out);
}

TerminalRenderer::RowState TerminalRenderer::saveRow(int row) const {
    RowState state;
    for (int column = 0; column < columns_; ++column) state.cells[column] = known_[row][column];
    state.attribute = attribute_;
    state.cursorRow = cursorRow_;
    state.cursorColumn = cursorColumn_;
    return state;
}

void TerminalRenderer::restoreRow(int row, const RowState& state) {
    for (int column = 0; column < columns_; ++column) known_[row][column] = state.cells[column];
    attribute_ = state.attribute;
    cursorRow_ = state.cursorRow;
    cursorColumn_ = state.cursorColumn;
}

namespace {

// How many of `count` cell keys from `first` on are blanks of the first
// one's background.
int blanksLike(const uint32_t* keys, int first, int count) {
    int blanks = 0;
    if (keys[first] & BLANK_KEY)
        for (int column = first; column < first + count; ++column)
            blanks += keys[column] == keys[first];
    return blanks;
}

}  // namespace

int TerminalRenderer::shiftCandidates(const uint32_t* target, const uint32_t* shown, int at,
                                      int (&candidates)[SHIFT_CANDIDATES]) const {
    // The terminal's pairs from `at` on, by a hash of their keys: a table
    // of chains through `next`.
    constexpr int BUCKETS = 512;
    static_assert(BUCKETS >= 2 * MAX_SCREEN_COLUMNS);
    int16_t head[BUCKETS];
    int16_t next[MAX_SCREEN_COLUMNS];
    for (int16_t& bucket : head) bucket = -1;
    const auto bucketOf = [](uint32_t a, uint32_t b) {
        return static_cast<int>(((a * 2654435761u) ^ (b * 40503u)) >> 7) & (BUCKETS - 1);
    };
    for (int column = columns_ - 2; column >= at; --column) {
        const int bucket = bucketOf(shown[column], shown[column + 1]);
        next[column] = head[bucket];
        head[bucket] = static_cast<int16_t>(column);
    }
    // Each pair of the screen votes for the shifts that bring a pair of the
    // terminal's equal to it into its place. Pairs of blanks say nothing,
    // and a pair found more often than MAX_PAIR_PLACES times is common
    // text that says too little for its cost.
    uint16_t votes[2 * MAX_SCREEN_COLUMNS] = {};
    for (int column = at; column + 1 < columns_; ++column) {
        const uint32_t a = target[column];
        const uint32_t b = target[column + 1];
        if ((a & BLANK_KEY) && a == b) continue;
        int places = 0;
        int shifts[MAX_PAIR_PLACES];
        bool common = false;
        for (int p = head[bucketOf(a, b)]; p >= 0; p = next[p]) {
            if (shown[p] != a || shown[p + 1] != b) continue;
            if (places == MAX_PAIR_PLACES) {
                common = true;
                break;
            }
            shifts[places++] = p - column;
        }
        if (common) continue;
        for (int i = 0; i < places; ++i)
            if (shifts[i] != 0) ++votes[shifts[i] + MAX_SCREEN_COLUMNS];
    }
    // The shifts with the most votes, the shorter first where equal.
    int found = 0;
    for (int distance = 1; distance < columns_ - at; ++distance) {
        const int both[2] = {distance, -distance};
        for (const int shift : both) {
            const uint16_t count = votes[shift + MAX_SCREEN_COLUMNS];
            if (count == 0) continue;
            int place = found < SHIFT_CANDIDATES ? found++ : SHIFT_CANDIDATES;
            while (place > 0 && votes[candidates[place - 1] + MAX_SCREEN_COLUMNS] < count) {
                if (place < SHIFT_CANDIDATES) candidates[place] = candidates[place - 1];
                --place;
            }
            if (place < SHIFT_CANDIDATES) candidates[place] = shift;
        }
    }
    return found;
}

int TerminalRenderer::bestShift(const ScreenBuffer& screen, int row, int at) const {
    uint32_t target[MAX_SCREEN_COLUMNS];
    uint32_t shown[MAX_SCREEN_COLUMNS];
    int inPlace = 0;
    int knownCells = 0;
    for (int column = at; column < columns_; ++column) {
        target[column] =
            cellKey(screen.cell(static_cast<uint8_t>(row), static_cast<uint8_t>(column)));
        shown[column] = shownKey(known_[row][column]);
        inPlace += target[column] == shown[column];
        knownCells += known_[row][column].attribute != UNKNOWN_CELL;
        // The terminal's cells are shifted as it counts them: not where a
        // cluster it may count otherwise stands, nor inside a wide one.
        if (known_[row][column].length > 0 && !trusted(cellOf(known_[row][column]))) return 0;
    }
    if (known_[row][at].width == 0) return 0;
    // A shift moves known cells only; with no more of them than drawing in
    // place leaves right (a row of the first screen has none), no shift can
    // win, and the search is left out.
    if (knownCells <= inPlace) return 0;
    // A shift is counted with the cells it brings in, which are right where
    // the screen has blanks there in the background they get; but it must
    // leave more of the cells it moves right than drawing in place does (a
    // row not known moves nothing worth having).
    int best = 0;
    int bestRight = inPlace + SHIFT_MIN_GAIN - 1;
    const auto consider = [&](int shift, int moved, int broughtIn) {
        if (moved <= inPlace || moved + broughtIn <= bestRight) return;
        bestRight = moved + broughtIn;
        best = shift;
    };
    const bool erased = erasesInColour();
    // Shifts tried: where the screen's pairs of neighbouring cells stand in
    // the terminal's row, counted as votes, the few with the most of them.
    int candidates[SHIFT_CANDIDATES];
    const int found = shiftCandidates(target, shown, at, candidates);
    for (int i = 0; i < found; ++i) {
        const int shift = candidates[i];
        const int distance = shift > 0 ? shift : -shift;
        int right = 0;  // cells right after deleting (> 0) or inserting (< 0) at `at`
        for (int column = at; column + distance < columns_; ++column)
            right += shift > 0 ? target[column] == shown[column + distance]
                               : target[column + distance] == shown[column];
        const int broughtIn = !erased     ? 0
                              : shift > 0 ? blanksLike(target, columns_ - distance, distance)
                                          : blanksLike(target, at, distance);
        consider(shift, right, broughtIn);
    }
    return best;
}

// Deletes (shift > 0) or inserts (shift < 0) characters at column `at`;
// the cursor stays where it is. The cells this brings in, at the row's end
// or at `at`, are blank, in the current background on a terminal with
// back-colour erase: it is made the one the screen has there.
void TerminalRenderer::shiftCells(const ScreenBuffer& screen, int row, int at, int shift,
                                  ByteSink& out) {
    moveTo(screen, row, terminalRow(row), at, out);
    const int count = shift > 0 ? shift : -shift;
    const int firstNew = shift > 0 ? columns_ - count : at;
    if (erasesInColour()) {
        const uint8_t wanted =
            screen.cell(static_cast<uint8_t>(row), static_cast<uint8_t>(firstNew)).attribute;
        if (attribute_ < 0 || background(attribute_) != background(wanted))
            setAttribute(wanted, out);
    }
    appendCsi(out, count, shift > 0 ? 'P' : '@');
    const Known fill{' ', erasesInColour() ? static_cast<uint16_t>(attribute_) : UNKNOWN_CELL};
    Known* cells = known_[row];
    if (shift > 0) {
        for (int column = at; column < firstNew; ++column) cells[column] = cells[column + count];
    } else {
        for (int column = lastColumn(); column >= at + count; --column)
            cells[column] = cells[column - count];
    }
    for (int column = firstNew; column < firstNew + count; ++column) cells[column] = fill;
    // A wide cluster pushed to the last column has lost its second half.
    if (cells[lastColumn()].width == 2) cells[lastColumn()].attribute = UNKNOWN_CELL;
}

// Where the row's text moved sideways, shifting its cells and drawing the
// ones that came into view may beat drawing the changed cells in place:
// both are tried and the shorter kept.
void TerminalRenderer::drawRow(const ScreenBuffer& screen, int row, ByteSink& out) {
    int at = 0;
    while (at < columns_ && matches(known_[row][at], screen.cell(static_cast<uint8_t>(row),
                                                                 static_cast<uint8_t>(at))))
        ++at;
    if (at == columns_) return;
    const int shift =
        options_.shiftCharacters && !options_.widerTerminal ? bestShift(screen, row, at) : 0;
    if (shift == 0) return drawCells(screen, row, out);
    const RowState before = saveRow(row);
    RowBytes shifted;
    shiftCells(screen, row, at, shift, shifted);
    drawCells(screen, row, shifted);
    const RowState afterShift = saveRow(row);
    restoreRow(row, before);
    RowBytes inPlace;
    drawCells(screen, row, inPlace);
    if (!shifted.overflowed() && (inPlace.overflowed() || shifted.size() < inPlace.size())) {
        restoreRow(row, afterShift);
        return out.append(shifted.data(), shifted.size());
    }
    if (!inPlace.overflowed()) return out.append(inPlace.data(), inPlace.size());
    restoreRow(row, before);
    drawCells(screen, row, out);
}

void TerminalRenderer::drawCells(const ScreenBuffer& screen, int row, ByteSink& out) {
    const auto cellAt = [&](int column) -> const Cell& {
        return screen.cell(static_cast<uint8_t>(row), static_cast<uint8_t>(column));
    };
    bool changed[MAX_SCREEN_COLUMNS];
    bool any = false;
    for (int column = 0; column < columns_; ++column) {
        changed[column] = !matches(known_[row][column], cellAt(column));
        any = any || changed[column];
    }
    if (!any) return;
    const int terminal = terminalRow(row);

    // A run of blanks of one background at the end of the row can be
    // erased in one go.
    int tail = columns_;
    if (erasesInColour() && blank(cellAt(lastColumn()))) {
        const uint8_t colour = background(cellAt(lastColumn()).attribute);
        while (tail > 0 && blank(cellAt(tail - 1)) &&
               background(cellAt(tail - 1).attribute) == colour)
            --tail;
        int changedInTail = 0;
        for (int column = tail; column < columns_; ++column) changedInTail += changed[column];
        if (changedInTail < ERASE_MIN_CELLS) tail = columns_;
    }
    // A cell drawn may make the terminal's cells after it unknown: each
    // is compared as the loop comes to it.
    bool clusterDrawn = false;  // until then the cells unchanged stay so
    for (int column = 0; column < tail; ++column) {
        if ((!changed[column] && !clusterDrawn) || matches(known_[row][column], cellAt(column)))
            continue;
        // A continuation is drawn with its cluster, in the cell before.
        const int from = cellAt(column).continuation() && columns(cellAt(column)) == 0 && column > 0
                             ? column - 1
                             : column;
        moveTo(screen, row, terminal, from, out);
        writeCell(screen, row, from, out);
        clusterDrawn = clusterDrawn || cellAt(from).cluster() || cellAt(from).continuation();
        if (from < column) continue;
        column += columns(cellAt(column)) > 1 ? 1 : 0;
    }
    if (tail < columns_) {
        moveTo(screen, row, terminal, tail, out);
        const uint8_t attribute = cellAt(tail).attribute;
        if (attribute_ < 0 || background(attribute_) != background(attribute))
            setAttribute(attribute, out);
        out.append("\x1b[K");
        for (int column = tail; column < columns_; ++column)
            known_[row][column] = Known{' ', static_cast<uint16_t>(attribute_)};
    }
}

void TerminalRenderer::update(const ScreenBuffer& screen, ByteSink& out) {
    takeSize(screen);
    if (clearNeeded_) {
        out.append("\x1b[0m\x1b[H\x1b[J");
        attribute_ = -1;
        cursorRow_ = 0;
        cursorColumn_ = 0;
        clearNeeded_ = false;
    }
    scrollWindow(screen, out);
    for (int row = firstRow(); row < rows_; ++row) drawRow(screen, row, out);
    const CursorPosition cursor = screen.getCursor();
    // A cursor on a row the terminal leaves out goes to its top row.
    const int screenRow = cursor.row < firstRow() ? firstRow() : cursor.row;
    const int column = cursor.column < columns_ ? cursor.column : lastColumn();
    moveTo(screen, screenRow, terminalRow(screenRow), column, out);
}

void TerminalRenderer::appendLeavingBytes(ByteSink& out) const {
    out.append("\x1b[0m\x1b[");
    appendNumber(out, terminalRow(rows_ - 1) + 1);
    out.append('H');
}

void TerminalRenderer::leave(ByteSink& out) {
    appendLeavingBytes(out);
    attribute_ = -1;
    cursorRow_ = terminalRow(rows_ - 1);
    cursorColumn_ = 0;
}

}  // namespace selfdoc
