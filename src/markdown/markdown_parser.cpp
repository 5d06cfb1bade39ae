/*
 * Turns the callbacks of md4c into a tree of blocks whose inline text is held as coloured cells,
 * each with its place in the source. parseMarkdown runs md_parse over a TreeBuilder, whose stack
 * of open blocks follows the enter and leave calls, while a second stack holds the colours of the
 * open spans. Text goes to the innermost open block, gets its typography replaced on the way and
 * supplies the places of the blocks entered before it. Links are numbered when they close, and
 * HTML is dropped with a warning. Finally finish() moves the tree, the replacements, the warnings
 * and the link count out.
 */
#include "markdown/markdown_parser.h"

#include <md4c.h>

#include <algorithm>
#include <set>

#include "authoring/typography_pass.h"
#include "markdown/html_entities.h"

namespace selfdoc::markdown {
namespace {

// Counted in cells of the code line, not in bytes.
constexpr int TAB_STOP = 4;
constexpr std::string_view REPLACEMENT_CHARACTER = "\xEF\xBF\xBD";

// Raw Block pointers in the members stay valid while the tree grows, because each block is held by
// a unique_ptr and vectors of children move only the pointers.
class TreeBuilder {
public:
    // `source` must be the same buffer that md_parse reads: placeOf turns md4c's text pointers
    // into offsets by subtracting its start.
    explicit TreeBuilder(std::string_view source) : source_(source) {
        lineStarts_.push_back(0);
        // Holds the offset of each line's first byte in rising order, which the binary search of
        // placeOf relies on. "ab\ncd" gives 0 and 3.
        for (size_t i = 0; i < source.size(); ++i)
            if (source[i] == '\n') lineStarts_.push_back(i + 1);
        result_.document = std::make_unique<Block>();
        result_.document->kind = BlockKind::document;
        result_.document->place = {1, 1};
        // The root stays at the bottom of the stack for the whole parse, so open_.back() is valid
        // in every callback.
        open_.push_back(result_.document.get());
    }

    // Call it once, after md_parse has returned: it moves the result out and leaves the builder
    // without a document.
    ParsedMarkdown finish() {
        result_.replacements = tally_.replacements();
        return std::move(result_);
    }

    // Appends the new block to the open one and makes it the open one itself. The types that
    // return early from the switch push nothing, so leaveBlock must skip the same types or the
    // stack would go out of step.
    void enterBlock(MD_BLOCKTYPE type, void* detail) {
        Block* parent = open_.back();
        // A tight item's text comes straight inside the item; it ends
        // where a block of the item starts.
        if (looseText_ == parent) looseText_ = nullptr;
        auto block = std::make_unique<Block>();
        // A provisional place, that of the last text seen. The next text with a known place
        // overwrites it through placeless_; a block with no such text after it keeps this one.
        block->place = lastPlace_;
        switch (type) {
            case MD_BLOCK_DOC:
                return;  // the root is already open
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
            case MD_BLOCK_LI:
                block->kind = BlockKind::item;
                break;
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
            case MD_BLOCK_THEAD:
            case MD_BLOCK_TBODY:
                // The table stays on top of the stack, so a row entered next becomes its direct
                // child and learns from inHeader_ which part it belongs to.
                inHeader_ = type == MD_BLOCK_THEAD;
                return;  // rows go straight into the table
            case MD_BLOCK_TR:
                block->kind = BlockKind::tableRow;
                block->headerRow = inHeader_;
                break;
            case MD_BLOCK_TH:
            case MD_BLOCK_TD: {
                block->kind = BlockKind::tableCell;
                const MD_ALIGN align = static_cast<MD_BLOCK_TD_DETAIL*>(detail)->align;
                // A column without a stated alignment falls to the left along with those marked
                // left.
                block->alignment = align == MD_ALIGN_RIGHT    ? Alignment::right
                                   : align == MD_ALIGN_CENTER ? Alignment::centre
                                                              : Alignment::left;
                break;
            }
        }
        Block* raw = block.get();
        parent->children.push_back(std::move(block));
        open_.push_back(raw);
        placeless_.push_back(raw);
    }

    void leaveBlock(MD_BLOCKTYPE type) {
        if (type == MD_BLOCK_DOC || type == MD_BLOCK_THEAD || type == MD_BLOCK_TBODY) return;
        if (looseText_ == open_.back()) looseText_ = nullptr;
        open_.pop_back();
    }

