#include "markdown/markup_writer.h"

namespace selfdoc::markdown {
namespace {

// The cells of a text row: past them the viewer cuts a line, and colour
// codes there are never drawn.
constexpr size_t VISIBLE_CELLS = 80;

constexpr SourcePlace NOWHERE{-1, -1};

std::string colourCode(uint8_t colour) {
    static constexpr char DIGITS[] = "0123456789ABCDEF";
    return std::string("~") + DIGITS[colour >> 4] + DIGITS[colour & 0x0F];
}

}  // namespace

class MarkupWriter::LineWriter {
public:
    LineWriter(Markup& out, const SourceIndex& source) : out_(out), source_(source) {}

    void write(const OutLine& line, bool firstLine) {
        out_.map.startLine();
        column_ = 1;
        expected_ = NOWHERE;
        SourcePlace linePlace = source_.place(line.place);
        for (const Cell& cell : line.cells)
            if (cell.source != NO_OFFSET) {
                linePlace = source_.place(cell.source);
                break;
            }
        out_.map.mark(1, linePlace);
        if (line.label) emit(std::string("~#") + *line.label, 3);
        // The document's opening colour, and the text colour again after a
        // line whose closing code the viewer never drew.
        if (firstLine || resetNext_) emit(colourCode(colour::TEXT), 3);
        resetNext_ = false;
        uint8_t current = colour::TEXT;
        size_t cells = 0;
        bool codePastCut = false;
        for (const Cell& cell : line.cells) {
            const SourcePlace cellPlace = source_.place(cell.source);
            const SourcePlace place = cellPlace.line > 0 ? cellPlace : linePlace;
            if (cell.colour != current) {
                place_(place);
                emit(colourCode(cell.colour), 3);
                expected_ = NOWHERE;
                current = cell.colour;
                if (cells >= VISIBLE_CELLS) codePastCut = true;
            }
            place_(place);
            if (cell.size == 1 && cell.bytes[0] == '~') {
                emit("~~", 2);
                expected_ = NOWHERE;
            } else {
                emit(cell.character(), 1);
                expected_ =
                    cellPlace.line > 0 ? SourcePlace{place.line, place.column + 1} : NOWHERE;
            }
            ++cells;
        }
        // A line the viewer cuts would lose its closing code past the cut:
        // the next line starts in the text colour instead.
        if (current != colour::TEXT) {
            if (cells >= VISIBLE_CELLS)
                codePastCut = true;
            else
                emit(colourCode(colour::TEXT), 3);
        }
        resetNext_ = codePastCut;
        out_.text += '\n';
    }

private:
    void place_(SourcePlace place) {
        if (place != expected_) out_.map.mark(column_, place);
    }

    void emit(std::string_view text, int columns) {
        out_.text += text;
        column_ += columns;
    }

    Markup& out_;
    const SourceIndex& source_;
    int column_ = 1;
    SourcePlace expected_ = NOWHERE;
    bool resetNext_ = false;
};

MarkupWriter::MarkupWriter(const SourceIndex& source)
    : writer_(std::make_unique<LineWriter>(markup_, source)) {}

MarkupWriter::~MarkupWriter() = default;

void MarkupWriter::line(const OutLine& line) {
    writer_->write(line, first_);
    first_ = false;
}

Markup MarkupWriter::finish() { return std::move(markup_); }

}  // namespace selfdoc::markdown
