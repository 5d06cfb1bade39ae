/*
 * Checks what the front decides from names alone: which command lines it answers itself, which
 * documents count as Markdown, what banner a name gets and where its tool is looked for. The tests
 * call those functions directly and create none of the documents they name. One table also runs
 * the tool's own sourceFormat and documentHeader on the same names, so a rule changed on one side
 * alone fails here. Banners are compared through bannerOf, with their padding unless a test trims
 * it.
 */
#include "front/front_command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tool/command_line.h"
#include "tool/document_source.h"

namespace selfdoc {
namespace {

// The vector dies on return, but its elements point at string literals, so a result that is one of
// the arguments can still be compared.
const char* documentOf(std::vector<const char*> arguments) {
    arguments.insert(arguments.begin(), "selfdoc");
    // No null pointer follows the last argument, unlike main's argv; only the count bounds the
    // array.
    return plainViewDocument(static_cast<int>(arguments.size()), arguments.data());
}

TEST(FrontCommand, AnswersViewOfOnePlainDocumentOnly) {
    // After "--" a leading dash belongs to the name, yet a lone "-" still goes to the tool, as
    // does a view with any option or a second name.
    const struct {
        std::vector<const char*> arguments;
        const char* document;  // nullptr: the tool's
    } cases[] = {
        {{"view", "notes.txt"}, "notes.txt"},
        {{"view", "dir/notes"}, "dir/notes"},
        {{"view", "--", "-notes.txt"}, "-notes.txt"},
        {{"view", "--", "notes.txt"}, "notes.txt"},
        {{"view"}, nullptr},
        {{"view", "-"}, nullptr},
        {{"view", "--", "-"}, nullptr},
        {{"view", ""}, nullptr},
        {{"view", "--help"}, nullptr},
        {{"view", "notes.txt", "--banner", "B"}, nullptr},
        {{"view", "--banner", "B", "notes.txt"}, nullptr},
        {{"view", "notes.txt", "extra"}, nullptr},
        {{"view", "notes.md"}, nullptr},
        {{"view", "NOTES.MD"}, nullptr},
        {{"view", "notes.Markdown"}, nullptr},
        {{"view", "--", "notes.md"}, nullptr},
        {{"views", "notes.txt"}, nullptr},
        {{"replay", "notes.txt"}, nullptr},
        {{"build", "notes.txt"}, nullptr},
        {{"--version"}, nullptr},
        {{}, nullptr},
    };
    for (const auto& c : cases) {
        std::string line;
        for (const char* a : c.arguments) line += std::string(" ") + a;
        SCOPED_TRACE(line);
        const char* document = documentOf(c.arguments);
        if (c.document == nullptr)
            EXPECT_EQ(document, nullptr);
        else
            EXPECT_STREQ(document, c.document);
    }
}

TEST(FrontCommand, KnowsMarkdownNames) {
    // Case does not matter, and a name that is nothing but the extension counts.
    for (const char* name : {"a.md", "a.MD", "b.markdown", "x/y.mD", ".md"})
        EXPECT_TRUE(isMarkdownName(name)) << name;
    // The dot is required and only the last extension decides, so "a.md.txt" is plain.
    for (const char* name : {"a.txt", "md", "a.mdx", "a.md.txt", "amarkdown", "a.m"})
        EXPECT_FALSE(isMarkdownName(name)) << name;
}

std::string bannerOf(const HeaderText& header) {
    // Skips the zero byte that precedes the banner; the padding spaces stay in the result.
    return std::string(reinterpret_cast<const char*>(header.bytes) + 1, BANNER_LENGTH);
}

// The banner is the file's name as the tool writes it: centred, code page
// 437, "?" for what it lacks, a line end as a space, cut at 78.
TEST(FrontCommand, BannerIsTheFileName) {
    HeaderText header{};
    ASSERT_TRUE(fileNameHeader("some/folder/notes.txt", header));
    const std::string banner = bannerOf(header);
    EXPECT_NE(banner.find(" notes.txt "), std::string::npos) << banner;
    EXPECT_EQ(banner.find("folder"), std::string::npos);
    EXPECT_EQ(header.bytes[0], 0);
    EXPECT_EQ(header.bytes[HEADER_LENGTH - 1], 0);

    ASSERT_TRUE(fileNameHeader("caf\xC3\xA9\xE4\xB8\xAD\n.txt", header));
    // Two bytes of UTF-8 become the single byte 0x82, three become one "?", and the line feed a
    // space.
    EXPECT_NE(bannerOf(header).find("caf\x82? .txt"), std::string::npos) << bannerOf(header);

    const std::string longName(100, 'n');
    ASSERT_TRUE(fileNameHeader(longName.c_str(), header));
    EXPECT_EQ(bannerOf(header), std::string(BANNER_LENGTH, 'n'));

    // 0xC3 needs a continuation byte, and "." is not one.
    EXPECT_FALSE(fileNameHeader("bad\xC3.txt", header));
}

// The front's rules for a name are the tool's own: which documents are
// Markdown, and the banner the tool's `view` gives each name (the front
// leaves a name that is not UTF-8 to the tool).
TEST(FrontCommand, NamesAndBannersAreTheTools) {
    // The cut counts converted characters, not UTF-8 bytes: 77 letters and two accented ones keep
    // the first accent as the 78th. In the last row a surrogate, a value above U+10FFFF and a
    // sequence cut short give one "?" each.
    const struct {
        std::string path;
        bool utf8;
        std::string banner;  // as shown, without the spaces that centre it
    } cases[] = {
        {"notes.txt", true, "notes.txt"},
        {"some/folder/notes.txt", true, "notes.txt"},
        {"x.MD", true, "x.MD"},
        {"dir.md/notes", true, "notes"},
        {"caf\xC3\xA9\xE4\xB8\xAD\n.txt", true, "caf\x82? .txt"},
        {"a\r\nb \xE2\x94\x80\xE2\x80\x9C", true, "a  b \xC4?"},
        {std::string(100, 'n'), true, std::string(78, 'n')},
        {std::string(77, 'n') + "\xC3\xA9\xC3\xA9", true, std::string(77, 'n') + "\x82"},
        {"-", true, "stdin"},
        {"dir/-", true, "-"},
        {"trailing/", true, ""},
        {"bad\xC3.txt", false, "bad?.txt"},
        {"\x80\xF8\xC0\xAF.txt", false, "???.txt"},
        {"\xED\xA0\x80\xF4\x90\x80\x80\xE2\x82", false, "???"},
    };
    const auto shown = [](const HeaderText& header) {
        std::string banner = bannerOf(header);
        banner.erase(0, banner.find_first_not_of(' '));
        // For an all-blank banner the line before has emptied the string; npos + 1 then wraps to
        // 0, and erase(0) on an empty string is valid.
        banner.erase(banner.find_last_not_of(' ') + 1);
        return banner;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(isMarkdownName(c.path.c_str()),
                  tool::sourceFormat(c.path, {}) == tool::SourceFormat::markdown);
        const HeaderText tools = tool::documentHeader(c.path, {});
        EXPECT_EQ(shown(tools), c.banner);
        HeaderText front{};
        EXPECT_EQ(fileNameHeader(c.path.c_str(), front), c.utf8);
        const DefaultBanner banner = defaultBanner(c.path.data(), c.path.size());
        EXPECT_EQ(banner.utf8, c.utf8);
        if (c.utf8) {
            EXPECT_EQ(bannerOf(front), bannerOf(tools));
        }
        // Holds for names that are not UTF-8 too, and compares untrimmed, so the centring must
        // agree as well.
        EXPECT_EQ(bannerOf(makeHeaderText(banner.bytes, banner.length)), bannerOf(tools));
    }
}

TEST(FrontCommand, FindsFilesBesideTheProgram) {
    char out[64];
    ASSERT_TRUE(besideProgram("/usr/bin/selfdoc", TOOL_INSTALLED, out, sizeof out));
    EXPECT_STREQ(out, "/usr/bin/../lib/selfdoc/selfdoc-tool");
    ASSERT_TRUE(besideProgram("/selfdoc", TOOL_BESIDE, out, sizeof out));
    EXPECT_STREQ(out, "/selfdoc-tool");
    // Without a slash there is no folder to build on.
    EXPECT_FALSE(besideProgram("selfdoc", TOOL_BESIDE, out, sizeof out));
    // Exactly full, then one byte short.
    ASSERT_TRUE(besideProgram("/a/b", TOOL_BESIDE, out, 3 + sizeof TOOL_BESIDE));
    // "/a/" is 3 bytes and sizeof already counts the ending NUL, so 3 + 13 = 16 bytes just fit.
    EXPECT_STREQ(out, "/a/selfdoc-tool");
    // A buffer too small is reported as failure, not filled with a shortened path.
    EXPECT_FALSE(besideProgram("/a/b", TOOL_BESIDE, out, 2 + sizeof TOOL_BESIDE));
}

}  // namespace
}  // namespace selfdoc
