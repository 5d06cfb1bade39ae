// Markdown that once broke the conversion: spans md4c closes without
// opening them, nesting deeper than the screen shows, long lines (the work
// of finding places must grow with the input, not its square), and the
// characters of Markdown and of text going through the same pass.
#include <gtest/gtest.h>

#include <filesystem>

#include "authoring/document_check.h"
#include "authoring/image_writer.h"
#include "markdown/markdown_converter.h"
#include "support/file_contents.h"
#include "support/run_program.h"
#include "support/temp_folder.h"

namespace selfdoc {
namespace {

namespace fs = std::filesystem;
using testing::ProgramResult;
using testing::runProgram;

std::string repeated(const std::string& text, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += text;
    return out;
}

// --- Spans closed without their opening -------------------------------------

struct PairingCase {
    const char* name;
    std::string markdown;  // md4c sends the end of an emphasis it never started
    std::string escaped;   // the same with the stray star escaped: what it must show
};

void PrintTo(const PairingCase& c, std::ostream* os) { *os << c.name; }

class SpanPairingTest : public ::testing::TestWithParam<PairingCase> {};

TEST_P(SpanPairingTest, ACloseWithoutItsOpenChangesNothing) {
    const PairingCase& c = GetParam();
    EXPECT_EQ(markdown::convertMarkdown(c.markdown).markup,
              markdown::convertMarkdown(c.escaped).markup);
}

const std::string LINK_LINE = "See [all files](https://example.com/files/*) and compute 2*3.\n";
const std::string LINK_LINE_ESCAPED =
    "See [all files](https://example.com/files/*) and compute 2\\*3.\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, SpanPairingTest,
    ::testing::Values(PairingCase{"StarInALinkAddress", LINK_LINE, LINK_LINE_ESCAPED},
                      PairingCase{"FortyOfThem", repeated(LINK_LINE + "\n", 40),
                                  repeated(LINK_LINE_ESCAPED + "\n", 40)},
                      PairingCase{"StarInAnImageAddress", "![x](https://example.com/*) and 2*3.\n",
                                  "![x](https://example.com/*) and 2\\*3.\n"},
                      PairingCase{"StrongAfterTheLink", "[a](https://example.com/**) b**c **d**\n",
                                  "[a](https://example.com/**) b\\*\\*c **d**\n"}),
    [](const ::testing::TestParamInfo<PairingCase>& param) {
        return std::string(param.param.name);
    });

// --- Nesting deeper than the screen -----------------------------------------

struct NestingCase {
    const char* name;
    std::string markdown;
};

void PrintTo(const NestingCase& c, std::ostream* os) { *os << c.name; }

class DeepNestingTest : public ::testing::TestWithParam<NestingCase> {};

TEST_P(DeepNestingTest, IsFlattenedWithOneWarning) {
    const markdown::Conversion conversion = markdown::convertMarkdown(GetParam().markdown);
    ASSERT_EQ(conversion.warnings.size(), 1u);
    EXPECT_NE(conversion.warnings[0].message.find("flattened"), std::string::npos)
        << conversion.warnings[0].message;
    EXPECT_EQ(conversion.warnings[0].place.line, 1);
    // The text is kept, and the margins before it stop at the screen's width.
    EXPECT_NE(conversion.markup.find('x'), std::string::npos);
    EXPECT_LT(conversion.markup.size(), 2000u) << conversion.markup.substr(0, 400);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DeepNestingTest,
    ::testing::Values(NestingCase{"Lists2000", repeated("- ", 2000) + "x\n"},
                      NestingCase{"Quotes2000", repeated("> ", 2000) + "x\n"},
                      NestingCase{"Lists100000", repeated("- ", 100000) + "x\n"},
                      NestingCase{"OrderedLists100000", repeated("1. ", 100000) + "x\n"},
                      NestingCase{"AMillionQuotes", repeated(">", 1000000) + "x\n"},
                      NestingCase{"QuotesAndListsOverLines",
                                  repeated("> - ", 1000) + "x\n" + repeated("> - ", 1000) + "y\n"}),
    [](const ::testing::TestParamInfo<NestingCase>& param) {
        return std::string(param.param.name);
    });

// --- Long lines -------------------------------------------------------------

struct LongLineCase {
    const char* name;
    std::string piece;  // repeated to a line of about 200 KB
};

void PrintTo(const LongLineCase& c, std::ostream* os) { *os << c.name; }

class LongLineTest : public ::testing::TestWithParam<LongLineCase> {};

TEST_P(LongLineTest, FindsPlacesInWorkLinearInTheLine) {
    const std::string line =
        repeated(GetParam().piece, 200000 / static_cast<int>(GetParam().piece.size()));
    const markdown::Conversion conversion = markdown::convertMarkdown(line + "\n");
    EXPECT_LE(conversion.placeSteps, 16 * line.size());
}

INSTANTIATE_TEST_SUITE_P(Cases, LongLineTest,
                         ::testing::Values(LongLineCase{"Emphasis", "*a* "},
                                           LongLineCase{"Entities", "&amp;"},
                                           LongLineCase{"Emoji", "&#x1F600;"},
                                           LongLineCase{"NearForms", "a\xE2\x80\x94"}),
                         [](const ::testing::TestParamInfo<LongLineCase>& param) {
                             return std::string(param.param.name);
                         });

// --- One character pass for Markdown and text -------------------------------

// The place the converted document's first `needle` comes from.
SourcePlace placeOf(const markdown::Conversion& conversion, const std::string& needle) {
    int line = 1;
    size_t lineStart = 0;
    const size_t at = conversion.markup.find(needle);
    if (at == std::string::npos) return {};
    for (size_t i = 0; i < at; ++i)
        if (conversion.markup[i] == '\n') ++line, lineStart = i + 1;
    int column = 1;
    for (size_t i = lineStart; i < at; ++i)
        if ((static_cast<uint8_t>(conversion.markup[i]) & 0xC0) != 0x80) ++column;
    return conversion.map.find(line, column);
}

TEST(MarkdownCharacters, NulBytesStayAtTheirPlaces) {
    using namespace std::string_literals;
    const std::string markdown = "para \0x\n\nsecond\0\n"s;
    const markdown::Conversion conversion = markdown::convertMarkdown(markdown);
    EXPECT_EQ(placeOf(conversion, "\0x"s), (SourcePlace{1, 6}));
    EXPECT_EQ(placeOf(conversion, "d\0"s), (SourcePlace{3, 6}));
}

// The findings (warnings and errors) `check` prints for a document, each
// "LINE:COL: severity: message" without the path.
std::vector<std::string> findings(const fs::path& document,
                                  const std::vector<std::string>& options) {
    std::vector<std::string> arguments = {SELFDOC_BINARY, "check", document.string()};
    arguments.insert(arguments.end(), options.begin(), options.end());
    const ProgramResult result = runProgram(arguments);
    std::vector<std::string> found;
    const std::string prefix = document.string() + ":";
    for (const std::string& line : testing::splitLines(result.out))
        if (line.compare(0, prefix.size(), prefix) == 0 &&
            (line.find(": error: ") != std::string::npos ||
             line.find(": warning: ") != std::string::npos))
            found.push_back(line.substr(prefix.size()));
    return found;
}

// The messages of the errors among findings, for documents whose places
// differ.
std::vector<std::string> errors(const std::vector<std::string>& found) {
    std::vector<std::string> out;
    for (const std::string& line : found)
        if (line.find(": error: ") != std::string::npos)
            out.push_back(line.substr(line.find(": error: ")));
    return out;
}

struct CharacterCase {
    const char* name;
    std::string paragraph;  // Markdown without markup, and so the same text
};

void PrintTo(const CharacterCase& c, std::ostream* os) { *os << c.name; }

class SameCharacterPassTest : public ::testing::TestWithParam<CharacterCase> {
protected:
    // A folder of each test's own: the cases run in parallel.
    testing::TempFolder scratch_{"markdown-characters"};
};

TEST_P(SameCharacterPassTest, AsMarkdownAndAsTextGivesTheSameFindingsAtTheSamePlaces) {
    const fs::path md = scratch_.path() / (std::string(GetParam().name) + ".md");
    const fs::path txt = scratch_.path() / (std::string(GetParam().name) + ".txt");
    testing::writeAll(md, GetParam().paragraph);
    testing::writeAll(txt, GetParam().paragraph);
    std::vector<std::string> fromMarkdown = findings(md, {});
    std::vector<std::string> fromText = findings(txt, {});
    EXPECT_EQ(fromMarkdown, fromText);
}

using namespace std::string_literals;

INSTANTIATE_TEST_SUITE_P(
    Cases, SameCharacterPassTest,
    ::testing::Values(
        // A zero-width space removed between bytes that are not UTF-8 would
        // join them into "é".
        CharacterCase{"InvalidBytesAroundARemovedCharacter", "caf\xC3\xE2\x80\x8B\xA9\n"},
        CharacterCase{"InvalidBytesAroundASoftHyphen", "x\xC3\xC2\xAD\xA9 and \xE2\x80\x94\n"},
        CharacterCase{"NulBytes", "a line\n\npara \0\xF0\x9F\x98\x80\n\nsecond \0\n\n\0\0\n"s},
        CharacterCase{"NearForms", "a \xE2\x80\x94 b \xE2\x80\x9Cq\xE2\x80\x9D \xE2\x82\xAC\n"}),
    [](const ::testing::TestParamInfo<CharacterCase>& param) {
        return std::string(param.param.name);
    });

struct AgreementCase {
    const char* name;
    std::string markdown;
};

void PrintTo(const AgreementCase& c, std::ostream* os) { *os << c.name; }

class ConvertAgreementTest : public ::testing::TestWithParam<AgreementCase> {
protected:
    // A folder of each test's own: the cases run in parallel.
    testing::TempFolder scratch_{"markdown-characters"};
};

TEST_P(ConvertAgreementTest, MarkdownChecksAsItsConvertedText) {
    const fs::path md = scratch_.path() / (std::string(GetParam().name) + ".md");
    const fs::path converted = scratch_.path() / (std::string(GetParam().name) + ".converted.txt");
    testing::writeAll(md, GetParam().markdown);
    const ProgramResult convert =
        runProgram({SELFDOC_BINARY, "convert", md.string(), "-o", converted.string()});
    ASSERT_EQ(convert.status, 0) << convert.err;
    // The near forms are the converted text's own characters: what is left
    // to report are its errors.
    EXPECT_EQ(errors(findings(md, {})), errors(findings(converted, {})));
    // Both build, into the same program.
    const ProgramResult fromMarkdown =
        runProgram({SELFDOC_BINARY, "build", md.string(), "-o",
                    (scratch_.path() / "md.out").string(), "--banner", "b"});
    const ProgramResult fromText =
        runProgram({SELFDOC_BINARY, "build", converted.string(), "-o",
                    (scratch_.path() / "txt.out").string(), "--banner", "b"});
    EXPECT_EQ(fromMarkdown.status, 0) << fromMarkdown.err;
    EXPECT_EQ(fromText.status, 0) << fromText.err;
    EXPECT_TRUE(testing::readAll(scratch_.path() / "md.out") ==
                testing::readAll(scratch_.path() / "txt.out"))
        << "the programs built from " << md << " and from " << converted << " differ";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConvertAgreementTest,
    ::testing::Values(AgreementCase{"DashInALinkAddress",
                                    "[page](https://example.com/a\xE2\x80\x93"
                                    "b)\n"},
                      AgreementCase{
                          "QuotesInAnImageAddress",
                          "![pic](https://example.com/\xE2\x80\x9Cq\xE2\x80\x9D.png) and text\n"},
                      AgreementCase{"DashInAnAutolink",
                                    "<https://example.com/a\xE2\x80\x93"
                                    "b>\n"}),
    [](const ::testing::TestParamInfo<AgreementCase>& param) {
        return std::string(param.param.name);
    });

// --- Link addresses at every width -------------------------------------------

struct AddressCase {
    std::string address;
    int cells;  // as shown, its near forms in place
};

// Addresses listed under the text are cut into rows of the width: a near
// form takes the cells it shows in (an em dash two, an ellipsis three),
// whatever bytes the character had, and no row is wider than --width.
TEST(LinkAddressWidthTest, EveryRowFitsAtEveryWidth) {
    const std::string site = "https://example.com/";
    const AddressCase cases[] = {
        {site + repeated("a\xE2\x80\x94", 40), 20 + 40 * 3},  // em dashes: "--"
        {site + repeated("b\xE2\x80\xA6", 30), 20 + 30 * 4},  // ellipses: "..."
        {site + repeated("\xE2\x80\x9C"
                         "c",
                         50),
         20 + 50 * 2},  // curly quotes: one cell
        {site + repeated("d", 200), 20 + 200},
    };
    for (int width = markdown::NARROWEST; width <= markdown::WIDEST; ++width) {
        for (const AddressCase& c : cases) {
            const markdown::Conversion conversion =
                markdown::convertMarkdown("See [the guide](" + c.address + ").\n", width);
            const ConvertedText text = convertText(conversion.markup, Encoding::utf8);
            ASSERT_TRUE(text.ok()) << conversion.markup;
            ASSERT_GT(text.lines.size(), 2u) << conversion.markup;
            int addressCells = 0;
            for (size_t i = 0; i < text.lines.size(); ++i) {
                const int cells = visibleCells(text.lines[i]);
                EXPECT_LE(cells, width) << "at --width " << width << ", line " << i + 1 << ": "
                                        << std::string(text.lines[i].begin(), text.lines[i].end());
                // The rows after the text and a blank line: "[1] " or its
                // indent of four, then the address.
                if (i >= 2) addressCells += cells - 4;
            }
            EXPECT_EQ(addressCells, c.cells) << "at --width " << width << ": " << conversion.markup;
        }
    }
}

}  // namespace
}  // namespace selfdoc
