#include "markdown/markdown_parser.h"

#include <md4c.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "authoring/typography_pass.h"
#include "markdown/html_entities.h"

namespace selfdoc::markdown {
namespace {

constexpr int TAB_STOP = 4;
// The cells of a top-level paragraph held before they go to the layout.
constexpr size_t STREAMED_PIECE = 4096;

class TreeBuilder {
public:
    TreeBuilder(const SourceIndex& source, BlockSink& blocks, bool nearForms)
        : index_(source), source_(source.source()), nearForms_(nearForms), blocks_(blocks) {
        document_.kind = BlockKind::document;
        document_.place = 1;
        open_.push_back(Open{&document_, false});
    }

    // Front matter ("---" lines around YAML) is metadata, never text: md4c
    // reads what follows it, and its title, when it has one, is the
    // document's title.
    void frontMatter(const FrontMatter& matter) {
        lastEnd_ = matter.length;
        lastOffset_ = static_cast<SourceOffset>(matter.length + 1);
        if (matter.title.empty()) return;
        auto heading = std::make_unique<Block>();
        heading->kind = BlockKind::heading;
        heading->level = 1;
        heading->frontMatterTitle = true;
        heading->place = matter.titlePlace;
        addCharacters(heading->text, matter.title, matter.titlePlace, true);
        for (const Cell& cell : heading->text) result_.title += cell.character();
        document_.children.push_back(std::move(heading));
    }

    ParsedMarkdown finish() {
        if (flattenPending_) flattenWarning(lastOffset_);
        completeTopBlocks();
        // Blocks that no text followed keep the places they have.
        placeless_.clear();
        handOver();
        markupWarning();
        result_.replacements = tally_.replacements();
        return std::move(result_);
    }

    void enterBlock(MD_BLOCKTYPE type, void* detail) {
        strayFrom_.reset();
        Block* parent = open_.back().block;
        // A tight item's text comes straight inside the item; it ends
        // where a block of the item starts.
        if (looseText_ == parent) looseText_ = nullptr;
        if (type == MD_BLOCK_DOC) return;  // the root is already open
        // A new top-level block: those before it are complete.
        if (parent == &document_) {
            completeTopBlocks();
            streaming_ = Streaming{};
        }
        if (type == MD_BLOCK_THEAD || type == MD_BLOCK_TBODY) {
            inHeader_ = type == MD_BLOCK_THEAD;
            return;  // rows go straight into the table
        }
        const bool container = type == MD_BLOCK_QUOTE || type == MD_BLOCK_UL || type == MD_BLOCK_OL;
        // Past the deepest nesting the screen shows, lists and quotes add
        // no level: their blocks go into the deepest one kept, each item's
        // text a paragraph of its own.
        if ((container && nesting_ >= DEEPEST_NESTING) ||
            (type == MD_BLOCK_LI && open_.back().flattened)) {
            if (!flattenWarned_) flattenPending_ = flattenWarned_ = true;
            looseText_ = nullptr;
            open_.push_back(Open{parent, true});
            return;
        }
        auto block = std::make_unique<Block>();
        block->place = lastOffset_;
        switch (type) {
            case MD_BLOCK_QUOTE:
                block->kind = BlockKind::quote;
                break;
            case MD_BLOCK_UL:
                block->kind = BlockKind::bulletList;
                block->tight = static_cast<MD_BLOCK_UL_DETAIL*>(detail)->is_tight != 0;
                break;
            case MD_BLOCK_OL: {
                const auto* ol = static_cast<MD_BLOCK_OL_DETAIL*>(detail);
                block->kind = BlockKind::orderedList;
                block->tight = ol->is_tight != 0;
                block->start = ol->start;
                break;
            }
            case MD_BLOCK_LI: {
                block->kind = BlockKind::item;
                const auto* li = static_cast<MD_BLOCK_LI_DETAIL*>(detail);
                if (li->is_task) block->task = li->task_mark == ' ' ? Task::open : Task::done;
                break;
            }
            case MD_BLOCK_HR:
                block->kind = BlockKind::rule;
                break;
            case MD_BLOCK_H:
                block->kind = BlockKind::heading;
                block->level = static_cast<int>(static_cast<MD_BLOCK_H_DETAIL*>(detail)->level);
                break;
            case MD_BLOCK_CODE:
                block->kind = BlockKind::code;
                codeLineEnded_ = false;
                break;
            case MD_BLOCK_HTML:
                block->kind = BlockKind::html;
                break;
            case MD_BLOCK_P:
                block->kind = BlockKind::paragraph;
                break;
            case MD_BLOCK_TABLE:
                block->kind = BlockKind::table;
                break;
            case MD_BLOCK_TR:
                block->kind = BlockKind::tableRow;
                block->headerRow = inHeader_;
                break;
            case MD_BLOCK_TH:
            case MD_BLOCK_TD: {
                block->kind = BlockKind::tableCell;
                const MD_ALIGN align = static_cast<MD_BLOCK_TD_DETAIL*>(detail)->align;
                block->alignment = align == MD_ALIGN_RIGHT    ? Alignment::right
                                   : align == MD_ALIGN_CENTER ? Alignment::centre
                                                              : Alignment::left;
                break;
            }
            default:
                break;
        }
        if (container) ++nesting_;
        Block* raw = block.get();
        parent->children.push_back(std::move(block));
        open_.push_back(Open{raw, false});
        placeless_.push_back(raw);
    }

