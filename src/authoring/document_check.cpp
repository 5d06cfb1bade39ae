#include "authoring/document_check.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "text/cp437.h"
#include "text/number_text.h"

namespace selfdoc {
namespace {

constexpr uint8_t TAB = 0x09;
constexpr uint8_t HASH = '#';
// The DOS program's status line shows the top row in four digits, and its
// Go to line takes at most four: rows up to this one are shown and reached
// as they are there. (The other targets take as many as the document has.)
constexpr size_t LARGEST_SHOWN_ROW = 9999;
// The viewer shifts a line sideways by at most this many columns, and so
// shows no cell past the last one here.
constexpr int LARGEST_SHIFT = 1020;
constexpr int LAST_REACHABLE_CELL = LARGEST_SHIFT + VISIBLE_CELLS;

// How a byte of a line is named in a message: printable ASCII as itself in
// quotes, anything else by its glyph and its value.
std::string describeByte(uint8_t byte) {
    if (byte > 0x20 && byte < 0x7F) return std::string("'") + static_cast<char>(byte) + "'";
    if (byte == 0x20) return "a space";
    return "'" + std::string(cp437GlyphUtf8(byte)) + "' (byte " + hexByte(byte) + ")";
}

std::string keyName(int key) { return "F" + std::to_string(key); }

constexpr const char* COLOUR_NAMES[16] = {"black",     "blue",       "green",       "cyan",
                                          "red",       "magenta",    "brown",       "light grey",
                                          "dark grey", "light blue", "light green", "light cyan",
                                          "light red", "pink",       "yellow",      "white"};

bool isDecimal(uint8_t c) { return c >= '0' && c <= '9'; }
bool isHexLetter(uint8_t c) { return (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }
bool isLowercase(uint8_t c) { return c >= 'a' && c <= 'z'; }

// The colours colour codes have set so far in a document, its opening
// colour's among them: a code that sets one again is no typo.
using UsedColours = std::vector<bool>;

// Reads one line the way the viewer's drawLine does, from column 0 with no
// sideways shift, and notes what the author should hear about.
class LineLint {
public:
    // `sourceTabs` holds the indexes of the bytes that were a TAB in the
    // source; another character (○, U+25CB) is stored as the same byte.
    LineLint(const std::vector<uint8_t>& bytes, const std::vector<size_t>& sourceTabs,
             int lineNumber, CheckReport& report, UsedColours& usedColours)
        : bytes_(bytes),
          sourceTabs_(sourceTabs),
          line_(lineNumber),
          report_(report),
          usedColours_(usedColours) {}

    void run() {
        const size_t n = bytes_.size();
        size_t i = 0;
        while (i < n) {
            const uint8_t byte = bytes_[i];
            if (byte != TILDE) {
                if (byte == TAB && isSourceTab(i))
                    add(Severity::warning, i,
                        "TAB shows as the glyph '" + std::string(cp437GlyphUtf8(TAB)) +
                            "' in one cell; the viewer does not expand tabs (use spaces)");
                cell(i);
                ++i;
                continue;
            }
            if (i + 1 >= n) {  // a tilde before the line's end is drawn as itself
                cell(i);
                ++i;
                continue;
            }
            const uint8_t next = bytes_[i + 1];
            if (next == TILDE) {  // "~~": one tilde
                cell(i);
                i += 2;
                continue;
            }
            if (next == HASH) {
                if (i + 2 >= n) {
                    add(Severity::warning, i,
                        "\"~#\" at the end of the line is a label mark without its label "
                        "character; the viewer hides it (write \"~~#\" to show a tilde and #)");
                    i = n;
                    continue;
                }
                mark(i, bytes_[i + 2]);
                i += 3;
                continue;
            }
            if (isHexDigit(next)) {
                if (i + 2 < n && isHexDigit(bytes_[i + 2])) {
                    if (cells_ >= VISIBLE_CELLS && !lostCode_) lostCode_ = i;
                    colourCode(i);
                    i += 3;
                    continue;
                }
                loneHexDigit(i);
                cell(i);
                i += 2;
                continue;
            }
            cell(i);  // any other byte: the tilde is drawn, the byte is taken as usual
            ++i;
        }
        finishWidth();
        reconcileJumps();
        std::stable_sort(found_.begin(), found_.end(),
                         [](const Finding& a, const Finding& b) { return a.column < b.column; });
        for (Finding& finding : found_) report_.findings.push_back(std::move(finding));
    }

    int cells() const { return cells_; }

private:
    bool isSourceTab(size_t index) const {
        return std::binary_search(sourceTabs_.begin(), sourceTabs_.end(), index);
    }

    void add(Severity severity, size_t index, std::string message) {
        found_.push_back(Finding{severity, line_, static_cast<int>(index + 1), std::move(message)});
    }

    // One cell drawn for the byte at `index`.
    void cell(size_t index) {
        if (cells_ == VISIBLE_CELLS && !cut_) cut_ = index;
        ++cells_;
    }

    // A mark as drawing sees it: hidden, with `label` as its character.
    void mark(size_t index, uint8_t label) {
        if (functionKeyFor(label) != 0) {
            drawnMarks_.push_back({index, label});
            return;
        }
        labels_.push_back(LabelMark{label, 0, line_, static_cast<int>(index + 1)});
        add(Severity::warning, index,
            "label mark for " + describeByte(label) +
                ", which no function key reaches (F1 to F9 jump to labels 1 to 9, F10 to "
                "label 0); the viewer hides the mark");
    }

    // The function keys find marks with a scan of their own, which agrees
    // with drawing except around "~#" followed by a tilde. Reports each mark
    // the two see differently, and lists the marks as the keys reach them.
    void reconcileJumps() {
        // A line without "~#" has no mark either way: no scan per label.
        const uint8_t markStart[] = {TILDE, HASH};
        const bool anyMark = std::search(bytes_.begin(), bytes_.end(), std::begin(markStart),
                                         std::end(markStart)) != bytes_.end();
        for (uint8_t c = '0'; anyMark && c <= '9'; ++c) {
            const int key = functionKeyFor(c);
            const std::vector<size_t> targets = jumpTargets(c);
            auto drawn = [&](size_t index) {
                for (const auto& [at, label] : drawnMarks_)
                    if (at == index && label == c) return true;
                return false;
            };
            for (const size_t index : targets) {
                labels_.push_back(LabelMark{c, key, line_, static_cast<int>(index + 1)});
                if (!drawn(index)) {
                    add(Severity::warning, index,
                        keyName(key) + " jumps here, to a \"~#" +
                            std::string(1, static_cast<char>(c)) +
                            "\" that the screen shows as \"#" +
                            std::string(1, static_cast<char>(c)) +
                            "\": the \"~#\" before it takes this tilde as its label character");
                } else if (index > 0) {
                    add(Severity::note, index,
                        "label mark for " + keyName(key) + " is not at the start of its line: " +
                            keyName(key) + " shifts the view " + std::to_string(index) +
                            " columns sideways so that the mark stands at the left edge");
                }
            }
            for (const auto& [index, label] : drawnMarks_) {
                if (label != c || std::find(targets.begin(), targets.end(), index) != targets.end())
                    continue;
                labels_.push_back(LabelMark{c, 0, line_, static_cast<int>(index + 1)});
                add(Severity::warning, index,
                    "label mark for " + keyName(key) + " that " + keyName(key) +
                        " never reaches: its search takes the tilde before it and this one "
                        "as an escaped tilde");
            }
        }
        std::stable_sort(
            labels_.begin(), labels_.end(),
            [](const LabelMark& a, const LabelMark& b) { return a.column < b.column; });
        for (const LabelMark& label : labels_) report_.labels.push_back(label);
    }

    // Where the search of a function key for label `c` stops in this line,
    // jump after jump: each search goes on from the byte after the last
    // mark's tilde.
    std::vector<size_t> jumpTargets(uint8_t c) const {
        std::vector<size_t> targets;
        const size_t n = bytes_.size();
        size_t i = 0;
        while (i + 1 < n) {
            if (bytes_[i] != TILDE) {
                ++i;
                continue;
            }
            if (bytes_[i + 1] != HASH) {  // "~~" and a tilde before any other byte: both passed
                i += 2;
                continue;
            }
            if (i + 2 >= n) break;  // "~#" before the line's end
            if (bytes_[i + 2] == c) {
                targets.push_back(i);
                i += 3;
                continue;
            }
            i += 2;  // the byte after "~#" is examined afresh: it may start a mark
        }
        return targets;
    }

    // A colour code that hides text: its foreground is its background, or
    // it stands in prose where a tilde and a number or word were meant.
    void colourCode(size_t index) {
        const uint8_t high = bytes_[index + 1];
        const uint8_t low = bytes_[index + 2];
        const int background = hexDigitValue(high);
        const int foreground = hexDigitValue(low);
        const int value = background * 16 + foreground;
        const std::string code =
            "~" + std::string(1, static_cast<char>(high)) + std::string(1, static_cast<char>(low));
        // Where bit 7 blinks, the background is its low three bits.
        const int shownBackground = foreground == background ? background : background & 7;
        const std::string colours =
            std::string(COLOUR_NAMES[foreground]) + " on " + COLOUR_NAMES[shownBackground];
        if (foreground == background || foreground == (background & 7)) {
            add(Severity::warning, index,
                "colour code \"" + code + "\" draws " + colours +
                    (foreground == background
                         ? ""
                         : " (where bit 7 blinks: the terminal, DOS, the web)") +
                    ": the text after it is invisible until the next colour code; write \"~" +
                    code + "\" to show the tilde and the digits");
        } else if (!usedColours_[static_cast<size_t>(value)] && readsAsProse(index)) {
            const size_t after = index + 3;
            std::string next;
            for (size_t k = after;
                 k < bytes_.size() && k < after + 12 && (k == after || bytes_[k] != ' '); ++k)
                next += static_cast<char>(bytes_[k]);
            add(Severity::warning, index,
                "\"" + code + "\" before \"" + next + "\" reads as " +
                    (isDecimal(high) ? "a tilde and a number" : "a tilde and a word") +
                    ", but it is a colour code (" + colours + "): the reader sees \"" + next +
                    "\" in those colours, without \"" + code + "\"; write \"~" + code +
                    "\" to show the tilde");
        }
        usedColours_[static_cast<size_t>(value)] = true;
    }

    // Inside prose: the code starts a word and a lowercase word or a "%"
    // follows, and its two digits are both decimal or both letters.
    bool readsAsProse(size_t index) const {
        const uint8_t high = bytes_[index + 1];
        const uint8_t low = bytes_[index + 2];
        if (!((isDecimal(high) && isDecimal(low)) || (isHexLetter(high) && isHexLetter(low))))
            return false;
        if (index > 0 && bytes_[index - 1] != ' ' && bytes_[index - 1] != '(') return false;
        const size_t after = index + 3;
        if (after < bytes_.size() && bytes_[after] == '%') return true;
        return after + 1 < bytes_.size() && bytes_[after] == ' ' && isLowercase(bytes_[after + 1]);
    }

    void loneHexDigit(size_t index) {
        const uint8_t digit = bytes_[index + 1];
        const bool atEnd = index + 2 >= bytes_.size();
        std::string shown(1, static_cast<char>(digit));
        std::string after = "the line's end";
        if (!atEnd) {
            after = describeByte(bytes_[index + 2]);
            if (bytes_[index + 2] >= 0x20 && bytes_[index + 2] < 0x7F)
                shown += static_cast<char>(bytes_[index + 2]);
        }
        add(Severity::warning, index,
            "tilde before the single hex digit '" + std::string(1, static_cast<char>(digit)) +
                "' and " + after + " is dropped: the viewer shows \"" + shown +
                "\"; write \"~~\" for a tilde, or two hex digits for a colour code");
    }

    void finishWidth() {
        if (cells_ > VISIBLE_CELLS) {
            std::string message = "line is " + withSeparators(static_cast<uint64_t>(cells_)) +
                                  " cells wide; the viewer shows the first " +
                                  std::to_string(VISIBLE_CELLS) +
                                  " and cuts it here (the rest shows only after a sideways shift)";
            if (cells_ > LAST_REACHABLE_CELL)
                message += ", and text past cell " + withSeparators(LAST_REACHABLE_CELL) +
                           " cannot be reached at all: the sideways shift stops at " +
                           withSeparators(LARGEST_SHIFT);
            if (lostCode_)
                message += "; its colour code at column " + std::to_string(*lostCode_ + 1) +
                           " is not drawn unshifted, so the rows after this one keep the colour "
                           "before it; shifted, the text after the code shows in its colour";
            add(Severity::warning, *cut_, std::move(message));
        } else if (lostCode_) {
            add(Severity::warning, *lostCode_,
                "colour code after the " + std::to_string(VISIBLE_CELLS) +
                    "th cell is not drawn unshifted: the viewer stops drawing the line at its "
                    "last cell, so the rows after it keep the colour before the code; only a "
                    "view shifted sideways draws it");
        }
    }

    const std::vector<uint8_t>& bytes_;
    const std::vector<size_t>& sourceTabs_;
    const int line_;
    CheckReport& report_;
    UsedColours& usedColours_;
    std::vector<Finding> found_;
    std::vector<std::pair<size_t, uint8_t>> drawnMarks_;  // marks for "0" to "9" as drawn
    std::vector<LabelMark> labels_;
    int cells_ = 0;
    std::optional<size_t> cut_;       // index of the byte of the first cell not shown
    std::optional<size_t> lostCode_;  // index of the first colour code past the last cell
};

// One source line, converted, or the errors that stopped its conversion.
struct SourceLine {
    std::vector<uint8_t> bytes;
    std::vector<ImageError> errors;
};

// Converts each line alone, so that every encoding error is reported, not
// only the first.
std::vector<SourceLine> convertEachLine(const std::vector<std::string_view>& sources,
                                        Encoding encoding, TextForm form) {
    std::vector<SourceLine> lines;
    for (const std::string_view source : sources) {
        SourceLine line;
        line.errors = lineErrors(source, encoding, lines.size() + 1, form);
        if (line.errors.empty()) convertLine(source, encoding, lines.size() + 1, line.bytes);
        lines.push_back(std::move(line));
    }
    return lines;
}

// The indexes, in the converted line, of the characters of `source` that are
// a TAB byte. Every character becomes one byte, so a UTF-8 character's
// index is the number of characters before it.
std::vector<size_t> sourceTabs(std::string_view source, Encoding encoding) {
    std::vector<size_t> tabs;
    size_t characters = 0;
    for (const char c : source) {
        const auto byte = static_cast<uint8_t>(c);
        if (encoding == Encoding::utf8 && (byte & 0xC0) == 0x80) continue;  // inside a character
        if (byte == TAB) tabs.push_back(characters);
        ++characters;
    }
    return tabs;
}

bool hasOpeningColour(const std::vector<uint8_t>& first) {
    return first.size() >= 3 && first[0] == TILDE && isHexDigit(first[1]) && isHexDigit(first[2]);
}

}  // namespace

size_t CheckReport::count(Severity severity) const {
    return static_cast<size_t>(
        std::count_if(findings.begin(), findings.end(),
                      [severity](const Finding& f) { return f.severity == severity; }));
}

int visibleCells(const std::vector<uint8_t>& line) {
    CheckReport scratch;
    const std::vector<size_t> noTabs;
    UsedColours used(256, false);
    LineLint lint(line, noTabs, 1, scratch, used);
    lint.run();
    return lint.cells();
}

int functionKeyFor(uint8_t c) {
    if (c >= '1' && c <= '9') return c - '0';
    if (c == '0') return 10;
    return 0;
}

CheckReport checkDocument(std::string_view input, Encoding encoding, TextForm form) {
    CheckReport report;
    const std::vector<std::string_view> sources =
        splitSourceLines(withoutByteOrderMark(input, encoding));
    // The text as the image writer converts it; only when that fails are the
    // lines converted one by one to find every error. The lints read a
    // byte a character (in UTF-8, characterBytes).
    ConvertedText whole = convertText(input, encoding, form);
    std::vector<SourceLine> lines;
    if (whole.ok()) {
        lines.reserve(whole.lines.size());
        for (size_t i = 0; i < whole.lines.size(); ++i)
            lines.push_back(SourceLine{
                form == TextForm::cp437 ? whole.lines[i] : characterBytes(sources[i], encoding),
                {}});
    } else {
        lines = convertEachLine(sources, encoding, form);
        if (form == TextForm::utf8)
            for (size_t i = 0; i < lines.size(); ++i)
                if (lines[i].errors.empty()) lines[i].bytes = characterBytes(sources[i], encoding);
    }
    report.lineCount = lines.size();

    if (lines.empty())
        report.findings.push_back(Finding{
            Severity::warning, 0, 0, "the document is empty; the viewer shows an empty window"});
    else if (lines[0].errors.empty() && !hasOpeningColour(lines[0].bytes))
        report.findings.push_back(Finding{
            Severity::note, 1, 1,
            "no opening colour code: the document starts in light grey on black (07), and Home "
            "keeps whatever colour the last code drawn left; start the first line with one, such "
            "as \"~1F\" for bright white on blue"});

    UsedColours used(256, false);
    bool converted = true;
    for (size_t i = 0; i < lines.size(); ++i) {
        const int lineNumber = static_cast<int>(i + 1);
        if (i == LARGEST_SHOWN_ROW) {
            report.findings.push_back(Finding{
                Severity::warning, lineNumber, 0,
                "the document has " + withSeparators(lines.size()) +
                    " lines, but the DOS program's Row and Go to line (N) have four digits: "
                    "there, rows past " +
                    withSeparators(LARGEST_SHOWN_ROW) +
                    " show as their number modulo 10,000 and N cannot reach them",
                true});
        }
        if (!lines[i].errors.empty()) {
            for (const ImageError& e : lines[i].errors)
                report.findings.push_back(Finding{Severity::error, e.line, e.column, e.message});
            converted = false;
            continue;
        }
        LineLint(lines[i].bytes, sourceTabs(sources[i], encoding), lineNumber, report, used).run();
    }
    if (!converted) return report;

    // The image's figures, without laying out an image as large as the text.
    if (const std::optional<ImageError> refusal = imageRefusal(whole.lines)) {
        report.findings.push_back(
            Finding{Severity::error, refusal->line, refusal->column, refusal->message});
        report.tooLarge = true;
    } else {
        report.textLength = static_cast<uint32_t>(measureImage(whole.lines).textLength);
    }
    return report;
}

}  // namespace selfdoc
