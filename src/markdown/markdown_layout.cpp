/*
 * Turns Markdown blocks into rows of coloured cells and hands them to a LineSink as soon as they
 * are made. topBlock() takes the top-level blocks in document order and block() picks a layout by
 * kind, going down into quotes, alerts and lists with a Prefix that carries the margin. A long
 * top-level paragraph may start earlier through paragraphText(), and topBlock() then adds its
 * remainder. Finished rows pass through emit(), whose line count and blank flag decide where
 * separating blank lines go. Sections and links pile up on the way: links are written before the
 * next section heading or at the end, while the contents page is inserted by finish(), which must
 * come last.
 */
#include "markdown/markdown_layout.h"

#include <algorithm>
#include <string>

#include "markdown/table_layout.h"
#include "markdown/text_wrap.h"

namespace selfdoc::markdown {
namespace {

// Function keys reach ten sections: F1 to F9 the labels 1 to 9, F10 label 0.
constexpr int KEYED_SECTIONS = 10;
constexpr int CODE_INDENT = 2;
// A list or quote nested so deep that its margin would leave the text fewer
// cells than this is not indented further (an item keeps its marker): its
// text keeps the room it has, and the output stays a few times the input.
constexpr int LEAST_ROOM = 10;

// Splits UTF-8 into one cell per character: bytes of the form 10xxxxxx stay with the byte before
// them. So "│ " gives two cells although it is four bytes long. The first byte is taken whatever
// it is, so the loop moves on even in malformed text. The cells all share the one `place`.
Cells text(std::string_view characters, uint8_t colour, SourceOffset place = NO_OFFSET) {
    Cells cells;
    for (size_t i = 0; i < characters.size();) {
        size_t length = 1;
        while (i + length < characters.size() &&
               (static_cast<uint8_t>(characters[i + length]) & 0xC0) == 0x80)
            ++length;
        cells.push_back(Cell::of(characters.substr(i, length), colour, place));
        i += length;
    }
    return cells;
}

// A count below zero gives no cells, so callers can pass a difference such as room minus width
// without checking it first.
Cells repeated(std::string_view character, int count, uint8_t colour) {
    return Cells(static_cast<size_t>(std::max(count, 0)), Cell::of(character, colour));
}

// Changes just the cells in the plain text colour, so emphasis, code and link colours inside a
// heading or title stay as they are.
Cells recoloured(Cells cells, uint8_t colour) {
    for (Cell& cell : cells)
        if (cell.colour == colour::TEXT) cell.colour = colour;
    return cells;
}

// One cell is one column here, so the number of cells is the width.
int width(const Cells& cells) { return static_cast<int>(cells.size()); }

Cells joined(Cells a, const Cells& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The cells before the lines of a block: the first line's, then the rest's.
struct Prefix {
    // `first` holds what may appear once, such as a list marker, and `rest` what later lines
    // repeat in its place. With the margins built here `first` is never the narrower, so text
    // wrapped to its width also fits beside `rest`.
    Cells first;
    Cells rest;
    bool used = false;

    // Hands out the margin for a line and marks the first one as spent. The reference points into
    // this Prefix, so use it before the Prefix goes away.
    const Cells& take() {
        const bool wasUsed = used;
        used = true;
        return wasUsed ? rest : first;
    }
    int width() const { return static_cast<int>(used ? rest.size() : first.size()); }
    // Builds the margin of a block inside this one. What the outer prefix still has pending moves
    // into the inner first line: a quote opening a list item starts with "• │ ". The outer prefix
    // counts as used at once, before the inner one has written anything, so a caller must write a
    // line itself if `inner.used` is still false, or the pending marker is lost.
    Prefix nested(const Cells& firstMore, const Cells& restMore) {
        Prefix inner{joined(used ? rest : first, firstMore), joined(rest, restMore)};
        used = true;
        return inner;
    }
};

// What the contents page needs from a heading, kept as a copy because the blocks themselves are
// handed over one at a time.
struct Section {
    Cells title;  // the heading's text, for the contents page
    SourceOffset place;
    std::optional<char> label;
};

}  // namespace

class StreamingLayout::Layouter {
public:
    Layouter(int width, const SourceIndex& source, LineSink& lines, HeadingPlan plan)
        : width_(width), source_(source), lines_(lines), plan_(plan) {
        // Without a title block the contents page opens the document, a
        // blank line after it; both are written once the sections are
        // known.
        if (!plan_.hasTitle && plan_.sectionLevel != 0) {
            // The count and the blank flag stand for the page that will be inserted here, so a
            // section heading that opens the document adds no blank line of its own.
            lines_.markInsertion();
            lineCount_ = 1;
            lastBlank_ = true;
        }
    }