    void leaveBlock(MD_BLOCKTYPE type) {
        strayFrom_.reset();
        if (type == MD_BLOCK_DOC || type == MD_BLOCK_THEAD || type == MD_BLOCK_TBODY) return;
        if (open_.size() <= 1) return;
        const Open closed = open_.back();
        open_.pop_back();
        if (closed.flattened) {
            looseText_ = nullptr;
            return;
        }
        if (looseText_ == closed.block) looseText_ = nullptr;
        if (closed.block == lastHtmlBlock_) lastHtmlBlock_ = nullptr;
        const BlockKind kind = closed.block->kind;
        if (kind == BlockKind::quote || kind == BlockKind::bulletList ||
            kind == BlockKind::orderedList)
            --nesting_;
        if (kind == BlockKind::quote) makeAlert(*closed.block);
    }

    void enterSpan(MD_SPANTYPE type, void* detail) {
        switch (type) {
            case MD_SPAN_EM:
                spans_.push_back(OpenSpan{type, colour::EMPHASIS, {}});
                break;
            case MD_SPAN_STRONG:
                spans_.push_back(OpenSpan{type, colour::STRONG, {}});
                break;
            case MD_SPAN_CODE:
                spans_.push_back(OpenSpan{type, colour::CODE, {}});
                break;
            case MD_SPAN_DEL:
                spans_.push_back(OpenSpan{type, colour::STRUCK, {}});
                break;
            case MD_SPAN_A: {
                const auto* a = static_cast<MD_SPAN_A_DETAIL*>(detail);
                OpenSpan span{type, colour::LINK, {}};
                span.address = attributeCells(a->href);
                span.firstCell = textBlock()->text.size();
                spans_.push_back(std::move(span));
                break;
            }
            case MD_SPAN_IMG:
                spans_.push_back(OpenSpan{type, 0, {}});  // its alt text keeps the colour
                break;
            default:
                break;
        }
    }

    // md4c's pairing is not trusted: it can close an emphasis it never
    // opened (a "*" in a link's address taken as the opening of one later
    // in the paragraph). A close without its open changes nothing, and the
    // delimiter md4c took for it is kept as text.
    void leaveSpan(MD_SPANTYPE type) {
        if (type != MD_SPAN_EM && type != MD_SPAN_STRONG && type != MD_SPAN_CODE &&
            type != MD_SPAN_A && type != MD_SPAN_IMG && type != MD_SPAN_DEL)
            return;
        auto open = std::find_if(spans_.rbegin(), spans_.rend(),
                                 [type](const OpenSpan& span) { return span.type == type; });
        if (open == spans_.rend()) {
            strayFrom_ = lastEnd_;
            return;
        }
        OpenSpan span = std::move(*open);
        spans_.erase(std::next(open).base());
        if (type == MD_SPAN_A) closeLink(span);
    }

