// What the Markdown conversion holds at once, counted by the allocator of
// this test program: at most a few times the input, whatever its shape,
// where the text of the whole document once stayed as cells of twelve
// bytes a character until it was laid out.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <new>
#include <string>

#include "markdown/markdown_converter.h"

namespace {

std::atomic<size_t> held{0};
std::atomic<size_t> peak{0};

void* allocate(size_t size) {
    // The size goes in front of the block, so that delete knows it.
    void* block = malloc(size + sizeof(max_align_t));
    if (!block) throw std::bad_alloc();
    *static_cast<size_t*>(block) = size;
    const size_t now = held += size;
    size_t before = peak.load();
    while (now > before && !peak.compare_exchange_weak(before, now)) {
    }
    return static_cast<char*>(block) + sizeof(max_align_t);
}

void release(void* pointer) {
    if (!pointer) return;
    void* block = static_cast<char*>(pointer) - sizeof(max_align_t);
    held -= *static_cast<size_t*>(block);
    free(block);
}

}  // namespace

void* operator new(size_t size) { return allocate(size); }
void* operator new[](size_t size) { return allocate(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](size_t size, const std::nothrow_t& nothrow) noexcept {
    return operator new(size, nothrow);
}
void operator delete(void* pointer) noexcept { release(pointer); }
void operator delete(void* pointer, const std::nothrow_t&) noexcept { release(pointer); }
void operator delete[](void* pointer, const std::nothrow_t&) noexcept { release(pointer); }
void operator delete[](void* pointer) noexcept { release(pointer); }
void operator delete(void* pointer, size_t) noexcept { release(pointer); }
void operator delete[](void* pointer, size_t) noexcept { release(pointer); }

namespace selfdoc::markdown {
namespace {

constexpr size_t MB = 1000 * 1000;

// A writer's document: sections, paragraphs with emphasis, code and
// links, lists, a quote, a code block and a table, repeated to `size`.
std::string documentOf(size_t size) {
    const std::string part =
        "## A section\n\n"
        "Some *emphasised* text, **strong** text, `code` and a [link](https://example.org/x)\n"
        "wrapped over lines of the source, long enough to be wrapped on the screen too.\n\n"
        "- an item\n- another item with `code`\n  1. nested\n  2. ordered\n\n"
        "> a quote of a line\n\n"
        "```\ncode line one\n\tcode line two\n```\n\n"
        "| a | b |\n|---|--:|\n| one | two |\n\n"
        "### A subsection\n\nA last paragraph \xe2\x80\x94 with a dash.\n\n";
    std::string text = "# The title\n\n";
    while (text.size() + part.size() <= size) text += part;
    return text;
}

struct Shape {
    const char* name;
    std::string text;
};

void PrintTo(const Shape& shape, std::ostream* os) { *os << shape.name; }

class ConversionMemoryTest : public ::testing::TestWithParam<Shape> {};

TEST_P(ConversionMemoryTest, HoldsAFewTimesTheInput) {
    const std::string& text = GetParam().text;
    const size_t before = held.load();
    peak = before;
    const Conversion conversion = convertMarkdown(text);
    const size_t most = peak.load() - before;
    // The converted text (up to twice the input: a colour code around
    // each emphasised letter), its map, and a string's growth (the old
    // buffer and the new one at once) within 10 x the input, the tool's
    // goal for its whole process; the text held as cells until the end
    // took 30 to 45 x.
    EXPECT_LE(most, 10 * text.size()) << "peak " << most << " bytes for " << text.size();
    EXPECT_FALSE(conversion.markup.empty());
}

INSTANTIATE_TEST_SUITE_P(Shapes, ConversionMemoryTest,
                         ::testing::Values(Shape{"Document", documentOf(MB)},
                                           Shape{"OneLineOfEmphasis",
                                                 [] {
                                                     std::string line;
                                                     while (line.size() < MB) line += "*a* ";
                                                     return line + "\n";
                                                 }()}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace selfdoc::markdown