    void paragraphText(const Block& paragraph, const Cells& cells, size_t count) {
        // The paragraph is recognised by its address, so the same Block object must come with each
        // piece and finally with topBlock(). The first piece writes the separating blank line and
        // opens the wrapper, which stays open between calls.
        if (streamed_ != &paragraph) {
            if (!firstTop_) blankLine(top_, paragraph.place);
            firstTop_ = false;
            streamed_ = &paragraph;
            const SourceOffset place = paragraph.place;
            wrap_.emplace(available(top_),
                          [this, place](Cells&& row) { line(top_, std::move(row), place); });
        }
        // Takes `count` cells and not the whole vector: the parser keeps the last cell back and
        // sends it again as part of what follows.
        for (size_t i = 0; i < count; ++i) wrap_->add(cells[i]);
    }

    void topBlock(const Block& child) {
        // The rest of a paragraph begun in paragraphText(). Its blank line is already written and
        // block() is not called for it, so its links are collected here, when the paragraph is
        // complete.
        if (&child == streamed_) {
            collectLinks(child);
            for (const Cell& cell : child.text) wrap_->add(cell);
            wrap_->finish();
            wrap_.reset();
            streamed_ = nullptr;
            return;
        }
        // Leaving before the blank line and before firstTop_ changes means a block that shows
        // nothing leaves no gap either.
        if (!shown(child)) return;
        if (!firstTop_) blankLine(top_, child.place);
        firstTop_ = false;
        // current_ points at `child` only while it is laid out. It is reset afterwards too, so
        // that no pointer to a block outlives the call.
        current_ = Current{};
        if (child.kind == BlockKind::heading) {
            // The front matter's title comes first, as a heading of level
            // 1: it is the title, and a "#" heading after it is not.
            if (!titleSeen_ && (child.frontMatterTitle || child.level == 1)) {
                // The title test comes before the section test, so the title is not listed as a
                // section even when sections have level 1. With "# A", "# B" and "# C" the plan's
                // section level is 1, A becomes the title, and B and C get the labels 1 and 2.
                titleSeen_ = true;
                current_.title = &child;
            } else if (child.level == plan_.sectionLevel) {
                current_.section = &child;
                // The label is taken before the section is added, while the size of the list is
                // still this section's index.
                current_.label = labelOf(sections_.size());
                sections_.push_back(Section{child.text, child.place, current_.label});
            }
        }
        block(child, top_);
        current_ = Current{};
    }

    // Writes the links still waiting, fills in the contents page at its marked place and adds the
    // warning about keys. The result is moved out, so call it once, after the last block.
    Layout finish() {
        flushLinks(top_);
        if (!sections_.empty()) {
            std::vector<OutLine> contents = contentsPage();
            // Without a title the page opens the document and needs a blank line after it. With
            // one, the page starts with its own blank line and the next block writes the one that
            // follows.
            if (!plan_.hasTitle) {
                OutLine blank;
                blank.place = sections_.front().place;
                contents.push_back(std::move(blank));
            }
            lines_.insert(contents);
        }
        sectionsWarning();
        return std::move(layout_);
    }

private:
    struct Current {
        const Block* title = nullptr;    // the top-level block being laid out, when the title
        const Block* section = nullptr;  // or when a section's heading
        std::optional<char> label;
    };

    // Index 0 gives '1', index 8 gives '9', index 9 gives '0', and from index 10 on there is no
    // label.
    static std::optional<char> labelOf(size_t index) {
        if (index >= KEYED_SECTIONS) return std::nullopt;
        return index == 9 ? '0' : static_cast<char>('1' + index);
    }

    void sectionsWarning() {
        if (static_cast<int>(sections_.size()) > KEYED_SECTIONS) {
            // The warning points at the first section without a key. With 12 sections `past` is 2,
            // the place is that of the eleventh, and the text says "this one and the 1 after it".
            const size_t past = sections_.size() - KEYED_SECTIONS;
            layout_.warnings.push_back(
                {source_.place(sections_[KEYED_SECTIONS].place),
                 std::to_string(sections_.size()) +
                     " sections, but function keys reach ten (F1 to F10): " +
                     (past == 1 ? std::string("this one has no key; it stays")
                                : "this one and the " + std::to_string(past - 1) +
                                      " after it have no key; they stay") +
                     " in the contents page without one (make some sections subsections to "
                     "give every section a key)"});
        }
    }

