// --strict means one thing for every command that takes it: any warning is
// an error (check, build and convert alike, whatever made the warning), and
// convert writes nothing that no installed target could build.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/file_contents.h"
#include "support/run_program.h"
#include "support/temp_folder.h"

namespace selfdoc {
namespace {

namespace fs = std::filesystem;
using testing::ProgramResult;
using testing::runProgram;

ProgramResult selfdoc(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), SELFDOC_BINARY);
    return runProgram(arguments);
}

struct StrictCase {
    const char* name;
    const char* document;  // its file name says how it is read
    std::string contents;
    std::vector<std::string> command;  // DOCUMENT and OUTPUT are added to it
    bool writes;                       // the command writes OUTPUT (build, convert)
    const char* warning;               // a part of the warning's message
};

void PrintTo(const StrictCase& c, std::ostream* os) { *os << c.name; }

class StrictTest : public ::testing::TestWithParam<StrictCase> {
protected:
    testing::TempFolder folder_{"strict"};
};

// Each command without --strict succeeds with the warning; with it fails
// on the same warning, reported as an error, and writes nothing.
TEST_P(StrictTest, EveryWarningIsAnError) {
    const StrictCase& c = GetParam();
    const fs::path doc = folder_.path() / c.document;
    const fs::path out = folder_.path() / "out";
    testing::writeAll(doc, c.contents);
    std::vector<std::string> arguments = c.command;
    arguments.push_back(doc.string());
    if (c.writes) arguments.insert(arguments.end(), {"-o", out.string()});

    const ProgramResult lenient = selfdoc(arguments);
    EXPECT_EQ(lenient.status, 0) << lenient.out << lenient.err;
    const std::string lenientReport = lenient.out + lenient.err;
    EXPECT_NE(lenientReport.find(std::string("warning: ")), std::string::npos) << lenientReport;
    EXPECT_NE(lenientReport.find(c.warning), std::string::npos) << lenientReport;
    if (c.writes) {
        EXPECT_TRUE(fs::exists(out));
    }
    fs::remove(out);

    arguments.push_back("--strict");
    const ProgramResult strict = selfdoc(arguments);
    EXPECT_EQ(strict.status, 1) << strict.out << strict.err;
    const std::string report = strict.out + strict.err;
    const size_t error = report.find("error: ");
    ASSERT_NE(error, std::string::npos) << report;
    EXPECT_NE(report.find(c.warning, error), std::string::npos) << report;
    EXPECT_NE(report.find("(an error with --strict)"), std::string::npos) << report;
    EXPECT_EQ(report.find("warning: "), std::string::npos) << report;
    EXPECT_FALSE(fs::exists(out)) << "--strict wrote " << out;
}

const std::string TAB_DOCUMENT = "~1F\nName\tValue\n";
const std::string HTML_MARKDOWN = "# Title\n\nSome <b>bold</b> text.\n";
const std::string NEAR_FORM = "~1F\nA dash \xE2\x80\x94 here.\n";
const std::string SELFDOC_MARKUP_MARKDOWN = "# Title\n\nA ~1F code typed in prose.\n";
const std::string LONG_BANNER(90, 'B');

INSTANTIATE_TEST_SUITE_P(
    Commands, StrictTest,
    ::testing::Values(
        // check used to fail only on the near forms.
        StrictCase{"CheckTab", "doc.txt", TAB_DOCUMENT, {"check"}, false, "TAB shows as"},
        StrictCase{"CheckMarkdown", "doc.md", HTML_MARKDOWN, {"check"}, false, "HTML"},
        StrictCase{
            "CheckNearForm", "doc.txt", NEAR_FORM, {"check", "--target", "dos"}, false, "U+2014"},
        StrictCase{"BuildTab", "doc.txt", TAB_DOCUMENT, {"build", "--quiet"}, true, "TAB shows as"},
        // A banner cut to the header's width is a warning like any other.
        StrictCase{"BuildBannerCut",
                   "doc.txt",
                   "~1F\nclean\n",
                   {"build", "--quiet", "--banner", LONG_BANNER},
                   true,
                   "it is cut, leaving out"},
        StrictCase{"BuildMarkdown", "doc.md", HTML_MARKDOWN, {"build", "--quiet"}, true, "HTML"},
        // convert used to fail only on the conversion's own warnings.
        StrictCase{"ConvertTab", "doc.txt", TAB_DOCUMENT, {"convert"}, true, "TAB shows as"},
        StrictCase{"ConvertMarkdown", "doc.md", HTML_MARKDOWN, {"convert"}, true, "HTML"},
        StrictCase{"ConvertSelfdocMarkup",
                   "doc.md",
                   SELFDOC_MARKUP_MARKDOWN,
                   {"convert"},
                   true,
                   "shows as typed"}),
    [](const ::testing::TestParamInfo<StrictCase>& param) {
        return std::string(param.param.name);
    });

// --- convert writes only what some target can build -------------------------

struct UnbuildableCase {
    const char* name;
    const char* document;
    std::string contents;
    const char* why;  // a part of the message
};

void PrintTo(const UnbuildableCase& c, std::ostream* os) { *os << c.name; }

class ConvertUnbuildableTest : public ::testing::TestWithParam<UnbuildableCase> {
protected:
    testing::TempFolder folder_{"unbuildable"};
};

TEST_P(ConvertUnbuildableTest, FailsSayingWhyAndWritesNothing) {
    const UnbuildableCase& c = GetParam();
    const fs::path doc = folder_.path() / c.document;
    const fs::path out = folder_.path() / "out.txt";
    testing::writeAll(doc, c.contents);
    const ProgramResult result = selfdoc({"convert", doc.string(), "-o", out.string()});
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_NE(result.err.find(c.why), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(out.string() + " not written"), std::string::npos) << result.err;
    EXPECT_FALSE(fs::exists(out));
    // The same to standard output: nothing on it.
    const ProgramResult piped = selfdoc({"convert", doc.string(), "-o", "-"});
    EXPECT_EQ(piped.status, 1);
    EXPECT_EQ(piped.out, "");
}

std::string manyLines(int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "Line " + std::to_string(i) + " of a long document.\n\n";
    return text;
}

INSTANTIATE_TEST_SUITE_P(Documents, ConvertUnbuildableTest,
                         ::testing::Values(
                             // A byte no UTF-8 sequence starts with.
                             UnbuildableCase{"InvalidUtf8", "bird.md", "# Birds\n\nA \xFF bird.\n",
                                             "1 error, which no target can build"}),
                         [](const ::testing::TestParamInfo<UnbuildableCase>& param) {
                             return std::string(param.param.name);
                         });

// A document some installed target takes converts: 70,000 bytes of
// paragraphs, more than the DOS program's segment holds, but not the
// hosted targets' images; and a small one.
TEST(ConvertBuildableTest, ADocumentSomeTargetTakesIsWritten) {
    testing::TempFolder folder{"buildable"};
    for (const int lines : {1200, 2500}) {
        const fs::path doc = folder.path() / "doc.md";
        const fs::path out = folder.path() / "doc.txt";
        testing::writeAll(doc, manyLines(lines));
        const ProgramResult result = selfdoc({"convert", doc.string(), "-o", out.string()});
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.err, "");
        EXPECT_TRUE(fs::exists(out));
    }
}

}  // namespace
}  // namespace selfdoc
