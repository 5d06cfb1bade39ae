// The front program `selfdoc`: a plain-text document it shows itself, as
// the tool would; everything else reaches the tool unchanged.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/file_contents.h"
#include "support/run_program.h"
#include "support/temp_folder.h"

namespace selfdoc {
namespace {

namespace fs = std::filesystem;
using testing::ProgramOptions;
using testing::ProgramResult;
using testing::readAll;
using testing::runProgram;
using testing::writeAll;

const std::string FRONT = SELFDOC_BINARY;
const std::string TOOL = SELFDOC_TOOL_BINARY;

void expectSameResult(const ProgramResult& front, const ProgramResult& tool,
                      const std::string& what) {
    EXPECT_EQ(front.status, tool.status) << what << "\n" << front.err;
    EXPECT_EQ(front.err, tool.err) << what;
    EXPECT_TRUE(front.out == tool.out) << what << ": the front's output differs from the tool's";
}

// Every fixture, text and Markdown, viewed with standard output a pipe:
// the plain text the front writes (or hands on) is the tool's.
TEST(FrontProgram, ViewOfEveryFixtureIsTheTools) {
    for (const auto& entry : fs::recursive_directory_iterator(SELFDOC_FIXTURES)) {
        if (!entry.is_regular_file()) continue;
        const std::string path = entry.path().string();
        SCOPED_TRACE(path);
        expectSameResult(runProgram({FRONT, "view", path}), runProgram({TOOL, "view", path}), path);
    }
}

class FrontProgramTest : public ::testing::Test {
protected:
    testing::TempFolder folder_{"front"};
    const fs::path dir_ = folder_.path();
};

// Command lines the front hands over, each answered as the tool answers it.
TEST_F(FrontProgramTest, EveryOtherCommandIsTheTools) {
    writeAll(dir_ / "plain.txt", "Plain text\n");
    writeAll(dir_ / "-dash.txt", "A name with a dash\n");
    writeAll(dir_ / "curly.txt", "\xE2\x80\x9Cquoted\xE2\x80\x9D\n");
    writeAll(dir_ / "wide.txt", "\xE4\xB8\xAD\n");
    writeAll(dir_ / "notes.md", "# Notes\n\nSome *words*.\n");
    fs::create_directory(dir_ / "folder");
    const std::vector<std::vector<std::string>> commands = {
        {},
        {"--version"},
        {"--help"},
        {"help", "view"},
        {"view"},
        {"view", "--help"},
        {"view", "missing.txt"},
        {"view", "folder"},
        {"view", "plain.txt", "--banner", "Another banner"},
        {"view", "--", "-dash.txt"},
        {"view", "curly.txt"},
        {"view", "wide.txt"},
        {"view", "notes.md"},
        {"view", "plain.txt", "plain.txt"},
        {"check", "plain.txt"},
        {"replay", "plain.txt"},
        {"dance"},
    };
    for (const auto& command : commands) {
        std::string line = "selfdoc";
        for (const std::string& word : command) line += " " + word;
        SCOPED_TRACE(line);
        std::vector<std::string> front = {FRONT};
        std::vector<std::string> tool = {TOOL};
        front.insert(front.end(), command.begin(), command.end());
        tool.insert(tool.end(), command.begin(), command.end());
        expectSameResult(runProgram(front, dir_.string()), runProgram(tool, dir_.string()), line);
    }
    // Standard input reaches the tool whole.
    ProgramOptions options{dir_.string(), "From standard input\n", 30};
    expectSameResult(runProgram({FRONT, "view", "-"}, options),
                     runProgram({TOOL, "view", "-"}, options), "view -");
}

// A copy of the front with no tool beside it: what it shows itself still
// works, what is the tool's says which tool it could not run.
TEST_F(FrontProgramTest, ShowsPlainTextWithoutTheToolAndNamesAMissingTool) {
    const fs::path front = dir_ / "bin" / "selfdoc";
    fs::create_directories(front.parent_path());
    fs::copy_file(FRONT, front);
    fs::permissions(front, fs::perms::owner_all);
    writeAll(dir_ / "plain.txt", "caf\xC3\xA9 \xE2\x94\x80 \xE2\x80\x9Cquoted\xE2\x80\x9D\n");
    writeAll(dir_ / "notes.md", "# Notes\n");

    ProgramResult result = runProgram({front.string(), "view", "plain.txt"}, dir_.string());
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "caf\xC3\xA9 \xE2\x94\x80 \"quoted\"\n");

    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"view", "notes.md"}, {"--version"}}) {
        std::vector<std::string> arguments = {front.string()};
        arguments.insert(arguments.end(), command.begin(), command.end());
        result = runProgram(arguments, dir_.string());
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "selfdoc: cannot run its tool " + front.parent_path().string() +
                                  "/../lib/selfdoc/selfdoc-tool: No such file or directory "
                                  "(reinstall selfdoc)\n");
    }

    // Installed: the tool in lib/selfdoc beside bin/.
    fs::create_directories(dir_ / "lib" / "selfdoc");
    fs::copy_file(TOOL, dir_ / "lib" / "selfdoc" / "selfdoc-tool");
    result = runProgram({front.string(), "view", "notes.md"}, dir_.string());
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("Notes"), std::string::npos) << result.out;
}

// A document the front cannot read is the tool's to report, and a FIFO is
// never opened by the front: its writer's text reaches the tool whole.
TEST_F(FrontProgramTest, UnreadableDocumentAndFifoAreTheTools) {
    const fs::path locked = dir_ / "locked.txt";
    writeAll(locked, "secret\n");
    fs::permissions(locked, fs::perms::none);
    expectSameResult(runProgram({FRONT, "view", locked.string()}),
                     runProgram({TOOL, "view", locked.string()}), "unreadable");

    const fs::path fifo = dir_ / "fifo";
    testing::FifoFeeder feeder(fifo, "Through a FIFO\n", 30);
    const ProgramResult result =
        runProgram({FRONT, "view", fifo.string()}, ProgramOptions{"", std::nullopt, 30});
    EXPECT_TRUE(feeder.delivered());
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "Through a FIFO\n");
}

}  // namespace
}  // namespace selfdoc
