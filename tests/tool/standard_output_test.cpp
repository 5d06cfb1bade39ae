// A command whose output cannot be written says so and fails: standard
// output closed, on a full disk, or past a file size limit. Exit status 0
// would tell a script that the report or the screen went where it asked.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/file_contents.h"
#include "support/private_mounts.h"
#include "support/run_program.h"
#include "support/temp_folder.h"

namespace selfdoc {
namespace {

namespace fs = std::filesystem;
using testing::ProgramResult;
using testing::runProgram;

const std::string BINARY = SELFDOC_BINARY;
const std::string LONG = std::string(SELFDOC_FIXTURES) + "/long.txt";

// Every command line that writes to standard output.
const std::vector<std::vector<std::string>>& commandsThatPrint() {
    static const std::vector<std::vector<std::string>> all = {
        {"--help"},
        {"--version"},
        {"check", LONG},
        {"check", "--help"},
        {"replay", LONG, "--keys", "PgDn"},
        {"view", LONG},  // plain text where standard output is no terminal
        {"build", "--help"},
    };
    return all;
}

std::string shown(const std::vector<std::string>& arguments) {
    std::string text = "selfdoc";
    for (const std::string& argument : arguments) text += " " + argument;
    return text;
}

// Runs each command with standard output where `redirect` (a shell
// redirection, after `before`) puts it, and expects it to fail for `reason`.
void expectEachFails(const std::string& before, const std::string& redirect,
                     const std::string& reason) {
    for (const std::vector<std::string>& arguments : commandsThatPrint()) {
        SCOPED_TRACE(shown(arguments) + " " + redirect);
        std::vector<std::string> command = {"sh", "-c", before + "exec \"$0\" \"$@\" " + redirect,
                                            BINARY};
        command.insert(command.end(), arguments.begin(), arguments.end());
        const ProgramResult result = runProgram(command);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, "selfdoc: cannot write to standard output: " + reason + "\n");
    }
}

TEST(StandardOutputTest, ClosedStandardOutputFails) {
    expectEachFails("", ">&-", "Bad file descriptor");
}

TEST(StandardOutputTest, FileSizeLimitFails) {
    const testing::TempFolder folder("stdout");
    expectEachFails("trap '' XFSZ; ulimit -f 0; ", "> " + (folder.path() / "out").string(),
                    "File too large");
}

// /dev/full, made anew in a private /dev.
TEST(StandardOutputTest, FullDeviceFails) {
    if (const std::string& why = testing::privateMountsUnavailable(); !why.empty())
        GTEST_SKIP() << why;
    for (const std::vector<std::string>& arguments : commandsThatPrint()) {
        SCOPED_TRACE(shown(arguments));
        std::vector<std::string> command = {BINARY};
        command.insert(command.end(), arguments.begin(), arguments.end());
        const ProgramResult result = testing::runInPrivateMounts(
            std::string(testing::PRIVATE_DEV) + "exec \"$@\" > /dev/full", command);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err,
                  "selfdoc: cannot write to standard output: No space left on device\n");
    }
}

// The same commands succeed where the output can go.
TEST(StandardOutputTest, WritableStandardOutputSucceeds) {
    for (const std::vector<std::string>& arguments : commandsThatPrint()) {
        SCOPED_TRACE(shown(arguments));
        std::vector<std::string> command = {BINARY};
        command.insert(command.end(), arguments.begin(), arguments.end());
        const ProgramResult result = runProgram(command);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_NE(result.out, "");
        EXPECT_EQ(result.err, "");
    }
}

}  // namespace
}  // namespace selfdoc
