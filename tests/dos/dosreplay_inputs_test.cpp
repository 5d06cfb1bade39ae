// dosreplay's own inputs and output: what it cannot read as an executable
// (a folder, an endless source), numbers that are out of range, and a
// standard output it cannot write. Each is a clear error, never an abort.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "dos_support.h"
#include "support/private_mounts.h"
#include "support/run_program.h"
#include "support/temp_folder.h"

namespace selfdoc {
namespace {

namespace fs = std::filesystem;
using testing::ProgramOptions;
using testing::ProgramResult;
using testing::runProgram;

// Gives each test its own folder holding a sound two-line executable, P.EXE, so a refusal in the
// option tests comes from the option and not from the program.
class DosReplayInputTest : public ::testing::Test {
protected:
    void SetUp() override { dostest::writeBytes(program_, dostest::buildExecutable("one\ntwo\n")); }

    ProgramResult dosreplay(const std::vector<std::string>& arguments) {
        std::vector<std::string> all = {DOSREPLAY};
        all.insert(all.end(), arguments.begin(), arguments.end());
        return runProgram(all, ProgramOptions{dir_.string(), std::nullopt, 60});
    }

    // Members are initialised in the order they are declared: folder_ must come before dir_, and
    // dir_ before program_, since each is built from the one above it.
    testing::TempFolder folder_{"dosinput"};
    const fs::path dir_ = folder_.path();
    const fs::path program_ = dir_ / "P.EXE";
};

TEST_F(DosReplayInputTest, UnreadableExecutablesAreRefused) {
    const fs::path big = dir_ / "BIG.EXE";
    const int fd = open(big.c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    // 64 << 20 is 67,108,864 bytes, 64 times the limit of 1,048,576 that the message names.
    ASSERT_EQ(ftruncate(fd, off_t{64} << 20), 0);  // sparse
    close(fd);
    const struct {
        std::string path;
        std::string message;
    } cases[] = {
        {dir_.string(), "dosreplay: cannot read " + dir_.string() + ": it is a directory\n"},
        {big.string(), "dosreplay: cannot read " + big.string() +
                           ": more than 1,048,576 bytes, far larger than any DOS executable "
                           "selfdoc makes\n"},
        {(dir_ / "MISSING.EXE").string(), "dosreplay: cannot read " +
                                              (dir_ / "MISSING.EXE").string() +
                                              ": No such file or directory\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const ProgramResult result = dosreplay({c.path});
        EXPECT_EQ(result.status, 1);
        // The whole of standard error is compared, so one extra line or a changed word fails the
        // case.
        EXPECT_EQ(result.err, c.message);
        EXPECT_EQ(result.out, "");
    }
}

TEST_F(DosReplayInputTest, EndlessDeviceIsRefused) {
    // Where private mounts cannot be set up the test is skipped with the reason, and does not
    // fail.
    if (const std::string& why = testing::privateMountsUnavailable(); !why.empty())
        GTEST_SKIP() << why;
    for (const std::string device : {"/dev/zero", "/dev/urandom"}) {
        SCOPED_TRACE(device);
        // The program and the device reach the shell as "$@", and exec replaces the shell, so the
        // status checked is dosreplay's own. These devices have no end, so the refusal has to come
        // while reading.
        const ProgramResult result = testing::runInPrivateMounts(
            std::string(testing::PRIVATE_DEV) + "exec \"$@\"", {DOSREPLAY, device}, 60);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, "dosreplay: cannot read " + device +
                                  ": more than 1,048,576 bytes, far larger than any DOS "
                                  "executable selfdoc makes\n");
    }
}

TEST_F(DosReplayInputTest, NumbersOutOfRangeAreUsageErrors) {
    // 18446744073709551615 is 2^64 - 1, the largest 64-bit unsigned value, and one more is
    // refused. "-1", "+5" and " 5" are forms that strtoull would take, so the option needs a
    // stricter check than that. "-0" is refused for its sign although its value is in range. 0xF6
    // is 246, inside the 0 to 255 of --fill, and DOS versions run from 2 to 9.
    const struct {
        const char* option;
        const char* value;
        bool accepted;
    } cases[] = {
        {"--disk-free", "0", true},     {"--disk-free", "100", true},
        {"--disk-free", "0x10", true},  {"--disk-free", "18446744073709551615", true},
        {"--disk-free", "-1", false},   {"--disk-free", "18446744073709551616", false},
        {"--disk-free", "+5", false},   {"--disk-free", " 5", false},
        {"--disk-free", "5k", false},   {"--disk-free", "", false},
        {"--fill", "255", true},        {"--fill", "0xF6", true},
        {"--fill", "256", false},       {"--fill", "-1", false},
        {"--fill", "-0", false},        {"--dos-version", "2", true},
        {"--dos-version", "9", true},   {"--dos-version", "1", false},
        {"--dos-version", "10", false}, {"--dos-version", "3.3", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.option) + " '" + c.value + "'");
        const ProgramResult result = dosreplay({program_.string(), c.option, c.value});
        if (c.accepted) {
            EXPECT_EQ(result.status, 0) << result.err;
            // An accepted value must let the program run to a normal end; what it prints is not
            // checked here.
            continue;
        }
        EXPECT_EQ(result.status, 2);
        // rfind from position 0 tests for a prefix. The words after "is not a " are left open,
        // since they may differ between options; an empty value shows as ''.
        EXPECT_EQ(result.err.rfind(
                      std::string("dosreplay: ") + c.option + ": '" + c.value + "' is not a ", 0),
                  0u)
            << result.err;
        EXPECT_EQ(result.out, "");
    }
}

TEST_F(DosReplayInputTest, StandardOutputThatCannotBeWrittenFails) {
    // The first case closes standard output, so writing fails with EBADF. The second sets the file
    // size limit to 0: SIGXFSZ would normally kill the process, but an ignored signal stays
    // ignored across exec, so the write returns EFBIG and dosreplay can report it.
    const struct {
        std::string before;
        std::string redirect;
        std::string reason;
    } cases[] = {
        {"", ">&-", "Bad file descriptor"},
        {"trap '' XFSZ; ulimit -f 0; ", "> " + (dir_ / "out").string(), "File too large"},
    };
    for (const auto& c : cases) {
        // Both ways of producing output are tried, a replayed screen and the help text, as each
        // must notice the failed write.
        for (const std::vector<std::string>& arguments :
             {std::vector<std::string>{program_.string()}, std::vector<std::string>{"--help"}}) {
            SCOPED_TRACE(c.redirect + " " + arguments[0]);
            // With sh -c, the first argument after the script becomes $0 and the rest become "$@".
            // DOSREPLAY is thus $0, and the exec line rebuilds the full command behind the
            // redirection.
            std::vector<std::string> command = {
                "sh", "-c", c.before + "exec \"$0\" \"$@\" " + c.redirect, DOSREPLAY};
            command.insert(command.end(), arguments.begin(), arguments.end());
            const ProgramResult result = runProgram(command);
            EXPECT_EQ(result.status, 1);
            EXPECT_EQ(result.err, "dosreplay: cannot write to standard output: " + c.reason + "\n");
        }
    }
}

}  // namespace
}  // namespace selfdoc
