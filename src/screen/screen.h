// Screen drawing: document lines with their markup, the text window with
// the sideways shift, the header and status lines, the one-row scrolls.
#pragma once

#include <stdint.h>

#include "console/console.h"
#include "document/document_image.h"
#include "document/header_text.h"
#include "screen/view_state.h"

namespace selfdoc {

constexpr uint8_t WINDOW_ROWS = 23;
constexpr uint8_t HEADER_ATTRIBUTE = 0x0F;
constexpr uint8_t STATUS_ATTRIBUTE = 0x0F;
constexpr uint8_t STATUS_ROW = 24;

static_assert(HEADER_LENGTH == SCREEN_COLUMNS, "the header line fills the top row");

// The status line as it stands at load: its digits are rewritten in place.
inline constexpr uint8_t STATUS_TEMPLATE[SCREEN_COLUMNS + 1] =
    "Esc=Quit,T=Print,F=Find,C=Cont,Keys=\x18,\x19,\x1A,\x1B,PgUp,PgDn,Home,End,Row=0000,Col=000 ";

class Screen {
public:
    // Constant, so that fixed storage holding a Screen is plain data.
    constexpr Screen(Console& console, const DocumentImage& image, ViewState& view,
                     const HeaderText& header)
        : console_(console), image_(image), view_(view), header_(header), statusText_() {
        for (uint8_t i = 0; i < SCREEN_COLUMNS; ++i) statusText_[i] = STATUS_TEMPLATE[i];
    }

    // Draws the text at `position` on row `row` from column 0.
    void drawLine(uint16_t position, uint8_t row);
    // Draws document line `line` on screen row `row` with the sideways shift.
    void drawTextRow(int16_t line, uint8_t row);
    // Draws the text window from `topLine`.
    void drawPage();
    // Clears the text window in the current attribute and draws the header.
    void drawFrame();
    // Updates the row and column digits and draws the status line; leaves
    // the cursor on row 24, column 79.
    void drawStatus();
    // Move the text window's content by one row.
    void scrollTextUp();
    void scrollTextDown();

    const uint8_t* statusText() const { return statusText_; }

private:
    Console& console_;
    const DocumentImage& image_;
    ViewState& view_;
    const HeaderText& header_;
    uint8_t statusText_[SCREEN_COLUMNS];
};

}  // namespace selfdoc