    // Puts the margin before the cells and uses up the prefix's first line, so call it once per
    // finished row.
    void line(Prefix& prefix, Cells cells, SourceOffset place, std::optional<char> label = {}) {
        OutLine out;
        out.cells = joined(prefix.take(), cells);
        out.place = place;
        out.label = label;
        emit(out);
    }

    // line() and blankLine() both end here, which keeps the count and the blank flag right. Rows
    // given to insert() do not pass through. A row holding just a quote's "│" has a cell and so
    // does not count as blank.
    void emit(const OutLine& out) {
        lines_.line(out);
        ++lineCount_;
        lastBlank_ = out.cells.empty();
    }

    bool lastLineBlank() const { return lineCount_ > 0 && lastBlank_; }

    // A line between blocks: the margin of quotes, without trailing spaces.
    void blankLine(Prefix& prefix, SourceOffset place) {
        // The margin is read without take(), so a pending first line stays pending. Spaces at its
        // end are dropped: "│ " becomes "│", and a list's indent becomes an empty row.
        Cells margin = prefix.used ? prefix.rest : prefix.first;
        while (!margin.empty() && margin.back().isSpace()) margin.pop_back();
        OutLine out;
        out.cells = std::move(margin);
        out.place = place;
        emit(out);
    }

    // HTML blocks and paragraphs of nothing but spaces and line breaks do not show. Other kinds
    // do, even when empty.
    static bool shown(const Block& block) {
        if (block.kind == BlockKind::html) return false;
        if (block.kind == BlockKind::paragraph) {
            for (const Cell& cell : block.text)
                if (!cell.lineBreak() && !cell.isSpace()) return true;
            return false;
        }
        return true;
    }

    // Hidden children are skipped before `first` changes, so blank lines fall only between blocks
    // that show. In a tight list `tight` leaves them out altogether.
    void blocks(const std::vector<std::unique_ptr<Block>>& children, Prefix& prefix, bool tight) {
        bool first = true;
        for (const auto& child : children) {
            if (!shown(*child)) continue;
            if (!first && !tight) blankLine(prefix, child->place);
            first = false;
            block(*child, prefix);
        }
    }

    // Depends on whether the prefix is used, so measure before writing the block's first line. The
    // result is at least 1, which leaves wrapping some room under any margin.
    int available(const Prefix& prefix) const { return std::max(width_ - prefix.width(), 1); }

    // Whether a margin of `more` cells inside `prefix` leaves the text room.
    bool roomFor(const Prefix& prefix, int more) const {
        // The wider of the two margins decides. At width 80 with 68 cells taken, two more leave
        // 10, which is enough; with 69 taken they leave 9, and the margin is not added.
        const int widest =
            std::max(static_cast<int>(prefix.first.size()), static_cast<int>(prefix.rest.size()));
        return width_ - widest - more >= LEAST_ROOM;
    }

    // The room is measured once, before the first row takes the marker, and holds for all rows of
    // the text.
    void wrapped(const Cells& cells, Prefix& prefix, SourceOffset place) {
        for (Cells& row : wrapCells(cells, available(prefix))) line(prefix, std::move(row), place);
    }

    void block(const Block& b, Prefix& prefix) {
        collectLinks(b);
        switch (b.kind) {
            case BlockKind::paragraph:
                wrapped(b.text, prefix, b.place);
                return;
            case BlockKind::heading:
                heading(b, prefix);
                return;
            case BlockKind::code:
                code(b, prefix);
                return;
            case BlockKind::rule:
                line(prefix, repeated("─", available(prefix), colour::MARGIN), b.place);
                return;
            case BlockKind::quote: {
                const Cells margin = roomFor(prefix, 2) ? text("│ ", colour::MARGIN) : Cells{};
                Prefix inner = prefix.nested(margin, margin);
                blocks(b.children, inner, false);
                // nested() has already used up the outer prefix, so an empty quote writes its
                // margin here. Otherwise the marker of a list item around it would not appear.
                if (!inner.used) line(inner, {}, b.place);
                return;
            }
            case BlockKind::alert:
                alert(b, prefix);
                return;
            case BlockKind::bulletList:
            case BlockKind::orderedList:
                list(b, prefix);
                return;
            case BlockKind::table:
                table(b, prefix);
                return;
            default:
                blocks(b.children, prefix, false);
                return;
        }
    }