    void text(MD_TEXTTYPE type, const MD_CHAR* text, MD_SIZE size) {
        const std::string_view piece(text, size);
        SourceOffset offset = index_.offsetOf(text);
        if (type == MD_TEXT_NULLCHAR) offset = nulOffset();
        if (offset != NO_OFFSET) {
            lastOffset_ = offset;
            for (Block* block : placeless_) block->place = offset;
            placeless_.clear();
            handOver();
            if (flattenPending_) flattenWarning(offset);
        }
        Block* block = open_.back().block;
        if (type == MD_TEXT_HTML) {
            htmlLeftOut(block->kind == BlockKind::html, offset);
            noteEnd(offset, size);
            return;
        }
        if (block->kind == BlockKind::html) {
            noteEnd(offset, size);
            return;
        }
        if (block->kind == BlockKind::code) {
            codeText(*block, piece, offset);
            noteEnd(offset, size);
            return;
        }
        Block& into = *textBlock();
        keepStrayDelimiter(into.text, offset);
        switch (type) {
            case MD_TEXT_BR:
                into.text.push_back(Cell::lineBreakAt(offset));
                break;
            case MD_TEXT_SOFTBR:
                addCharacters(into.text, " ", offset, false);
                break;
            case MD_TEXT_NULLCHAR:
                // A NUL byte passes as it does in a text document.
                push(into.text, std::string_view("\0", 1), offset);
                break;
            case MD_TEXT_ENTITY:
                if (const std::optional<std::string> decoded = decodeEntity(piece)) {
                    addCharacters(into.text, *decoded, offset, false);
                    break;
                }
                addCharacters(into.text, piece, offset, true);
                break;
            default:
                if (type == MD_TEXT_NORMAL) findMarkup(piece, offset);
                addCharacters(into.text, piece, offset, true);
                break;
        }
        noteEnd(offset, type == MD_TEXT_NULLCHAR ? 1 : size);
        streamParagraph(into);
    }

private:
    struct Open {
        Block* block;
        bool flattened;  // a list, quote or item past the deepest nesting: no block of its own
    };

    struct OpenSpan {
        MD_SPANTYPE type;
        uint8_t colour;  // 0: the span keeps the colour around it
        Cells address;   // a link's
        size_t firstCell = 0;
    };

    // The document's blocks so far are complete; they are handed over once
    // no block among them waits for its place (a rule or an empty block
    // takes that of the text after it).
    void completeTopBlocks() {
        for (auto& block : document_.children) complete_.push_back(std::move(block));
        document_.children.clear();
        if (placeless_.empty()) handOver();
    }

    // A long top-level paragraph is laid out while md4c reads it: its
    // cells go over in pieces, all but the last (the next character's pass
    // looks at it), unless a link is open (its text is compared with its
    // address when it closes) or no cell of it shows yet.
    void streamParagraph(Block& block) {
        if (block.text.size() < STREAMED_PIECE || open_.size() != 2 ||
            open_.back().block != &block || block.kind != BlockKind::paragraph ||
            !placeless_.empty() || !complete_.empty())
            return;
        for (const OpenSpan& span : spans_)
            if (span.type == MD_SPAN_A) return;
        if (!streaming_.shows) {
            for (size_t i = streaming_.looked; i < block.text.size(); ++i)
                if (!block.text[i].lineBreak() && !block.text[i].isSpace()) streaming_.shows = true;
            streaming_.looked = block.text.size();
            if (!streaming_.shows) return;
        }
        const size_t count = block.text.size() - 1;
        blocks_.paragraphText(block, block.text, count);
        block.text.erase(block.text.begin(), block.text.begin() + static_cast<long>(count));
        streaming_.looked = block.text.size();
    }

    void handOver() {
        for (const auto& block : complete_) blocks_.block(*block);
        complete_.clear();
    }

    void noteEnd(SourceOffset offset, size_t size) {
        if (offset != NO_OFFSET) lastEnd_ = offset - 1 + size;
    }

    // md4c hands a NUL over as text of its own, not in the source: it is
    // the first NUL byte after the text before it.
    SourceOffset nulOffset() {
        if (lastEnd_ >= source_.size()) return NO_OFFSET;
        const void* found = std::memchr(source_.data() + lastEnd_, 0, source_.size() - lastEnd_);
        if (!found) return NO_OFFSET;
        return static_cast<SourceOffset>(static_cast<const char*>(found) - source_.data()) + 1;
    }

    // The delimiters md4c took for a span it then closed without opening
    // lie between the text before the close and the text after it.
    void keepStrayDelimiter(Cells& cells, SourceOffset offset) {
        if (!strayFrom_) return;
        const size_t from = *strayFrom_;
        strayFrom_.reset();
        if (offset == NO_OFFSET || offset - 1 <= from) return;
        const std::string_view between = source_.substr(from, offset - 1 - from);
        if (between.find_first_not_of("*_") != std::string_view::npos) return;
        addCharacters(cells, between, static_cast<SourceOffset>(from + 1), true);
    }

