// The lint of `selfdoc check`: reads a document the way the viewer will
// draw it and reports what its author most likely did not mean, together
// with the encoding and size errors that stop an image from being made.
#pragma once

#include <stdint.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "authoring/image_writer.h"

namespace selfdoc {

// Cells of a text row: what the viewer shows of a line without a sideways
// shift.
constexpr int VISIBLE_CELLS = 80;

enum class Severity {
    error,    // no image can be made
    warning,  // the viewer shows something other than the text suggests
    note,     // worth knowing; nothing is wrong
};

struct Finding {
    Severity severity = Severity::note;
    int line = 0;    // 1-based source line; 0 for the document as a whole
    int column = 0;  // 1-based character column; 0 when the finding has none
    std::string message;
    // Of the DOS program only (its four-digit rows): a build for any other
    // target leaves it out.
    bool dosOnly = false;
};

// A label mark: "~#" and its label character, as drawing hides it or as a
// function key's search finds it.
struct LabelMark {
    uint8_t character = 0;  // the label character, a code page 437 byte
    int key = 0;            // the function key that jumps to it (10 for F10), 0 for none
    int line = 0;           // 1-based source line
    int column = 0;         // 1-based column of the mark's tilde
};

struct CheckReport {
    std::vector<Finding> findings;  // in the order of the document
    std::vector<LabelMark> labels;  // every mark, in the order of the document
    size_t lineCount = 0;           // the document's lines (the end line not counted)
    // The image's textLength (line ends and end line included), when an
    // image could be made.
    std::optional<uint32_t> textLength;
    // The text converts, but is too large for an image: the last finding
    // says so, with its figures.
    bool tooLarge = false;

    size_t count(Severity severity) const;
};

// Lints `input`, a document written in `encoding`, for an image that
// stores its text in `form`: in code page 437 (the DOS program's) a
// character it lacks is an error; in UTF-8 (every hosted target's) any
// character can be stored.
CheckReport checkDocument(std::string_view input, Encoding encoding,
                          TextForm form = TextForm::cp437);

// The number of cells the viewer needs for `line` (code page 437 bytes, no
// line end) when nothing cuts it: every byte takes one but the markup, as
// drawLine counts it. Above VISIBLE_CELLS the viewer cuts the line.
int visibleCells(const std::vector<uint8_t>& line);

// The function key that jumps to label character `c`: 1 to 9 for "1" to
// "9", 10 for "0", and 0 when no key reaches it.
int functionKeyFor(uint8_t c);

}  // namespace selfdoc
