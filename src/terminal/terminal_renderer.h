// Brings a terminal up to date with a screen in memory, writing only what
// changed since the terminal last matched it: the changed cells, the
// cheapest cursor moves and colour changes, a terminal scroll of the
// scrolling rows where they moved by whole lines, and a shift of a row's
// cells (delete or insert characters) where its text moved sideways. A
// pure unit: it keeps its own copy of what the terminal shows and answers
// bytes.
#pragma once

#include <stdint.h>

#include "console/screen_buffer.h"
#include "text/byte_sink.h"

namespace selfdoc {

struct RendererOptions {
    // Glyphs and grapheme clusters in UTF-8, else an ASCII stand-in per
    // cell ('?' for a cluster code page 437 has nothing near).
    bool utf8 = true;
    bool backColourErase = false;  // erased cells take the current background
    // The screen rows that move as one when the program scrolls (a text
    // window between a header and a status line, say): from row scrollTop
    // to the screen's last row less rowsBelowScroll, whatever the screen's
    // size. Where their content moved by whole rows, the terminal moves
    // them in its scroll region.
    uint8_t scrollTop = 0;
    uint8_t rowsBelowScroll = 0;
    // The terminal has columns right of the screen's. They are kept blank
    // in the default colours, as the rows below the screen are: nothing
    // erases in a colour there (a row's erase, the rows a scroll brings in).
    bool widerTerminal = false;
    // The terminal deletes and inserts characters in a row (CSI n P and
    // CSI n @, terminfo "dch" and "ich"), shifting the rest of the row;
    // never used on a wider terminal, where it would move cells across
    // the screen's right edge.
    bool shiftCharacters = false;
};

// The glyph a terminal without UTF-8 shows for a byte: the byte itself
// from 0x20 to 0x7E, a look-alike ASCII character for the others.
char asciiStandIn(uint8_t byte);

class TerminalRenderer {
public:
    explicit TerminalRenderer(RendererOptions options = {});

    // How many screen rows the terminal shows from its top-left corner, the
    // screen's bottom ones: as many as the screen has (or more) shows them
    // all, one fewer leaves out row 0, and so on (at least 1). Forgets what
    // the terminal shows.
    void setShownRows(uint8_t rows);
    uint8_t shownRows() const { return shownRows_; }
    // Whether the terminal is wider than the screen (RendererOptions).
    // Forgets what the terminal shows.
    void setWiderTerminal(bool wider);
    bool widerTerminal() const { return options_.widerTerminal; }
    // Takes the screen's size (update does too); a new one forgets what
    // the terminal shows.
    void takeSize(const ScreenBuffer& screen);
    // The terminal's content is unknown (after a resize, a suspend, a
    // notice): the next update clears and repaints it whole.
    void invalidate();

    // Appends the bytes that make the terminal show `screen` with the
    // cursor at the screen's cursor; nothing when they already match. The
    // terminal is taken to have automatic margins off (DECAWM reset) and
    // output post-processing off.
    void update(const ScreenBuffer& screen, ByteSink& out);
    // Appends the bytes that leave the document on the terminal: default
    // colours, cursor at column 0 of the terminal row showing the screen's
    // last row, the row below the document's text.
    void leave(ByteSink& out);
    // Appends the bytes `leave` appends, without counting them as written.
    void appendLeavingBytes(ByteSink& out) const;

private:
    // A cell as the terminal shows it: a screen cell's fields.
    struct Known {
        uint8_t character;
        uint16_t attribute;  // UNKNOWN_CELL: the terminal's cell is not known
        uint8_t length = 0;
        uint8_t width = 1;
        char text[CELL_TEXT_ROOM] = {};
    };
    static constexpr uint16_t UNKNOWN_CELL = 0x100;
    static Known knownOf(const Cell& cell);
    static Cell cellOf(const Known& known);

    int firstRow() const { return shownRows_ >= rows_ ? 0 : rows_ - shownRows_; }
    int lastColumn() const { return columns_ - 1; }
    int scrollBottom() const { return rows_ - 1 - options_.rowsBelowScroll; }