    // selfdoc's own markup typed in Markdown prose (a colour code "~1F", a
    // label mark "~#5") shows as typed: the writer may have meant it as
    // markup, so the first is named, with how often such markup occurs.
    // md4c may hand the tilde over as a piece of its own.
    void findMarkup(std::string_view piece, SourceOffset offset) {
        const auto isHex = [](char c) {
            return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
        };
        std::string text(piece);
        SourceOffset start = offset;
        if (tildeAt_ != NO_OFFSET && offset != NO_OFFSET && tildeAt_ + 1 == offset) {
            text.insert(0, 1, '~');
            start = tildeAt_;
        }
        tildeAt_ = NO_OFFSET;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] != '~') continue;
            if (i + 1 == text.size()) {
                if (offset != NO_OFFSET) tildeAt_ = static_cast<SourceOffset>(start + i);
                break;
            }
            const bool code = i + 2 < text.size() && isHex(text[i + 1]) && isHex(text[i + 2]);
            const bool label = text[i + 1] == '#' && i + 2 < text.size() && text[i + 2] != ' ';
            if (!code && !label) continue;
            if (markupCount_++ == 0) {
                markupFirst_ = text.substr(i, 3);
                markupPlace_ =
                    start == NO_OFFSET ? lastOffset_ : static_cast<SourceOffset>(start + i);
            }
            i += 2;
        }
    }

    void markupWarning() {
        if (markupCount_ == 0) return;
        result_.warnings.push_back(
            {index_.place(markupPlace_),
             "selfdoc's markup \"" + markupFirst_ + "\" in Markdown shows as typed" +
                 (markupCount_ == 1 ? std::string(" (only here)")
                                    : " (here first; " + std::to_string(markupCount_) +
                                          " times in the document)") +
                 ": Markdown's own marks give colours and sections; to use selfdoc's markup, "
                 "read the document as text (--from text), or convert it (selfdoc convert) and "
                 "add the markup to the result"});
    }

    // GitHub's alerts: a quote whose first line is "[!NOTE]" (TIP,
    // IMPORTANT, WARNING, CAUTION) and nothing else is a box with the
    // label; the marker's line is no text of it.
    void makeAlert(Block& quote) const {
        static constexpr std::pair<std::string_view, const char*> KINDS[] = {
            {"NOTE", "Note"},       {"TIP", "Tip"},         {"IMPORTANT", "Important"},
            {"WARNING", "Warning"}, {"CAUTION", "Caution"},
        };
        if (quote.children.empty() || quote.children.front()->kind != BlockKind::paragraph) return;
        Block& first = *quote.children.front();
        Cells& text = first.text;
        size_t end = 0;
        std::string marker;
        while (end < text.size() && !text[end].lineBreak() && !text[end].isSpace())
            marker += text[end++].character();
        if (marker.size() < 4 || marker.compare(0, 2, "[!") != 0 || marker.back() != ']') return;
        std::string name = marker.substr(2, marker.size() - 3);
        for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        const auto kind = std::find_if(std::begin(KINDS), std::end(KINDS),
                                       [&](const auto& k) { return k.first == name; });
        if (kind == std::end(KINDS)) return;
        // The marker ends its line: a line break, or the soft one md4c
        // hands over as a space at the line's end in the source.
        if (end < text.size() && !text[end].lineBreak() && !endsLine(text[end])) return;
        text.erase(text.begin(), text.begin() + static_cast<long>(std::min(end + 1, text.size())));
        if (text.empty()) quote.children.erase(quote.children.begin());
        quote.kind = BlockKind::alert;
        quote.label = kind->second;
    }

    // md4c hands a soft break over from no place in the source.
    bool endsLine(const Cell& cell) const {
        if (!cell.isSpace()) return false;
        if (cell.source == NO_OFFSET) return true;
        if (cell.source > source_.size()) return false;
        const char c = source_[cell.source - 1];
        return c == '\n' || c == '\r';
    }

    void flattenWarning(SourceOffset offset) {
        flattenPending_ = false;
        result_.warnings.push_back(
            {index_.place(offset),
             "lists and quotes nested deeper than " + std::to_string(DEEPEST_NESTING) +
                 " levels are flattened into the " + std::to_string(DEEPEST_NESTING) +
                 "th: each level takes at least two of the screen's 80 columns, so no deeper "
                 "level can show"});
    }

    // The block inline text goes into: the open one, or for a tight list
    // item (and a list or quote past the deepest nesting) the paragraph
    // that stands for its text.
    Block* textBlock() {
        Block* block = open_.back().block;
        switch (block->kind) {
            case BlockKind::item:
            case BlockKind::quote:
            case BlockKind::bulletList:
            case BlockKind::orderedList:
            case BlockKind::document:
                break;
            default:
                return block;
        }
        if (looseText_ != block) {
            auto text = std::make_unique<Block>();
            text->kind = BlockKind::paragraph;
            text->place = lastOffset_;
            block->children.push_back(std::move(text));
            looseText_ = block;
        }
        return block->children.back().get();
    }

    uint8_t currentColour() const {
        for (auto span = spans_.rbegin(); span != spans_.rend(); ++span)
            if (span->colour != 0) return span->colour;
        return colour::TEXT;
    }

    // Appends the characters of `text` as cells through the typography
    // pass, each at its own place when `fromSource` (they are the source's
    // own bytes), else all at `offset`.
    void addCharacters(Cells& cells, std::string_view text, SourceOffset offset, bool fromSource) {
        SourceOffset at = offset;
        for (size_t i = 0; i < text.size();) {
            const bool afterInvalid = !cells.empty() && cells.back().invalid();
            PassedCharacter c = passCharacter(text.substr(i), afterInvalid);
            if (!nearForms_) c.form.reset();
            const std::string_view character = text.substr(i, c.length);
            i += c.length;
            const char32_t cp = c.decoded.length == 0 ? 0 : c.decoded.cp;
            if (c.decoded.length != 0 && (cp == '\t' || cp == '\n' || cp == '\r')) {
                push(cells, " ", at);
            } else if (c.form) {
                if (at != NO_OFFSET) {
                    const SourcePlace place = index_.place(at);
                    tally_.add(cp, place.line, place.column);
                }
                for (size_t k = 0; k < c.form->size();) {
                    const size_t n = std::max<size_t>(decodeCharacter(c.form->substr(k)).length, 1);
                    push(cells, c.form->substr(k, n), at);
                    k += n;
                }
            } else {
                push(cells, character, at);
            }
            if (fromSource && at != NO_OFFSET) at += static_cast<SourceOffset>(c.length);
        }
    }

    void push(Cells& cells, std::string_view character, SourceOffset offset) {
        cells.push_back(Cell::of(character, currentColour(), offset));
    }

    // A code block's text, line by line, tabs expanded to stops of four.
    void codeText(Block& block, std::string_view piece, SourceOffset offset) {
        SourceOffset at = offset;
        for (size_t i = 0; i < piece.size();) {
            if (block.codeLines.empty() || codeLineEnded_) {
                block.codeLines.emplace_back();
                block.codeLinePlaces.push_back(at);
                codeLineEnded_ = false;
            }
            Cells& line = block.codeLines.back();
            const char c = piece[i];
            if (c == '\n' || c == '\r') {
                codeLineEnded_ = c == '\n';
                ++i;
                if (at != NO_OFFSET) ++at;
                continue;
            }
            if (c == '\t') {
                const size_t stop = TAB_STOP - line.size() % TAB_STOP;
                for (size_t k = 0; k < stop; ++k) push(line, " ", at);
                ++i;
                if (at != NO_OFFSET) ++at;
                continue;
            }
            const size_t length = std::max<size_t>(decodeCharacter(piece.substr(i)).length, 1);
            addCharacters(line, piece.substr(i, length), at, false);
            i += length;
            if (at != NO_OFFSET) at += static_cast<SourceOffset>(length);
        }
    }

    void htmlLeftOut(bool block, SourceOffset offset) {
        const SourcePlace place = index_.place(offset);
        if (block) {
            Block* html = open_.back().block;
            if (html == lastHtmlBlock_) return;
            lastHtmlBlock_ = html;
            result_.warnings.push_back(
                {place,
                 "HTML block left out: the viewer shows text, not HTML; write it in Markdown to "
                 "keep it"});
            return;
        }
        if (!htmlLines_.insert(place.line).second) return;
        result_.warnings.push_back(
            {place,
             "inline HTML left out of this line: the viewer shows text, not HTML; write it in "
             "Markdown to keep it"});
    }

    static std::string joinedCharacters(const Cells& cells, size_t from = 0) {
        std::string text;
        for (size_t i = from; i < cells.size(); ++i) text += cells[i].character();
        return text;
    }

    void closeLink(OpenSpan& link) {
        Block& block = *textBlock();
        const std::string shown = joinedCharacters(block.text, link.firstCell);
        const std::string address = joinedCharacters(link.address);
        // An address shown as its own text (an autolink) needs no number.
        if (address.empty() || shown == address || "mailto:" + shown == address ||
            "http://" + shown == address)
            return;
        const int number = ++result_.linkCount;
        const SourceOffset place =
            link.firstCell < block.text.size() ? block.text[link.firstCell].source : lastOffset_;
        for (Cell& cell : link.address)
            if (cell.source == NO_OFFSET) cell.source = place;
        block.links.push_back(Link{number, std::move(link.address), place});
        spans_.push_back(OpenSpan{MD_SPAN_A, colour::LINK_NUMBER, {}});
        addCharacters(block.text, "[" + std::to_string(number) + "]", NO_OFFSET, false);
        spans_.pop_back();
    }

    // A link's address as cells, through the same character pass as the
    // text; where md4c made the text itself (escapes, entities), at the
    // place the link starts.
    Cells attributeCells(const MD_ATTRIBUTE& attribute) {
        Cells cells;
        const SourceOffset linkStart = static_cast<SourceOffset>(lastEnd_ + 1);
        for (unsigned i = 0; attribute.substr_offsets[i] < attribute.size; ++i) {
            const std::string_view piece(
                attribute.text + attribute.substr_offsets[i],
                attribute.substr_offsets[i + 1] - attribute.substr_offsets[i]);
            const SourceOffset offset = index_.offsetOf(piece.data());
            const SourceOffset at = offset == NO_OFFSET ? linkStart : offset;
            if (attribute.substr_types[i] == MD_TEXT_ENTITY) {
                const std::optional<std::string> decoded = decodeEntity(piece);
                addCharacters(cells, decoded ? *decoded : std::string(piece), at, !decoded);
            } else if (attribute.substr_types[i] == MD_TEXT_NULLCHAR) {
                push(cells, std::string_view("\0", 1), at);
            } else {
                addCharacters(cells, piece, at, offset != NO_OFFSET);
            }
        }
        for (Cell& cell : cells) cell.colour = colour::TEXT;
        return cells;
    }

    const SourceIndex& index_;
    std::string_view source_;
    const bool nearForms_;  // characters code page 437 lacks are replaced by their near forms
    BlockSink& blocks_;
    Block document_;
    struct Streaming {
        bool shows = false;  // a cell of the open top-level paragraph shows
        size_t looked = 0;   // its cells looked at for that
    } streaming_;
    std::vector<std::unique_ptr<Block>> complete_;  // top-level blocks not handed over yet
    ParsedMarkdown result_;
    ReplacementTally tally_;
    std::vector<Open> open_;
    std::vector<Block*> placeless_;  // blocks entered before any text
    std::vector<OpenSpan> spans_;
    Block* looseText_ = nullptr;  // the block whose text paragraph is open
    Block* lastHtmlBlock_ = nullptr;
    std::set<int> htmlLines_;
    SourceOffset lastOffset_ = 1;
    size_t lastEnd_ = 0;               // the byte after the last text from the source
    std::optional<size_t> strayFrom_;  // after a close without its open: where its text ended
    int nesting_ = 0;                  // the lists and quotes open
    size_t markupCount_ = 0;           // selfdoc markup typed in the prose
    std::string markupFirst_;
    SourceOffset markupPlace_ = NO_OFFSET;
    SourceOffset tildeAt_ = NO_OFFSET;  // a tilde ending the last piece of text
    bool flattenPending_ = false;
    bool flattenWarned_ = false;
    bool inHeader_ = false;
    bool codeLineEnded_ = false;
};