    // Other containers reach block() for their children, which collects the links there. A table's
    // rows and cells are drawn as a whole and never go through block(), so their links are
    // gathered here.
    void collectLinks(const Block& b) {
        links_.insert(links_.end(), b.links.begin(), b.links.end());
        if (b.kind == BlockKind::table)
            for (const auto& row : b.children)
                for (const auto& cell : row->children)
                    links_.insert(links_.end(), cell->links.begin(), cell->links.end());
    }

    // The addresses of the links since the last list, under the text.
    void flushLinks(Prefix& prefix) {
        if (links_.empty()) return;
        // `prefix` serves this blank line alone; the addresses themselves start at the left edge.
        if (!lastLineBlank()) blankLine(prefix, links_.front().place);
        for (const Link& link : links_) {
            const Cells number =
                text("[" + std::to_string(link.number) + "] ", colour::LINK_NUMBER);
            const Cells& address = link.address;
            const int room = std::max(width_ - width(number), 1);
            bool firstRow = true;
            // Addresses are cut at a fixed number of cells, not at words. At width 80 "[1] "
            // leaves a room of 76, so an address of 100 cells takes rows of 76 and 24, the second
            // indented by four. The firstRow test gives an empty address a row with its number.
            for (size_t at = 0; at < address.size() || firstRow; at += static_cast<size_t>(room)) {
                const size_t end = std::min(address.size(), at + static_cast<size_t>(room));
                Cells row(address.begin() + static_cast<long>(at),
                          address.begin() + static_cast<long>(end));
                const Cells lead = firstRow ? number : repeated(" ", width(number), colour::TEXT);
                Prefix none;
                line(none, joined(lead, row), link.place);
                firstRow = false;
            }
        }
        // Emptied so that the next call lists only the links collected after this one.
        links_.clear();
    }

    // Compares addresses with current_, so only the top-level heading chosen by topBlock() is
    // drawn as the title or a section. A heading inside a quote or list matches neither and is
    // wrapped as coloured text.
    void heading(const Block& b, Prefix& prefix) {
        if (&b == current_.title) {
            titleBlock(b);
            return;
        }
        if (&b == current_.section) {
            sectionHeading(b, current_.label);
            return;
        }
        wrapped(recoloured(b.text, colour::HEADING), prefix, b.place);
    }

    void titleBlock(const Block& b) {
        // The two cells taken off are the sides of the frame. The minimum of 4 keeps the wrapping
        // width below at 2 or more, at the price of a box wider than a very narrow page.
        const int inner = std::max(width_ - 2, 4);
        Prefix none;
        line(none,
             joined(
                 joined(text("╔", colour::TITLE_FRAME), repeated("═", inner, colour::TITLE_FRAME)),
                 text("╗", colour::TITLE_FRAME)),
             b.place);
        for (const Cells& row : wrapCells(recoloured(b.text, colour::TITLE), inner - 2)) {
            // The text is centred, an odd cell going to the right: at width 80 `inner` is 78, a
            // title of 9 cells leaves 69, and these become 34 before and 35 after.
            const int space = inner - width(row);
            Cells cells = text("║", colour::TITLE_FRAME);
            cells = joined(cells, repeated(" ", space / 2, colour::TITLE));
            cells = joined(cells, row);
            cells = joined(cells, repeated(" ", space - space / 2, colour::TITLE));
            cells = joined(cells, text("║", colour::TITLE_FRAME));
            line(none, cells, b.place);
        }
        line(none,
             joined(
                 joined(text("╚", colour::TITLE_FRAME), repeated("═", inner, colour::TITLE_FRAME)),
                 text("╝", colour::TITLE_FRAME)),
             b.place);
        // The contents page follows, written once the sections are known.
        if (plan_.sectionLevel != 0) {
            lines_.markInsertion();
            // After a title the contents page ends with an entry and not a blank line, so the
            // block that follows still has to write its own.
            lastBlank_ = false;
        }
    }

    // A label gives four cells, " F1 " or " F10", so that the titles in the contents page line up.
    // No label gives no cells, and the contents page fills in the four spaces itself.
    Cells keyCells(std::optional<char> label) const {
        if (!label) return {};
        const std::string key = *label == '0' ? " F10" : std::string(" F") + *label + " ";
        return text(key, colour::SECTION_KEY);
    }