    void enterSpan(MD_SPANTYPE type, void* detail) {
        switch (type) {
            case MD_SPAN_EM:
                colours_.push_back(colour::EMPHASIS);
                break;
            case MD_SPAN_STRONG:
                colours_.push_back(colour::STRONG);
                break;
            case MD_SPAN_CODE:
                colours_.push_back(colour::CODE);
                break;
            case MD_SPAN_A: {
                const auto* a = static_cast<MD_SPAN_A_DETAIL*>(detail);
                // textBlock() may create the paragraph of a tight item here. The link's text
                // starts at the cell count of this moment, and closeLink reads from that index to
                // the end of the block.
                links_.push_back(OpenLink{attributeText(a->href), textBlock()->text.size()});
                colours_.push_back(colour::LINK);
                break;
            }
            case MD_SPAN_IMG:
                ++images_;
                break;
            default:
                break;
        }
    }

    void leaveSpan(MD_SPANTYPE type) {
        switch (type) {
            case MD_SPAN_EM:
            case MD_SPAN_STRONG:
            case MD_SPAN_CODE:
                colours_.pop_back();
                break;
            case MD_SPAN_A:
                colours_.pop_back();
                closeLink();
                break;
            case MD_SPAN_IMG:
                --images_;
                break;
            default:
                break;
        }
    }

    // The order of the tests matters: HTML and code are dealt with before textBlock() is called,
    // since that call can add a paragraph to a tight item, and dropped HTML must not leave an
    // empty one behind.
    void text(MD_TEXTTYPE type, const MD_CHAR* text, MD_SIZE size) {
        const std::string_view piece(text, size);
        const SourcePlace place = placeOf(text);
        // Text md4c made itself has no place and must not overwrite a known one, so the waiting
        // blocks go on waiting for the next text from the source.
        if (place.line != 0) {
            lastPlace_ = place;
            // Several blocks can wait at once: a quote, a list, its item and a paragraph opened
            // together all get the place of the first text inside them. A rule has no text and
            // takes the place of what follows it.
            for (Block* block : placeless_) block->place = place;
            placeless_.clear();
        }
        Block* block = open_.back();
        if (type == MD_TEXT_HTML) {
            htmlLeftOut(block->kind == BlockKind::html, place);
            return;
        }
        // Other kinds of text inside an HTML block are dropped as well, without a further warning.
        if (block->kind == BlockKind::html) return;
        if (block->kind == BlockKind::code) {
            codeText(*block, piece, place);
            return;
        }
        Block& into = *textBlock();
        switch (type) {
            case MD_TEXT_BR: {
                Cell cell;
                cell.lineBreak = true;
                cell.place = place;
                into.text.push_back(cell);
                return;
            }
            case MD_TEXT_SOFTBR:
                // The newline becomes a space, so the layout is free to wrap the paragraph anew.
                addCharacters(into.text, " ", place, false);
                return;
            case MD_TEXT_NULLCHAR:
                addCharacters(into.text, REPLACEMENT_CHARACTER, place, false);
                return;
            case MD_TEXT_ENTITY: {
                // Decoded characters all keep the place of the entity's ampersand, since they are
                // not the source's own bytes. An entity that can't be decoded falls through and is
                // shown as it was written.
                const std::optional<std::string> decoded = decodeEntity(piece);
                if (decoded) {
                    addCharacters(into.text, *decoded, place, false);
                    return;
                }
                break;
            }
            default:
                break;
        }
        addCharacters(into.text, piece, place, true);
    }

private:
    struct OpenLink {
        std::string address;
        size_t firstCell;
    };

    // Where md4c's text pointer lies in the source; line 0 for text md4c
    // made itself.
    SourcePlace placeOf(const MD_CHAR* text) const {
        if (text < source_.data() || text > source_.data() + source_.size()) return {};
        const size_t offset = static_cast<size_t>(text - source_.data());
        // The first line start beyond the offset. It is never begin(), as the first start is 0, so
        // next - 1 is the line that holds the offset and the distance from begin() is its number
        // counted from 1. For "ab\ncd" and offset 4, next is the end, the line is 2 and the column
        // 2.
        const auto next = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), offset);
        const size_t lineStart = *(next - 1);
        int column = 1;
        // Columns count characters: UTF-8 continuation bytes, 10xxxxxx, are passed over, so a
        // two-byte letter moves the column by one.
        for (size_t i = lineStart; i < offset; ++i)
            if ((static_cast<uint8_t>(source_[i]) & 0xC0) != 0x80) ++column;
        return {static_cast<int>(next - lineStarts_.begin()), column};
    }

