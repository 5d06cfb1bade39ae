// The front program `selfdoc`: a plain-text document it shows itself, as
// the tool would; everything else reaches the tool unchanged.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "front/front_note.h"
#include "support/file_contents.h"
#include "support/private_mounts.h"
#include "support/run_program.h"
#include "support/temp_folder.h"

namespace selfdoc {
namespace {

namespace fs = std::filesystem;
using testing::ProgramOptions;
using testing::ProgramResult;
using testing::readAll;
using testing::runProgram;
using testing::runWithoutProc;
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
    // The text as written: the hosted image keeps its UTF-8.
    EXPECT_EQ(result.out, "caf\xC3\xA9 \xE2\x94\x80 \xE2\x80\x9Cquoted\xE2\x80\x9D\n");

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

// The front's note marks the front and no other program: not the tool,
// not a stub, not a front cut before its notes.
TEST_F(FrontProgramTest, OnlyTheFrontCarriesItsNote) {
    const std::string front = readAll(FRONT);
    writeAll(dir_ / "cut", front.substr(0, 200));
    writeAll(dir_ / "text",
             "\x7F"
             "ELF and then some text\n");
    const struct {
        std::string path;
        bool front;
    } cases[] = {
        {FRONT, true},
        {TOOL, false},
        {SELFDOC_STUB, false},
        {(dir_ / "cut").string(), false},
        {(dir_ / "text").string(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const int fd = open(c.path.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(carriesFrontNote(fd), c.front);
        close(fd);
    }
}

// A front program in its own prefix: bin/selfdoc, with the tool (when
// `tool` names one) in lib/selfdoc.
fs::path installFront(const fs::path& prefix, const std::string& tool = "") {
    const fs::path front = prefix / "bin" / "selfdoc";
    fs::create_directories(front.parent_path());
    fs::copy_file(FRONT, front);
    fs::permissions(front, fs::perms::owner_all);
    if (!tool.empty()) {
        fs::create_directories(prefix / "lib" / "selfdoc");
        fs::copy_file(tool, prefix / "lib" / "selfdoc" / "selfdoc-tool");
    }
    return front;
}

std::string cannotRun(const fs::path& tool, const std::string& words) {
    return "selfdoc: cannot run its tool " + tool.string() + ": " + words +
           " (reinstall selfdoc)\n";
}

// A selfdoc-tool that is the front itself (a copy, a link) would run the
// front again, and that one the same, without end: the front refuses it,
// and an installed tool in lib/selfdoc still runs.
TEST_F(FrontProgramTest, RefusesAToolThatIsTheFront) {
    const fs::path front = installFront(dir_);
    const fs::path beside = front.parent_path() / "selfdoc-tool";
    const std::string refusal = "selfdoc: its tool " + beside.string() +
                                " is a copy of the front program selfdoc, not the tool "
                                "(reinstall selfdoc)\n";
    const std::vector<std::function<void()>> makeTool = {
        [&] { fs::copy_file(FRONT, beside); },
        [&] { fs::create_symlink("selfdoc", beside); },
        [&] { fs::create_hard_link(front, beside); },
    };
    for (size_t i = 0; i < makeTool.size(); ++i) {
        SCOPED_TRACE(i);
        fs::remove(beside);
        makeTool[i]();
        ProgramResult result =
            runProgram({front.string(), "check", "x"}, ProgramOptions{dir_.string(), {}, 20});
        EXPECT_FALSE(result.timedOut);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, refusal);
        EXPECT_EQ(result.out, "");
    }
    fs::create_directories(dir_ / "lib" / "selfdoc");
    fs::copy_file(TOOL, dir_ / "lib" / "selfdoc" / "selfdoc-tool");
    const ProgramResult result =
        runProgram({front.string(), "--version"}, ProgramOptions{dir_.string(), {}, 20});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, runProgram({TOOL, "--version"}).out);
}

// A selfdoc-tool beside the front that cannot be run is named with its
// error in words, and does not hide an installed tool in lib/selfdoc.
TEST_F(FrontProgramTest, AToolThatCannotRunIsNamedAndTheInstalledOneRuns) {
    const struct {
        const char* what;
        std::function<void(const fs::path&)> make;
        const char* words;
    } cases[] = {
        {"not a program",
         [](const fs::path& tool) {
             writeAll(tool, "not a program\n");
             fs::permissions(tool, fs::perms::owner_all);
         },
         "Exec format error"},
        {"not executable", [](const fs::path& tool) { writeAll(tool, "#!/bin/sh\n"); },
         "Permission denied"},
        {"a folder", [](const fs::path& tool) { fs::create_directory(tool); }, "Permission denied"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const testing::TempFolder prefix{"front-prefix"};
        const fs::path front = installFront(prefix.path());
        const fs::path beside = front.parent_path() / "selfdoc-tool";
        c.make(beside);
        ProgramResult result = runProgram({front.string(), "--version"});
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, cannotRun(beside, c.words));

        fs::create_directories(prefix.path() / "lib" / "selfdoc");
        fs::copy_file(TOOL, prefix.path() / "lib" / "selfdoc" / "selfdoc-tool");
        result = runProgram({front.string(), "--version"});
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out, runProgram({TOOL, "--version"}).out);
    }
}

// Without /proc the front finds its file by the path it was started by:
// it runs its tool, and when there is none a view of a missing document
// names the document first. (The tool here is a script that prints its
// arguments: the sanitizers of the test build need /proc.)
TEST_F(FrontProgramTest, FindsItsToolWithoutProc) {
    const fs::path installed = installFront(dir_ / "installed");
    const fs::path tool = dir_ / "installed" / "lib" / "selfdoc" / "selfdoc-tool";
    fs::create_directories(tool.parent_path());
    writeAll(tool, "#!/bin/sh\necho \"tool: $*\"\n");
    fs::permissions(tool, fs::perms::owner_all);
    std::optional<ProgramResult> result =
        runWithoutProc({installed.string(), "view", "notes.md"}, "");
    if (!result) GTEST_SKIP() << "no user namespaces here to hide /proc in";
    EXPECT_EQ(result->status, 0) << result->err;
    EXPECT_EQ(result->out, "tool: view notes.md\n");

    // Started by a relative path, and through a link to it.
    fs::create_symlink(installed, dir_ / "linked");
    for (const char* path : {"installed/bin/selfdoc", "./linked"}) {
        SCOPED_TRACE(path);
        result = runWithoutProc({path, "--version"}, dir_.string());
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 0) << result->err;
        EXPECT_EQ(result->out, "tool: --version\n");
    }

    const fs::path alone = installFront(dir_ / "alone");
    const fs::path missing = dir_ / "missing.txt";
    result = runWithoutProc({alone.string(), "view", missing.string()}, "");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 1);
    EXPECT_EQ(result->err, "selfdoc: " + missing.string() +
                               ": cannot read: No such file or directory\n" +
                               cannotRun(alone.parent_path() / "../lib/selfdoc/selfdoc-tool",
                                         "No such file or directory"));
    // With /proc, the same.
    const ProgramResult withProc = runProgram({alone.string(), "view", missing.string()});
    EXPECT_EQ(withProc.status, 1);
    EXPECT_EQ(withProc.err, result->err);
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