    // The contents page's lines; a blank line opens it unless it opens
    // the document.
    std::vector<OutLine> contentsPage() const {
        std::vector<OutLine> out;
        auto add = [&out](Cells cells, SourceOffset place) {
            OutLine line;
            line.cells = std::move(cells);
            line.place = place;
            out.push_back(std::move(line));
        };
        // Reads the first section, so there must be one; finish() checks that before calling.
        const SourceOffset place = sections_.front().place;
        if (plan_.hasTitle) add({}, place);
        add(text("Contents", colour::HEADING, place), place);
        add({}, place);
        for (const Section& section : sections_) {
            Cells entry = text(" ", colour::TEXT);
            entry = joined(
                entry, section.label ? keyCells(section.label) : repeated(" ", 4, colour::TEXT));
            entry = joined(entry, text(" ", colour::TEXT));
            // The entry before a title is one space, four cells of key and one space, so at width
            // 80 the title has 74.
            const int room = std::max(width_ - width(entry), 1);
            std::vector<Cells> rows = wrapCells(section.title, room);
            add(joined(entry, rows.front()), section.place);
            // Further rows of a long title are indented by the width of the entry, so they stand
            // under the title and not under the key.
            for (size_t i = 1; i < rows.size(); ++i)
                add(joined(repeated(" ", width(entry), colour::TEXT), rows[i]), section.place);
        }
        return out;
    }

    void sectionHeading(const Block& b, std::optional<char> label) {
        Prefix none;
        // Whatever has gathered in links_ goes above the heading, at the left edge.
        flushLinks(none);
        // topBlock() may have written a blank line already. It still ends the output if no links
        // followed it, and none is added; after a list of addresses this line separates them from
        // the heading.
        if (lineCount_ > 0 && !lastLineBlank()) line(none, {}, b.place);
        Cells lead = joined(keyCells(label), text("═╡ ", colour::SECTION_BAR));
        // The 3 keeps room for " ╞" and at least one "═" after the title. At width 80 a lead with
        // a key takes 7 cells, so the title gets 70 and a full row ends with a bar of one cell.
        const int room = std::max(width_ - width(lead) - 3, 1);
        std::vector<Cells> rows = wrapCells(recoloured(b.text, colour::HEADING), room);
        for (size_t i = 0; i < rows.size(); ++i) {
            Cells cells = i == 0 ? lead : repeated(" ", width(lead), colour::TEXT);
            cells = joined(cells, rows[i]);
            // Just the last row is closed and filled up to the width with the bar.
            if (i + 1 == rows.size()) {
                cells = joined(cells, text(" ╞", colour::SECTION_BAR));
                cells = joined(
                    cells, repeated("═", std::max(width_ - width(cells), 0), colour::SECTION_BAR));
            }
            // The label goes with the first row alone, so a heading that wraps still carries one
            // mark.
            line(none, cells, b.place, i == 0 ? label : std::nullopt);
        }
    }

    // Code is not wrapped, so these rows may be wider than the page. codeLines and codeLinePlaces
    // run in parallel, one place for each line. An empty block still writes its indent, which also
    // brings out a pending list marker.
    void code(const Block& b, Prefix& prefix) {
        const Cells indent = repeated(" ", CODE_INDENT, colour::TEXT);
        if (b.codeLines.empty()) line(prefix, indent, b.place);
        for (size_t i = 0; i < b.codeLines.size(); ++i)
            line(prefix, joined(indent, recoloured(b.codeLines[i], colour::CODE)),
                 b.codeLinePlaces[i]);
    }

    // An alert: its label in the top of a box open on the right, its blocks
    // inside the box's margin.
    void alert(const Block& b, Prefix& prefix) {
        // Measured before the top row uses the prefix, and used again for the bottom one.
        const int room = available(prefix);
        Cells top = joined(text("┌─ ", colour::ALERT), text(b.label, colour::ALERT, b.place));
        top = joined(top, text(" ", colour::ALERT));
        // With a room of 80, "┌─ Note " takes 8 cells and 72 follow. A label wider than the room
        // gives a negative count and so no bar.
        top = joined(top, repeated("─", room - width(top), colour::ALERT));
        line(prefix, top, b.place);
        const Cells margin = roomFor(prefix, 2) ? text("│ ", colour::ALERT) : Cells{};
        Prefix inner = prefix.nested(margin, margin);
        blocks(b.children, inner, false);
        // An alert whose blocks wrote nothing gets one row with its margin between the top and the
        // bottom.
        if (!inner.used) blankLine(inner, b.place);
        line(prefix, joined(text("└", colour::ALERT), repeated("─", room - 1, colour::ALERT)),
             b.place);
    }