TreeBuilder& builder(void* userdata) { return *static_cast<TreeBuilder*>(userdata); }

// The line of `text` starting at `at`, without its line end, and where the
// next starts.
std::string_view lineAt(std::string_view text, size_t at, size_t& next) {
    const size_t end = std::min(text.find('\n', at), text.size());
    next = end == text.size() ? end : end + 1;
    std::string_view line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

std::string_view trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

}  // namespace

FrontMatter findFrontMatter(std::string_view source) {
    FrontMatter matter;
    bool mapping = false;
    size_t next = 0;
    if (trimmed(lineAt(source, 0, next)) != "---" || lineAt(source, 0, next).front() != '-')
        return matter;
    for (size_t at = next; at < source.size();) {
        size_t after = 0;
        const std::string_view line = lineAt(source, at, after);
        if (line == "---" || line == "...") {
            // YAML's mapping, a "key:" line at least: "---", a line and
            // "---" is a rule and a heading in Markdown.
            if (!mapping) return FrontMatter{};
            matter.length = after;
            return matter;
        }
        const size_t colon = line.find(':');
        if (colon != std::string_view::npos && colon > 0 && line[0] != ' ' && line[0] != '#')
            mapping = true;
        // A top-level "title:" (not one of a nested map), its quotes taken off.
        if (line.compare(0, 6, "title:") == 0 && matter.title.empty()) {
            std::string_view value = trimmed(line.substr(6));
            if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
                value.back() == value.front())
                value = value.substr(1, value.size() - 2);
            matter.title = std::string(value);
            matter.titlePlace = static_cast<SourceOffset>(
                value.empty() ? at + 1 : static_cast<size_t>(value.data() - source.data()) + 1);
        }
        at = after;
    }
    return FrontMatter{};  // never closed: no front matter, as on GitHub
}