    // The block inline text goes into: the open one, or for a tight list
    // item the paragraph that stands for its text.
    Block* textBlock() {
        Block* block = open_.back();
        if (block->kind != BlockKind::item) return block;
        // Text after a nested block starts a second paragraph: an item with text, a heading and
        // text again gets three children in that order.
        if (looseText_ != block) {
            auto text = std::make_unique<Block>();
            text->kind = BlockKind::paragraph;
            text->place = lastPlace_;
            block->children.push_back(std::move(text));
            looseText_ = block;
        }
        // The last child is that paragraph, because enterBlock clears looseText_ before it adds
        // any other child to the item.
        return block->children.back().get();
    }

    // The innermost span wins: emphasis within a link is drawn in EMPHASIS, and the link's colour
    // returns when the emphasis closes.
    uint8_t currentColour() const { return colours_.empty() ? colour::TEXT : colours_.back(); }

    // Appends the characters of `text` as cells, each at its place when
    // `fromSource` (they are the source's own bytes), the near forms of
    // typography in place of the characters that have one.
    void addCharacters(Cells& cells, std::string_view text, SourcePlace place, bool fromSource) {
        SourcePlace at = place;
        for (size_t i = 0; i < text.size();) {
            const Utf8Character c = decodeCharacter(text.substr(i));
            // Bytes that don't decode are taken one at a time, so the loop advances on bad UTF-8
            // too. Such a byte is kept as it is and never looked up for a near form.
            const size_t length = c.length == 0 ? 1 : c.length;
            const std::string_view character = text.substr(i, length);
            i += length;
            if (c.cp == '\t' || c.cp == '\n' || c.cp == '\r') {
                // A tab in inline text becomes one space, which keeps a cell to one position on
                // the screen.
                push(cells, " ", at);
            } else if (const std::optional<std::string_view> form =
                           c.length == 0 ? std::nullopt : nearForm(c.cp)) {
                // Only characters with a known place are tallied.
                if (at.line != 0) tally_.add(c.cp, at.line, at.column);
                // A near form may be longer than the character it replaces. One of three
                // characters gives three cells that share a place, and the source column below
                // still moves by one.
                for (size_t k = 0; k < form->size();) {
                    const size_t n = std::max<size_t>(decodeCharacter(form->substr(k)).length, 1);
                    push(cells, form->substr(k, n), at);
                    k += n;
                }
            } else {
                push(cells, character, at);
            }
            if (fromSource && at.line != 0) ++at.column;
        }
    }

    void push(Cells& cells, std::string_view character, SourcePlace place) {
        Cell cell;
        cell.character = std::string(character);
        cell.colour = currentColour();
        cell.place = place;
        cells.push_back(std::move(cell));
    }

    // A code block's text, line by line, tabs expanded to stops of four.
    void codeText(Block& block, std::string_view piece, SourcePlace place) {
        SourcePlace at = place;
        for (size_t i = 0; i < piece.size();) {
            // A line is opened only when something follows the newline, so the newline that ends a
            // block adds no empty last line, while two newlines in a row do give an empty line
            // between. The flag is a member because md4c may deliver a line and its newline in
            // separate calls.
            if (block.codeLines.empty() || codeLineEnded_) {
                block.codeLines.emplace_back();
                block.codeLinePlaces.push_back(at);
                codeLineEnded_ = false;
            }
            Cells& line = block.codeLines.back();
            const char c = piece[i];
            if (c == '\n' || c == '\r') {
                // A carriage return adds no cell and ends no line, so CR LF counts as one line
                // end.
                codeLineEnded_ = c == '\n';
                ++i;
                continue;
            }
            if (c == '\t') {
                // From 1 to 4 spaces: with 5 cells in the line, 4 - 5 % 4 = 3 brings it to 8. All
                // of them carry the place of the tab, which is one column in the source.
                const size_t stop = TAB_STOP - line.size() % TAB_STOP;
                for (size_t k = 0; k < stop; ++k) push(line, " ", at);
                ++i;
                if (at.line != 0) ++at.column;
                continue;
            }
            const size_t length = std::max<size_t>(decodeCharacter(piece.substr(i)).length, 1);
            // One character at a time, with the column kept by this loop, because tabs and line
            // ends need handling of their own here.
            addCharacters(line, piece.substr(i, length), at, false);
            i += length;
            if (at.line != 0) ++at.column;
        }
    }

