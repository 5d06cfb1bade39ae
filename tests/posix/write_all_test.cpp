// The one write-all loop: every byte reaches the descriptor, whatever the
// descriptor takes per write, and a failure says why.
#include "posix/write_all.h"

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "support/pipe_without_reader.h"

namespace selfdoc {
namespace {

// Bytes that tell where in the buffer they stood.
std::string numberedBytes(size_t length) {
    std::string bytes(length, '\0');
    // The product alone repeats every 256 bytes; the quotient shifts it. Byte 0 is 0, but byte 256
    // is 1792 + 1, which is 1 after the cast, so a lost or repeated block of 256 shows.
    for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
    return bytes;
}

// Returns at end of file, which comes only once the pipe's writing end is closed, or at an error
// other than EINTR, with whatever arrived until then.
std::string readAll(int fd) {
    std::string got;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0) {
            got.append(buffer, static_cast<size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            return got;
        }
    }
}

TEST(WriteAllTest, EveryByteGoesThroughAPipeSmallerThanTheBuffer) {
    struct Case {
        const char* name;
        size_t length;
        bool nonBlocking;  // the writer meets a full pipe as EAGAIN
    };
    for (const Case& c :
         {Case{"nothing", 0, false}, Case{"one byte", 1, false}, Case{"a megabyte", 1 << 20, false},
          Case{"a megabyte, non-blocking", 1 << 20, true}}) {
        SCOPED_TRACE(c.name);
        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        if (c.nonBlocking) {
            // Only the writing end is changed; the reader still blocks while the pipe is empty, as
            // readAll would take EAGAIN for the end.
            ASSERT_EQ(fcntl(ends[1], F_SETFL, O_NONBLOCK), 0);
        }
        std::string got;
        // The reader must run before the write starts: a blocking write of a megabyte would
        // otherwise fill the pipe and wait forever.
        std::thread reader([&] { got = readAll(ends[0]); });
        const std::string bytes = numberedBytes(c.length);
        const bool written = writeAll(ends[1], bytes.data(), bytes.size());
        // Closing before the join lets the reader see end of file; the other way round, both would
        // wait forever. Only after the join may this thread look at got.
        close(ends[1]);
        reader.join();
        close(ends[0]);
        EXPECT_TRUE(written);
        EXPECT_EQ(got.size(), bytes.size());
        // A plain comparison keeps a failure from printing a megabyte of bytes.
        EXPECT_TRUE(got == bytes);
    }
}

TEST(WriteAllTest, FailsWithTheReasonWhenNobodyReads) {
    const std::string bytes = numberedBytes(100);
    {
        testing::PipeWithoutReader brokenPipe;
        ASSERT_GE(brokenPipe.writeEnd(), 0);
        errno = 0;
        EXPECT_FALSE(writeAll(brokenPipe.writeEnd(), bytes.data(), bytes.size()));
        EXPECT_EQ(errno, EPIPE);
    }

    errno = 0;
    EXPECT_FALSE(writeAll(-1, bytes.data(), bytes.size()));
    EXPECT_EQ(errno, EBADF);
}

}  // namespace
}  // namespace selfdoc
