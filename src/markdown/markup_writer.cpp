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
    LineWriter(Markup& out, const SourceIndex& source, bool resetNext = false)
        : out_(out), source_(source), resetNext_(resetNext) {}

    // Whether the next line must open in the text colour again.
    bool resetNext() const { return resetNext_; }
    void setResetNext(bool reset) { resetNext_ = reset; }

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
    : source_(source), writer_(std::make_unique<LineWriter>(markup_, source)) {}

MarkupWriter::~MarkupWriter() = default;

void MarkupWriter::line(const OutLine& line) {
    if (holdNext_) {
        holdNext_ = false;
        held_ = line;
        // What the held line leaves for the next one does not depend on
        // how it starts: written aside, it tells.
        Markup aside;
        LineWriter writer(aside, source_);
        writer.write(line, first_);
        writer_->setResetNext(writer.resetNext());
        first_ = false;
        return;
    }
    writer_->write(line, first_);
    first_ = false;
}

void MarkupWriter::markInsertion() {
    mark_ = Mark{markup_.text.size(), markup_.map.lineCount(), first_, writer_->resetNext()};
    holdNext_ = true;
}

void MarkupWriter::insert(const std::vector<OutLine>& lines) {
    if (!mark_) return;
    Markup inserted;
    LineWriter writer(inserted, source_, mark_->resetNext);
    bool first = mark_->first;
    for (const OutLine& line : lines) {
        writer.write(line, first);
        first = false;
    }
    if (held_) {
        writer.write(*held_, first);
        held_.reset();
    } else {
        // Nothing came after the mark: the next line follows the inserted ones.
        holdNext_ = false;
        writer_->setResetNext(writer.resetNext());
        first_ = first;
    }
    markup_.text.insert(mark_->text, inserted.text);
    markup_.map.insert(mark_->line, std::move(inserted.map));
    mark_.reset();
}

Markup MarkupWriter::finish() { return std::move(markup_); }

}  // namespace selfdoc::markdown