    // Warns once for an HTML block, however many pieces its text comes in, and once for a source
    // line with inline HTML, so an opening and a closing tag on one line give a single warning.
    void htmlLeftOut(bool block, SourcePlace place) {
        if (block) {
            Block* html = open_.back();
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

    // Numbers the link and puts the number after its text. It must run while the block that holds
    // the link's text is still the one textBlock() returns, since firstCell is an index into that
    // block.
    void closeLink() {
        OpenLink link = std::move(links_.back());
        links_.pop_back();
        Block& block = *textBlock();
        std::string shown;
        // The text as shown, put together from the cells; a hard break adds nothing to it.
        for (size_t i = link.firstCell; i < block.text.size(); ++i)
            shown += block.text[i].character;
        // An address shown as its own text (an autolink) needs no number.
        if (link.address.empty() || shown == link.address || "mailto:" + shown == link.address)
            return;
        // Numbers run from 1 through the whole document, and links that return above use none up,
        // so there are no gaps.
        const int number = ++result_.linkCount;
        // A link with no text has no cell to take a place from and uses that of the last text
        // read.
        const SourcePlace place =
            link.firstCell < block.text.size() ? block.text[link.firstCell].place : lastPlace_;
        block.links.push_back(Link{number, link.address, place});
        colours_.push_back(colour::LINK_NUMBER);
        // The empty place marks these cells as added rather than read from the source.
        addCharacters(block.text, "[" + std::to_string(number) + "]", {}, false);
        colours_.pop_back();
    }

    // Joins the pieces md4c splits an attribute into. The offsets hold one entry more than there
    // are pieces, the last equal to the size, which ends the loop. For "a&amp;b" of size 7 they
    // are 0, 1, 6, 7, and the result is "a&b".
    std::string attributeText(const MD_ATTRIBUTE& attribute) {
        std::string text;
        for (unsigned i = 0; attribute.substr_offsets[i] < attribute.size; ++i) {
            const std::string_view piece(
                attribute.text + attribute.substr_offsets[i],
                attribute.substr_offsets[i + 1] - attribute.substr_offsets[i]);
            if (attribute.substr_types[i] == MD_TEXT_ENTITY) {
                const std::optional<std::string> decoded = decodeEntity(piece);
                text += decoded ? *decoded : std::string(piece);
            } else if (attribute.substr_types[i] == MD_TEXT_NULLCHAR) {
                text += REPLACEMENT_CHARACTER;
            } else {
                text += piece;
            }
        }
        return text;
    }

    // A view only: the caller's buffer has to outlive the parse, but cells and links hold strings
    // of their own, so the finished tree doesn't need it.
    std::string_view source_;
    std::vector<size_t> lineStarts_;
    ParsedMarkdown result_;
    ReplacementTally tally_;
    // The path from the root to the innermost open block.
    std::vector<Block*> open_;
    std::vector<Block*> placeless_;  // blocks entered before any text
    // Empty outside spans; each emphasis, strong, code or link span pushes one entry and pops it
    // on leaving.
    std::vector<uint8_t> colours_;
    std::vector<OpenLink> links_;
    Block* looseText_ = nullptr;  // the item whose text paragraph is open
    Block* lastHtmlBlock_ = nullptr;
    std::set<int> htmlLines_;
    // Starts at the document's first character, for blocks that come before any text.
    SourcePlace lastPlace_{1, 1};
    bool inHeader_ = false;
    bool codeLineEnded_ = false;
    int images_ = 0;
};

TreeBuilder& builder(void* userdata) { return *static_cast<TreeBuilder*>(userdata); }

}  // namespace

ParsedMarkdown parseMarkdown(std::string_view source) {
    TreeBuilder tree(source);
    MD_PARSER parser{};
    // Tables are the one extension turned on, so a bare address in the text is not made a link; it
    // needs angle brackets or link syntax.
    parser.flags = MD_FLAG_TABLES;
    // The callbacks capture nothing, as md4c takes plain function pointers, and reach the builder
    // through userdata. They return 0 because any other value would stop the parse.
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
    md_parse(source.data(), static_cast<MD_SIZE>(source.size()), &parser, &tree);
    return tree.finish();
}

}  // namespace selfdoc::markdown
