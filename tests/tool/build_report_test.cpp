// What selfdoc build reports before it writes anything: every error and
// warning of the document in one pass, then a summary and nothing written;
// output names the target's system does not start; a banner too long for
// the header; a Markdown document built as its converted text is.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/file_contents.h"
#include "support/run_program.h"
#include "support/temp_folder.h"

namespace selfdoc {
namespace {

namespace fs = std::filesystem;
using testing::ProgramOptions;
using testing::ProgramResult;
using testing::runProgram;
using testing::splitLines;

// Runs the tool with the given arguments and returns its status and both outputs. The vector is
// taken by value, so putting the program's path in front changes a copy and not the caller's list.
ProgramResult selfdoc(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), SELFDOC_BINARY);
    return runProgram(arguments);
}

// Looks for the name at the start of a row of the target list. The newline put before the output
// lets the first row match like the others, and the space after the name keeps a longer name with
// the same beginning from matching.
bool targetInstalled(const std::string& name) {
    return ("\n" + selfdoc({"build", "--list-targets"}).out).find("\n" + name + " ") !=
           std::string::npos;
}

// Gives each test a temporary folder of its own, as GoogleTest makes a new fixture object for
// every test; path() names a file in it.
class BuildReportTest : public ::testing::Test {
protected:
    testing::TempFolder folder_{"build-report"};
    fs::path path(const std::string& name) const { return folder_.path() / name; }
};

TEST_F(BuildReportTest, EveryErrorAndWarningInOnePassAndNothingWritten) {
    const fs::path doc = path("doc.txt");
    // An encoding error, a line the viewer cuts and a near form, on three
    // lines: before, build stopped at the first error and said nothing else.
    testing::writeAll(doc,
                      "~17\nbad \xC3\n" + std::string(81, 'x') + "\nan em dash \xE2\x80\x94\n");
    const fs::path out = path("DOC.EXE");
    // The near form is the DOS program's: other targets keep the dash.
    const ProgramResult result =
        selfdoc({"build", doc.string(), "--target", "dos", "-o", out.string()});
    EXPECT_EQ(result.status, 1);
    const std::vector<std::string> lines = splitLines(result.err);
    // One line for each of the three findings, in document order, and the summary last.
    ASSERT_EQ(lines.size(), 4u) << result.err;
    // Positions count from 1: "bad " fills columns 1 to 4, so the broken byte is at 2:5. The 81st
    // x is the first one too many, and "an em dash " has 11 characters, which puts the dash at
    // 4:12.
    EXPECT_EQ(lines[0].rfind(doc.string() + ":2:5: error: invalid UTF-8", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind(doc.string() + ":3:81: warning: line is 81 cells wide", 0), 0u)
        << lines[1];
    EXPECT_EQ(lines[2].rfind(doc.string() + ":4:12: warning: character U+2014", 0), 0u) << lines[2];
    EXPECT_EQ(lines[3], "selfdoc: build: " + doc.string() + ": 1 error, 2 warnings; " +
                            out.string() + " not written");
    EXPECT_FALSE(fs::exists(out));
    EXPECT_EQ(result.out, "");
}

TEST_F(BuildReportTest, AMarkdownDocumentTooLargeOnceConvertedIsRefusedWithItsFigures) {
    // 3,000 list items of 20 characters: about 41,000 bytes of Markdown, but
    // the converted text gives every line its colour codes and line end.
    std::string markdown = "# Big\n\n";
    // Counting from 100000 keeps the number at six digits, up to 102999, so that all items are
    // equally long.
    for (int i = 0; i < 3000; ++i) markdown += "- item **" + std::to_string(100000 + i) + "** x\n";
    const fs::path doc = path("big.md");
    testing::writeAll(doc, markdown);
    const fs::path out = path("big");
    // DOS holds it in one 64 KiB segment; every other target holds it.
    if (!SELFDOC_HAS_DOS) GTEST_SKIP() << "this selfdoc carries no DOS viewer (not a GCC build)";
    const ProgramResult result =
        selfdoc({"build", "--target", "dos", doc.string(), "-o", out.string()});
    EXPECT_EQ(result.status, 1);
    // The expected text stops just before the first figure, and the next check picks up behind the
    // later ones, so the sizes themselves may change without breaking the test.
    EXPECT_NE(result.err.find(doc.string() + ": the document is too large for DOS: its image "
                                             "(text, line ends, end line and line table) takes "),
              std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find("bytes or split it into two documents"), std::string::npos)
        << result.err;
    EXPECT_FALSE(fs::exists(out));
}

// An unsuitable name is a warning: the build still ends with 0 and writes the program. The same
// command with --strict must end with 1 and write nothing.
TEST_F(BuildReportTest, OutputNamesTheTargetsSystemDoesNotStart) {
    const fs::path doc = path("doc.txt");
    testing::writeAll(doc, "~17\nclean\n");
    const struct {
        const char* target;
        const char* name;
        const char* warning;  // empty: the name is fine
    } cases[] = {
        {"web", "page", "not a name ending in .html or .htm"},
        {"web", "page.txt", "name it such as page.html"},
        {"web", "page.html", ""},
        {"web", "PAGE.HTM", ""},
        {"windows-x86_64", "viewer", "not a name ending in .exe"},
        {"windows-x86_64", "viewer.exe", ""},
        {"dos", "manual", "not an 8.3 name ending in .EXE"},
        {"dos", "MANUAL.EXE", ""},
    };
    for (const auto& c : cases) {
        // Rows for targets that this selfdoc does not carry are passed over, so the test runs on
        // any set of targets.
        if (!targetInstalled(c.target)) continue;
        const fs::path out = path(c.name);
        const ProgramResult result =
            selfdoc({"build", doc.string(), "-o", out.string(), "--target", c.target});
        EXPECT_EQ(result.status, 0) << c.target << " " << c.name << ": " << result.err;
        if (*c.warning == '\0') {
            EXPECT_EQ(result.err, "") << c.target << " " << c.name;
        } else {
            // The message must open standard error and name the output path, not the document,
            // since the name is what it complains about.
            EXPECT_EQ(result.err.rfind(out.string() + ": warning: ", 0), 0u) << result.err;
            EXPECT_NE(result.err.find(c.warning), std::string::npos) << result.err;
            // --strict fails on it and writes nothing.
            fs::remove(out);
            const ProgramResult strict = selfdoc(
                {"build", doc.string(), "-o", out.string(), "--target", c.target, "--strict"});
            EXPECT_EQ(strict.status, 1) << strict.err;
            EXPECT_FALSE(fs::exists(out)) << c.target << " " << c.name;
        }
        // Clears the output for the next row; removing a file that is not there is no error for
        // fs::remove.
        fs::remove(out);
    }
}

// Builds an empty document with an empty banner, measures the file and expects the same number in
// the target's row of the list.
TEST_F(BuildReportTest, ListedSizeIsTheSizeOfAnEmptyDocumentsProgram) {
    const fs::path doc = path("empty.txt");
    testing::writeAll(doc, "");
    for (const char* target : {"web", "dos"}) {
        if (!targetInstalled(target)) continue;
        const fs::path out = path(std::string(target) == "web" ? "empty.html" : "EMPTY.EXE");
        ASSERT_EQ(
            selfdoc({"build", doc.string(), "-o", out.string(), "--target", target, "--banner", ""})
                .status,
            0);
        std::string size = std::to_string(fs::file_size(out));
        // Puts in commas from the right, as the list prints them: 1234567 becomes 1234,567 and
        // then 1,234,567. The loop ends at three digits or fewer, so 123 gets no comma.
        for (size_t at = size.size(); at > 3; at -= 3) size.insert(at - 3, ",");
        const std::string listing = selfdoc({"build", "--list-targets"}).out;
        // The match is the newline before the name in a string that is one character longer than
        // listing, so the same number is the position of the name itself in listing.
        const size_t line = ("\n" + listing).find("\n" + std::string(target) + " ");
        ASSERT_NE(line, std::string::npos);
        const std::string row = listing.substr(line, listing.find('\n', line) - line);
        // The space in front makes the whole number match: without it 1,234 would also be found in
        // 51,234.
        EXPECT_NE(row.find(" " + size + " bytes"), std::string::npos) << row;
    }
}

TEST_F(BuildReportTest, ABannerLongerThanTheHeaderIsCutWithAWarning) {
    const fs::path doc = path("doc.txt");
    testing::writeAll(doc, "~17\nclean\n");
    // 78 characters that fit and 8 that do not, 86 together, so the warning must quote exactly the
    // second part.
    const std::string banner = std::string(78, 'b') + "LEFT OUT";
    const ProgramResult result = selfdoc({"replay", doc.string(), "--banner", banner});
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.err.find("warning: --banner is 86 characters, but the header shows 78"),
              std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find("leaving out \"LEFT OUT\""), std::string::npos) << result.err;
    // The header line is the 78 characters with a blank on either side, 80 cells in all.
    EXPECT_EQ(splitLines(result.out).front(), " " + std::string(78, 'b') + " ");
}