    void list(const Block& b, Prefix& prefix) {
        const bool ordered = b.kind == BlockKind::orderedList;
        const unsigned last = b.start + static_cast<unsigned>(b.children.size()) - 1;
        // The width comes from the last number, its full stop and a space. A list of five items
        // starting at 8 ends at 12, so the width is 4 and the first marker is padded to " 8. " to
        // line up with "12. ".
        const int markerWidth = ordered ? static_cast<int>(std::to_string(last).size()) + 2 : 2;
        static constexpr std::string_view BULLETS[] = {"•", "-", "·"};
        // The depth counts all the lists now open, numbered ones too, so a bullet list inside a
        // numbered one starts with "-". It is lowered again at the end, so lists side by side get
        // the same bullet.
        const std::string_view bullet = BULLETS[bulletDepth_ % 3];
        ++bulletDepth_;
        unsigned number = b.start;
        bool first = true;
        for (const auto& item : b.children) {
            if (!first && !b.tight) blankLine(prefix, item->place);
            first = false;
            std::string marker = ordered ? std::to_string(number++) + "." : std::string(bullet);
            // A task's box stands for the bullet, as GitHub draws it, and
            // follows a number.
            if (item->task != Task::none) {
                const std::string box = item->task == Task::done ? "[x]" : "[ ]";
                marker = ordered ? marker + " " + box : box;
            }
            Cells markerCells = text(marker, colour::TEXT, item->place);
            // Numbers are right-aligned, so that the texts of the items align.
            while (ordered && width(markerCells) < markerWidth - 1)
                markerCells.insert(markerCells.begin(), Cell::of(" ", colour::TEXT));
            markerCells.push_back(Cell::of(" ", colour::TEXT));
            // Measured from the finished marker and not from markerWidth, because a task's box
            // makes it wider: "1. [x] " hangs its text by 7 cells.
            const int hang = width(markerCells);
            // Too deep for a hanging indent, the marker still opens the item.
            Prefix inner = prefix.nested(
                markerCells, repeated(" ", roomFor(prefix, hang) ? hang : 0, colour::TEXT));
            blocks(item->children, inner, b.tight);
            // An item without anything to show still gets a row with its marker.
            if (!inner.used) line(inner, {}, item->place);
        }
        --bulletDepth_;
    }

    // The table is drawn to the room left beside the margin, and its rows all carry the table's
    // own place.
    void table(const Block& b, Prefix& prefix) {
        for (Cells& row : drawTable(b, available(prefix))) line(prefix, std::move(row), b.place);
    }

    const int width_;
    // The source index and the sink are held by reference, so both must outlive the layout.
    const SourceIndex& source_;
    LineSink& lines_;
    const HeadingPlan plan_;
    Layout layout_;
    // The margin of top-level blocks. Both its parts stay empty, so it makes no difference whether
    // it has been used.
    Prefix top_;
    bool firstTop_ = true;
    bool titleSeen_ = false;
    Current current_;
    const Block* streamed_ = nullptr;  // the top-level paragraph laid out as it is read
    // Holds a wrapper only while streamed_ is set; topBlock() finishes it and clears both
    // together.
    std::optional<WrapStream> wrap_;
    // Includes one for a contents page that is to open the document. It is only ever compared with
    // zero.
    size_t lineCount_ = 0;
    bool lastBlank_ = false;
    std::vector<Section> sections_;
    std::vector<Link> links_;
    int bulletDepth_ = 0;
};

StreamingLayout::StreamingLayout(int width, const SourceIndex& source, LineSink& lines,
                                 HeadingPlan plan)
    : layouter_(std::make_unique<Layouter>(width, source, lines, plan)) {}

// Defaulted here, where Layouter is a complete type; the header only declares it, and unique_ptr
// cannot delete an incomplete type.
StreamingLayout::~StreamingLayout() = default;

void StreamingLayout::block(const Block& block) { layouter_->topBlock(block); }

void StreamingLayout::paragraphText(const Block& paragraph, const Cells& text, size_t count) {
    layouter_->paragraphText(paragraph, text, count);
}

Layout StreamingLayout::finish() { return layouter_->finish(); }

}  // namespace selfdoc::markdown