HeadingPlan planHeadings(std::string_view source) {
    struct Counts {
        int depth = 0;
        int levels[7] = {};
    } counts;
    MD_PARSER parser{};
    parser.flags = MD_DIALECT_GITHUB;
    parser.enter_block = [](MD_BLOCKTYPE type, void* detail, void* userdata) {
        Counts& c = *static_cast<Counts*>(userdata);
        if (c.depth == 1 && type == MD_BLOCK_H)
            ++c.levels[std::clamp(static_cast<int>(static_cast<MD_BLOCK_H_DETAIL*>(detail)->level),
                                  1, 6)];
        ++c.depth;
        return 0;
    };
    parser.leave_block = [](MD_BLOCKTYPE, void*, void* userdata) {
        --static_cast<Counts*>(userdata)->depth;
        return 0;
    };
    parser.enter_span = [](MD_SPANTYPE, void*, void*) { return 0; };
    parser.leave_span = [](MD_SPANTYPE, void*, void*) { return 0; };
    parser.text = [](MD_TEXTTYPE, const MD_CHAR*, MD_SIZE, void*) { return 0; };
    // The front matter is read as parseMarkdown reads it: no heading of
    // the text, but its title is the title.
    const FrontMatter matter = findFrontMatter(source);
    md_parse(source.data() + matter.length, static_cast<MD_SIZE>(source.size() - matter.length),
             &parser, &counts);
    HeadingPlan plan;
    plan.hasTitle = counts.levels[1] > 0 || !matter.title.empty();
    for (int level = 1; level <= 6 && plan.sectionLevel == 0; ++level)
        if (counts.levels[level] > 1) plan.sectionLevel = level;
    return plan;
}

