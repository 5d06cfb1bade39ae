// selfdoc build --dos from the command line: the executable it writes runs
// under dosreplay exactly as selfdoc replay runs the same document.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "support/run_program.h"
#include "support/temp_folder.h"

namespace selfdoc {
namespace {

namespace fs = std::filesystem;
using testing::ProgramResult;
using testing::runProgram;

class BuildDosCommandTest : public ::testing::Test {
protected:
    testing::TempFolder folder_{"dosbuild"};
    const fs::path dir_ = folder_.path();
};

TEST_F(BuildDosCommandTest, ExecutableShowsWhatReplayShows) {
    const std::string document = std::string(SELFDOC_FIXTURES) + "/long.txt";
    const fs::path exe = dir_ / "LONG.EXE";
    const ProgramResult built = runProgram(
        {SELFDOC_BINARY, "build", "--dos", document, "-o", exe.string(), "--banner", "Long"});
    ASSERT_EQ(built.status, 0) << built.err;
    const std::string keys = "PgDn F1 Right N \"400\" Enter F \"line\" Enter C End";
    for (const char* form : {"text", "attr"}) {
        const ProgramResult dos =
            runProgram({DOSREPLAY, exe.string(), "--keys", keys, "--screen", form, "--cursor"});
        const ProgramResult host =
            runProgram({SELFDOC_BINARY, "replay", document, "--banner", "Long", "--keys", keys,
                        "--screen", form, "--cursor"});
        ASSERT_EQ(dos.status, 0) << dos.err;
        EXPECT_EQ(dos.out, host.out) << form;
    }
}

// DOS starts a program only by an 8.3 name ending in .EXE: any other name
// is built, with a warning that suggests one, and --strict refuses it.
TEST_F(BuildDosCommandTest, WarnsOfANameDosCannotStart) {
    const fs::path document = dir_ / "doc.txt";
    std::ofstream(document) << "~1F\nclean\n";
    const struct {
        const char* name;
        const char* suggested;  // empty for a good name
    } cases[] = {
        {"GUIDE.EXE", ""},
        {"guide.exe", ""},  // DOS takes names in either case
        {"A.EXE", ""},
        {"12345678.EXE", ""},
        {"R&D_1.EXE", ""},
        {"guide", "GUIDE.EXE"},
        {"GUIDE.COM", "GUIDE.EXE"},
        {"GUIDE.EX", "GUIDE.EXE"},
        {"123456789.EXE", "12345678.EXE"},
        {"my guide.exe", "MYGUIDE.EXE"},
        {"guide.v2.exe", "GUIDE.EXE"},
        {".EXE", "DOCUMENT.EXE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path exe = dir_ / c.name;
        const ProgramResult built =
            runProgram({SELFDOC_BINARY, "build", "--dos", document.string(), "-o", exe.string()});
        EXPECT_EQ(built.status, 0) << built.err;
        EXPECT_EQ(built.out, "wrote " + exe.string() + " (2 lines, " +
                                 std::to_string(fs::file_size(exe)) + " bytes, target dos)\n");
        const std::string warning = *c.suggested
                                        ? exe.string() +
                                              ": warning: not an 8.3 name ending in .EXE, so DOS "
                                              "cannot start it; name it such as " +
                                              c.suggested + "\n"
                                        : "";
        EXPECT_EQ(built.err, warning);
        fs::remove(exe);

        const ProgramResult strict = runProgram(
            {SELFDOC_BINARY, "build", "--dos", "--strict", document.string(), "-o", exe.string()});
        EXPECT_EQ(strict.status, *c.suggested ? 1 : 0) << strict.err;
        EXPECT_EQ(fs::exists(exe), !*c.suggested);
        fs::remove(exe);
    }
    // A host program may have any name.
    const fs::path host = dir_ / "guide";
    const ProgramResult built =
        runProgram({SELFDOC_BINARY, "build", document.string(), "-o", host.string()});
    EXPECT_EQ(built.status, 0) << built.err;
    EXPECT_EQ(built.err, "");
}

TEST_F(BuildDosCommandTest, TooLargeDocumentIsRefusedWithBothFigures) {
    const struct {
        int lines;  // of 60 bytes each
        const char* takes;
    } cases[] = {
        // 6 header bytes, 62,000 of text, 3 of the end line, 2,002 of line table.
        {1000, "takes 64,011 bytes"},
        // More text than any image holds: still measured against the segment.
        {1200, "takes 76,811 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        const fs::path document = dir_ / "big.txt";
        {
            std::ofstream out(document);
            for (int i = 0; i < c.lines; ++i) out << std::string(60, 'x') << "\n";
        }
        const fs::path exe = dir_ / "BIG.EXE";
        const ProgramResult result =
            runProgram({SELFDOC_BINARY, "build", "--dos", document.string(), "-o", exe.string()});
        EXPECT_EQ(result.status, 1);
        EXPECT_NE(result.err.find("too large for DOS"), std::string::npos) << result.err;
        EXPECT_NE(result.err.find(c.takes), std::string::npos) << result.err;
        EXPECT_NE(result.err.find("room for "), std::string::npos) << result.err;
        EXPECT_NE(result.err.find("or split it into two documents"), std::string::npos)
            << result.err;
        EXPECT_FALSE(fs::exists(exe));
        EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
    }
}

}  // namespace
}  // namespace selfdoc