    int terminalRow(int screenRow) const { return screenRow - firstRow(); }
    // A blank shows its background only. A wide cluster's continuation is
    // none where the terminal has UTF-8 (its cluster covers it), and a
    // blank where it has not (the cluster's stand-in is one cell wide).
    bool blank(const Cell& cell) const;
    // The cells the terminal's cursor moves on by over the cell's glyph:
    // 0 for a continuation, 2 for a wide cluster, else 1.
    int columns(const Cell& cell) const;
    // Whether every terminal moves its cursor on by `columns` over the
    // glyph (see the rule in the .cpp); after one that not all do, the
    // next cell is reached by a cursor move that counts on nothing.
    bool trusted(const Cell& cell) const;
    // Whether an erase may give cells the current background: only where
    // the terminal does so and has no columns beyond the screen's.
    bool erasesInColour() const { return options_.backColourErase && !options_.widerTerminal; }
    bool matches(const Known& known, const Cell& cell) const;
    uint32_t cellKey(const Cell& cell) const;
    uint32_t shownKey(const Known& known) const;  // matches no cell when unknown
    void appendGlyph(const Cell& cell, ByteSink& out) const;

    // What one row's drawing changes, to try two ways and keep the shorter.
    struct RowState {
        Known cells[MAX_SCREEN_COLUMNS];
        int attribute;
        int cursorRow;
        int cursorColumn;
    };
    RowState saveRow(int row) const;
    void restoreRow(int row, const RowState& state);

    // Scrolls the scrolling rows in the terminal's scroll region when that
    // leaves fewer cells to write than writing them in place.
    void scrollWindow(const ScreenBuffer& screen, ByteSink& out);
    // The shift of the scrolling rows (> 0 up, < 0 down) that leaves the
    // fewest cells to write, when scrolling by it beats writing them in
    // place; else 0.
    int worthwhileScroll(const ScreenBuffer& screen) const;
    // The colours of the rows a scroll by `shift` brings in: those of the
    // last cell of the region's edge they enter at.
    uint8_t scrollFill(const ScreenBuffer& screen, int shift) const;
    // Scrolls the terminal's scrolling rows by `shift`, the rows brought in
    // erased (in `fill` with back-colour erase), and what is known of the
    // cells with them.
    void scrollRegion(int shift, uint8_t fill, ByteSink& out);
    void drawRow(const ScreenBuffer& screen, int row, ByteSink& out);
    void drawCells(const ScreenBuffer& screen, int row, ByteSink& out);
    // The shift of row `row` from column `at` on that brings the most cells
    // to what the screen holds: > 0 moves them left, < 0 right, 0 none.
    int bestShift(const ScreenBuffer& screen, int row, int at) const;
    // The shifts worth trying for a row from column `at` on, from the keys
    // of the screen's cells (`target`) and the terminal's (`shown`): at
    // most SHIFT_CANDIDATES of them, the likeliest first. Near-linear in
    // the row's width, where trying every shift is quadratic.
    static constexpr int SHIFT_CANDIDATES = 4;
    static constexpr int MAX_PAIR_PLACES = 8;
    int shiftCandidates(const uint32_t* target, const uint32_t* shown, int at,
                        int (&candidates)[SHIFT_CANDIDATES]) const;
    void shiftCells(const ScreenBuffer& screen, int row, int at, int shift, ByteSink& out);
    // Moves the cursor to terminal row `row`, column `column` by the
    // cheapest means, which on screen row `screenRow` may be writing over
    // the cells in between.
    void moveTo(const ScreenBuffer& screen, int screenRow, int row, int column, ByteSink& out);
    void setAttribute(uint8_t attribute, ByteSink& out);
    void writeCell(const ScreenBuffer& screen, int screenRow, int column, ByteSink& out);

    RendererOptions options_;
    uint8_t shownRows_ = MAX_SCREEN_ROWS;
    // The size of the screen the terminal was last brought up to date with.
    int rows_ = SCREEN_ROWS;
    int columns_ = SCREEN_COLUMNS;
    bool clearNeeded_ = true;
    Known known_[MAX_SCREEN_ROWS][MAX_SCREEN_COLUMNS];
    // Scratch of worthwhileScroll: the keys of the screen's cells and of
    // the terminal's, row by row.
    mutable uint32_t targetKeys_[MAX_SCREEN_ROWS][MAX_SCREEN_COLUMNS];
    mutable uint32_t shownKeys_[MAX_SCREEN_ROWS][MAX_SCREEN_COLUMNS];
    int attribute_ = -1;  // the terminal's current colours; -1 unknown
    int cursorRow_ = -1;  // terminal coordinates; -1 unknown
    int cursorColumn_ = -1;
};

}  // namespace selfdoc