ParsedMarkdown parseMarkdown(const SourceIndex& source, BlockSink& blocks, bool nearForms) {
    TreeBuilder tree(source, blocks, nearForms);
    MD_PARSER parser{};
    // GitHub's Markdown: tables, strikethrough, task lists and autolinks.
    parser.flags = MD_DIALECT_GITHUB;
    parser.enter_block = [](MD_BLOCKTYPE type, void* detail, void* userdata) {
        builder(userdata).enterBlock(type, detail);
        return 0;
    };
    parser.leave_block = [](MD_BLOCKTYPE type, void*, void* userdata) {
        builder(userdata).leaveBlock(type);
        return 0;
    };
    parser.enter_span = [](MD_SPANTYPE type, void* detail, void* userdata) {
        builder(userdata).enterSpan(type, detail);
        return 0;
    };
    parser.leave_span = [](MD_SPANTYPE type, void*, void* userdata) {
        builder(userdata).leaveSpan(type);
        return 0;
    };
    parser.text = [](MD_TEXTTYPE type, const MD_CHAR* text, MD_SIZE size, void* userdata) {
        builder(userdata).text(type, text, size);
        return 0;
    };
    const std::string_view text = source.source();
    const FrontMatter matter = findFrontMatter(text);
    tree.frontMatter(matter);
    md_parse(text.data() + matter.length, static_cast<MD_SIZE>(text.size() - matter.length),
             &parser, &tree);
    return tree.finish();
}

}  // namespace selfdoc::markdown