// Converts the Markdown file to text with the tool itself, builds both and compares the programs
// byte for byte. Both builds get the same banner, so that it cannot make them differ.
TEST_F(BuildReportTest, AMarkdownDocumentBuildsAsItsConvertedText) {
    const fs::path md = fs::path(SELFDOC_FIXTURES) / "markdown" / "sections.md";
    const fs::path txt = path("sections.txt");
    ASSERT_EQ(selfdoc({"convert", md.string(), "-o", txt.string()}).status, 0);
    for (const char* target : {"web", "dos", "linux-x86_64"}) {
        if (!targetInstalled(target)) continue;
        const std::string name = std::string(target) == "dos" ? "A.EXE" : "a.html";
        // The prefixes keep the two programs apart in one folder, and for DOS both md-A.EXE and
        // txt-A.EXE still fit the 8.3 form.
        const fs::path fromMarkdown = path("md-" + name);
        const fs::path fromText = path("txt-" + name);
        ASSERT_EQ(selfdoc({"build", md.string(), "-o", fromMarkdown.string(), "--target", target,
                           "--banner", "Guide"})
                      .status,
                  0);
        ASSERT_EQ(selfdoc({"build", txt.string(), "-o", fromText.string(), "--target", target,
                           "--banner", "Guide"})
                      .status,
                  0);
        EXPECT_EQ(testing::readAll(fromMarkdown), testing::readAll(fromText)) << target;
    }
}

}  // namespace
}  // namespace selfdoc
