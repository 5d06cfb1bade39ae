// Bounded reading, with a small limit: a file at the limit is read whole,
// one byte over it is refused with no more than the limit handed on, and
// so is a FIFO that streams on past the limit, whose writer sees its reader
// go. A regular file over the limit is refused by its size, before any of
// it is read. (tests/tool/input_limit_test.cpp holds the commands to the
// document's limit itself.)
#include "posix/read_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

#include "support/temp_folder.h"

namespace selfdoc {
namespace {

namespace fs = std::filesystem;
constexpr size_t LIMIT = 40000;  // more than one read's buffer

struct Taken {
    std::string bytes;
    int pieces = 0;
};

void take(void* context, const char* bytes, size_t length) {
    auto* taken = static_cast<Taken*>(context);
    taken->bytes.append(bytes, length);
    ++taken->pieces;
}

void writeFile(const fs::path& path, const std::string& bytes) {
    const int fd = open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(fd);
}

std::string patterned(size_t length) {
    std::string bytes(length, '\0');
    for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>('a' + i % 23);
    return bytes;
}

TEST(ReadFileTest, RegularFilesUpToTheLimitAreReadWholeAndLargerOnesRefused) {
    testing::TempFolder folder{"read-file"};
    const struct {
        size_t size;
        bool tooLarge;
        size_t handedOn;  // bytes given to the caller
    } cases[] = {
        {0, false, 0},
        {LIMIT - 1, false, LIMIT - 1},
        {LIMIT, false, LIMIT},
        // Refused by its size: nothing of it is read.
        {LIMIT + 1, true, 0},
        {LIMIT * 5, true, 0},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.size);
        const fs::path path = folder.path() / "file";
        const std::string bytes = patterned(test.size);
        writeFile(path, bytes);
        Taken taken;
        const ReadOutcome outcome = readFileInPieces(path.c_str(), LIMIT, take, &taken);
        EXPECT_EQ(outcome.tooLarge, test.tooLarge);
        EXPECT_EQ(outcome.error, 0);
        EXPECT_EQ(outcome.length, test.handedOn);
        EXPECT_EQ(taken.bytes, bytes.substr(0, test.handedOn));
    }
}

// A FIFO's writer that would go on far past the limit: the reader stops
// one byte past it, hands on exactly the limit and says there is more.
TEST(ReadFileTest, StreamingFifoIsReadOnlyUpToTheLimit) {
    testing::TempFolder folder{"read-file"};
    const fs::path fifo = folder.path() / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    signal(SIGPIPE, SIG_IGN);
    const std::string piece = patterned(4096);
    std::atomic<size_t> offered{0};
    std::thread writer([&] {
        const int fd = open(fifo.c_str(), O_WRONLY);
        if (fd < 0) return;
        while (offered < LIMIT * 100) {
            const ssize_t n = write(fd, piece.data(), piece.size());
            if (n <= 0) break;  // the reader has gone
            offered += static_cast<size_t>(n);
        }
        close(fd);
    });
    Taken taken;
    const ReadOutcome outcome = readFileInPieces(fifo.c_str(), LIMIT, take, &taken);
    writer.join();
    EXPECT_TRUE(outcome.tooLarge);
    EXPECT_EQ(outcome.length, LIMIT);
    ASSERT_EQ(taken.bytes.size(), LIMIT);
    for (size_t i = 0; i < LIMIT; i += 997) EXPECT_EQ(taken.bytes[i], piece[i % piece.size()]) << i;
    // What the pipe's buffer held besides, at most.
    EXPECT_LT(offered, LIMIT + (size_t{1} << 20));
}

// A FIFO that ends at the limit is read whole.
TEST(ReadFileTest, FifoEndingAtTheLimitIsReadWhole) {
    testing::TempFolder folder{"read-file"};
    const fs::path fifo = folder.path() / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string bytes = patterned(LIMIT);
    std::thread writer([&] {
        const int fd = open(fifo.c_str(), O_WRONLY);
        if (fd < 0) return;
        for (size_t done = 0; done < bytes.size();) {
            const ssize_t n =
                write(fd, bytes.data() + done, std::min<size_t>(3000, bytes.size() - done));
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        close(fd);
    });
    Taken taken;
    const ReadOutcome outcome = readFileInPieces(fifo.c_str(), LIMIT, take, &taken);
    writer.join();
    EXPECT_TRUE(outcome.ok());
    EXPECT_EQ(taken.bytes, bytes);
}

}  // namespace
}  // namespace selfdoc
