// Markdown documents as the reader sees them: each fixture of
// tests/fixtures/markdown run through `selfdoc replay` after some keys, its
// screen's glyphs and attributes compared with the expected screens beside
// it (expected/CASE.text and expected/CASE.attr).
#include <gtest/gtest.h>

#include <filesystem>

#include "support/file_contents.h"
#include "support/run_program.h"

namespace selfdoc {
namespace {

namespace fs = std::filesystem;
using testing::ProgramResult;
using testing::runProgram;

// Expected screens are compared whole, so a change in one glyph or attribute fails its case. Both
// the documents and their expected screens are found from this folder. A case's keys and document
// go through the program once for each form of the screen, and the output is held against the file
// named after the case. The front matter test alone runs without a banner and looks only at the
// first row.
const fs::path FIXTURES = fs::path(SELFDOC_FIXTURES) / "markdown";

// The name is both the stem of the expected files and the suffix of the test's name, so it must be
// unique and hold only letters, digits and underscores. Empty keys take the screen as the document
// opens.
struct ScreenCase {
    const char* name;     // the expected screens' name
    const char* fixture;  // the Markdown document
    const char* keys;     // the keys before the screen is taken
    const char* shows;    // what the case is about
};

// GoogleTest finds this by argument-dependent lookup; without it a failure would print the
// struct's raw bytes, which are pointers.
void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.name; }

class MarkdownScreenTest : public ::testing::TestWithParam<ScreenCase> {};

// The banner is fixed to the fixture's file name, so even front_matter.md shows that here and not
// its title. The status is checked with EXPECT because ASSERT cannot be used in a function that
// returns a value; after a failed run the output is still returned and compared.
std::string replay(const ScreenCase& c, const char* form) {
    const ProgramResult result =
        runProgram({SELFDOC_BINARY, "replay", (FIXTURES / c.fixture).string(), "--keys", c.keys,
                    "--screen", form, "--banner", c.fixture});
    EXPECT_EQ(result.status, 0) << result.err;
    return result.out;
}

TEST_P(MarkdownScreenTest, ShowsAsExpected) {
    const ScreenCase& c = GetParam();
    // With EXPECT in the loop, the attributes are still compared when the text differs. The case
    // sections_f2 reads sections.md but compares with sections_f2.text and sections_f2.attr.
    for (const char* form : {"text", "attr"}) {
        const fs::path expected = FIXTURES / "expected" / (std::string(c.name) + "." + form);
        EXPECT_EQ(replay(c, form), testing::readAll(expected))
            << c.shows << ": the " << form << " screen differs from " << expected;
    }
}

// The front matter's title is the banner when --banner gives none.
TEST(MarkdownFrontMatterTest, TitleIsTheBanner) {
    const ProgramResult result = runProgram(
        {SELFDOC_BINARY, "replay", (FIXTURES / "front_matter.md").string(), "--screen", "text"});
    ASSERT_EQ(result.status, 0) << result.err;
    // The title's 16 characters between 32 spaces on each side make a row of 80, so the trailing
    // spaces count too.
    EXPECT_EQ(result.out.substr(0, result.out.find('\n')),
              std::string(32, ' ') + "The Widget Guide" + std::string(32, ' '));
}

// A new case needs both its expected files beside the fixture; cases may share a document and
// differ in their keys, as the three of sections.md do.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, MarkdownScreenTest,
    ::testing::Values(
        ScreenCase{"sections", "sections.md", "",
                   "the title block, the contents page, the wrapped paragraph"},
        ScreenCase{"sections_f2", "sections.md", "F2", "F2 jumps to the second section"},
        ScreenCase{"sections_subsection", "sections.md", "F1",
                   "F1 jumps to the first section; a heading below the sections' level is "
                   "no section"},
        ScreenCase{"lists", "lists.md", "",
                   "bullets, nested lists, ordered lists numbered and right-aligned, a loose "
                   "list and an item's paragraphs"},
        ScreenCase{"quotes_code", "quotes_code.md", "",
                   "quotes with their margin, code spans, code blocks, a rule"},
        ScreenCase{"tables", "tables.md", "",
                   "tables in box drawing, alignment kept, a wide cell wrapped"},
        ScreenCase{"links", "links.md", "",
                   "links numbered, their addresses listed, images as their alt text, hard "
                   "breaks, HTML left out"},
        ScreenCase{"many_sections", "many_sections.md", "",
                   "a contents page of twelve sections, the last two without a key"},
        ScreenCase{"many_sections_f10", "many_sections.md", "F10",
                   "F10 jumps to the tenth section"},
        ScreenCase{"untitled", "untitled.md", "",
                   "without a top-level heading the contents page opens the document"},
        ScreenCase{"gfm", "gfm.md", "",
                   "GitHub's Markdown: ~~struck~~ text in dark grey, bare addresses and www. "
                   "links as autolinks, task lists as [ ] and [x]"},
        ScreenCase{"gfm_alerts", "gfm.md", "PgDn",
                   "alerts as boxes labelled Note and Warning; a marker with text after it on "
                   "its line is an ordinary quote; struck text in a table cell"},
        ScreenCase{"front_matter", "front_matter.md", "",
                   "front matter is no section: its title is the title block, the sections "
                   "are the H2s"}),
    [](const ::testing::TestParamInfo<ScreenCase>& param) {
        return std::string(param.param.name);
    });

}  // namespace
}  // namespace selfdoc
