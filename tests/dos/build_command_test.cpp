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
    const ProgramResult built =
        runProgram({SELFDOC_BINARY, "build", "--dos", document, "-o", exe.string(), "--banner", "Long"});
    ASSERT_EQ(built.status, 0) << built.err;
    const std::string keys = "PgDn F1 Right N \"400\" Enter F \"line\" Enter C End";
    for (const char* form : {"text", "attr"}) {
        const ProgramResult dos = runProgram({DOSREPLAY, exe.string(), "--keys", keys, "--screen", form, "--cursor"});
        const ProgramResult host = runProgram(
            {SELFDOC_BINARY, "replay", document, "--banner", "Long", "--keys", keys, "--screen", form, "--cursor"});
        ASSERT_EQ(dos.status, 0) << dos.err;
        EXPECT_EQ(dos.out, host.out) << form;
    }
}

TEST_F(BuildDosCommandTest, TooLargeDocumentIsRefusedWithBothFigures) {
    const fs::path document = dir_ / "big.txt";
    {
        std::ofstream out(document);
        for (int i = 0; i < 1000; ++i) out << std::string(60, 'x') << "\n";
    }
    const fs::path exe = dir_ / "BIG.EXE";
    const ProgramResult result = runProgram({SELFDOC_BINARY, "build", "--dos", document.string(), "-o", exe.string()});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("too large for DOS"), std::string::npos) << result.err;
    // 6 header bytes, 62,000 of text, 3 of the end line, 2,002 of line table.
    EXPECT_NE(result.err.find("takes 64,011 bytes"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("room for "), std::string::npos) << result.err;
    EXPECT_FALSE(fs::exists(exe));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace selfdoc
