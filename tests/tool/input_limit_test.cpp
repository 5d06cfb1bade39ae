// Every command stops reading its DOCUMENT past a fixed limit, what the
// largest image can hold, and refuses it with the figure: an endless
// source (/dev/zero, /dev/urandom, a pipe that never ends) must not fill
// the memory until the program aborts.
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "support/private_mounts.h"
#include "support/run_program.h"
#include "support/temp_folder.h"

namespace selfdoc {
namespace {

namespace fs = std::filesystem;
using testing::ProgramOptions;
using testing::ProgramResult;
using testing::runProgram;

const std::string BINARY = SELFDOC_BINARY;
constexpr size_t LIMIT = size_t{256} << 20;
const std::string TOO_LARGE =
    ": more than 268,435,456 bytes, too large for a document, whose image "
    "holds at most 256 MiB of text\n";
constexpr int TIMEOUT_SECONDS = 60;

struct Command {
    const char* name;
    std::vector<std::string> words;  // before DOCUMENT
    std::vector<std::string> after;  // after it
};

std::vector<Command> commands(const fs::path& output) {
    std::vector<Command> all = {
        {"check", {"check"}, {}},
        {"replay", {"replay"}, {"--keys", "PgDn"}},
        {"view", {"view"}, {}},
        {"build", {"build"}, {"-o", output.string()}},
    };
    if (SELFDOC_HAS_DOS)
        all.push_back({"build --dos", {"build", "--dos"}, {"-o", output.string()}});
    return all;
}

std::vector<std::string> commandLine(const Command& command, const std::string& document) {
    std::vector<std::string> arguments = {BINARY};
    arguments.insert(arguments.end(), command.words.begin(), command.words.end());
    arguments.push_back(document);
    arguments.insert(arguments.end(), command.after.begin(), command.after.end());
    return arguments;
}

class InputLimitTest : public ::testing::Test {
protected:
    testing::TempFolder folder_{"limit"};
    const fs::path dir_ = folder_.path();
    const fs::path output_ = dir_ / "out";
};

// Files just over the limit and far over it. (One at the limit is read:
// tests/posix/read_file_test.cpp, with a small limit, since a document of
// 256 MiB takes long to check under the sanitizers.)
TEST_F(InputLimitTest, LargeFileIsRefusedWithTheLimit) {
    const struct {
        const char* name;
        off_t size;
    } files[] = {{"over", static_cast<off_t>(LIMIT) + 1}, {"far-over", off_t{4} << 30}};
    for (const auto& file : files) {
        const fs::path path = dir_ / file.name;
        // Sparse: it takes no room on the disk.
        const int fd = open(path.c_str(), O_CREAT | O_WRONLY, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(ftruncate(fd, file.size), 0);
        close(fd);
        for (const Command& command : commands(output_)) {
            SCOPED_TRACE(std::string(command.name) + " " + file.name);
            const ProgramResult result =
                runProgram(commandLine(command, path.string()),
                           ProgramOptions{"", std::nullopt, TIMEOUT_SECONDS});
            EXPECT_EQ(result.status, 1);
            EXPECT_EQ(result.err, "selfdoc: " + path.string() + TOO_LARGE);
            EXPECT_EQ(result.out, "");
            EXPECT_FALSE(fs::exists(output_));
        }
        fs::remove(path);
    }
}

// A pipe that would give 64 MiB more than the limit: the command stops
// reading soon after the limit, and the writer sees its reader go.
TEST_F(InputLimitTest, EndlessPipeIsReadOnlyUpToTheLimit) {
    constexpr size_t OFFERED = LIMIT + (size_t{64} << 20);
    for (const Command& command : commands(output_)) {
        SCOPED_TRACE(command.name);
        const fs::path pipe = dir_ / "pipe";
        ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
        signal(SIGPIPE, SIG_IGN);
        std::atomic<size_t> taken{0};
        std::thread writer([&] {
            const int fd = open(pipe.c_str(), O_WRONLY);
            if (fd < 0) return;
            const std::string zeros(65536, '\0');
            while (taken < OFFERED) {
                const ssize_t n = write(fd, zeros.data(), zeros.size());
                if (n <= 0) break;  // the reader has gone
                taken += static_cast<size_t>(n);
            }
            close(fd);
        });
        const ProgramResult result = runProgram(commandLine(command, pipe.string()),
                                                ProgramOptions{"", std::nullopt, TIMEOUT_SECONDS});
        writer.join();
        fs::remove(pipe);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, "selfdoc: " + pipe.string() + TOO_LARGE);
        // What the pipe's buffer held besides, at most.
        EXPECT_LT(taken, LIMIT + (size_t{1} << 20)) << "the command read on past the limit";
    }
}

// /dev/zero and /dev/urandom themselves, made anew in a private /dev.
TEST_F(InputLimitTest, EndlessDevicesAreRefusedWithTheLimit) {
    if (const std::string& why = testing::privateMountsUnavailable(); !why.empty())
        GTEST_SKIP() << why;
    for (const Command& command : commands(output_)) {
        for (const std::string device : {"/dev/zero", "/dev/urandom"}) {
            SCOPED_TRACE(std::string(command.name) + " " + device);
            const ProgramResult result =
                testing::runInPrivateMounts(std::string(testing::PRIVATE_DEV) + "exec \"$@\"",
                                            commandLine(command, device), TIMEOUT_SECONDS);
            EXPECT_EQ(result.status, 1);
            EXPECT_EQ(result.err, "selfdoc: " + device + TOO_LARGE);
            EXPECT_FALSE(fs::exists(output_));
        }
    }
}

}  // namespace
}  // namespace selfdoc
