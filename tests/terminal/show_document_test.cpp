// The host program where standard output is not a terminal: the document
// as plain text on it, and a clear message when it cannot be written.
#include "terminal/show_document.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "authoring/image_writer.h"
#include "document/plain_text.h"
#include "support/pipe_without_reader.h"
#include "text/string_sink.h"

namespace selfdoc {
namespace {

// Standard output turned to the write end of a pipe for the guard's life.
class StandardOutputToPipe {
public:
    explicit StandardOutputToPipe(int pipeEnd) {
        fflush(stdout);
        saved_ = dup(STDOUT_FILENO);
        dup2(pipeEnd, STDOUT_FILENO);
    }
    ~StandardOutputToPipe() {
        dup2(saved_, STDOUT_FILENO);
        close(saved_);
    }
    StandardOutputToPipe(const StandardOutputToPipe&) = delete;
    StandardOutputToPipe& operator=(const StandardOutputToPipe&) = delete;

private:
    int saved_;
};

std::vector<uint8_t> imageOf(const std::string& document) {
    const ImageResult result = writeImage(document);
    EXPECT_TRUE(result.ok());
    return result.image;
}

HeaderText bannerHeader() {
    const std::string banner = "Banner";
    return makeHeaderText(reinterpret_cast<const uint8_t*>(banner.data()),
                          static_cast<uint16_t>(banner.size()));
}

TEST(ShowDocumentTest, WritesThePlainTextWhereStandardOutputIsAPipe) {
    std::string document = "~1FTitle~07\n\nx~~y\n";
    // Box-drawing glyphs: one byte in the image, three in UTF-8.
    std::string rule;
    for (int i = 0; i < 24; ++i) rule += "\xe2\x94\x80";
    for (int line = 0; line < 1500; ++line)
        document += "line " + std::to_string(line) + " " + rule + "\n";
    const std::vector<uint8_t> image = imageOf(document);
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    std::string got;
    std::thread reader([&] {
        char buffer[4096];
        ssize_t n;
        while ((n = read(ends[0], buffer, sizeof buffer)) > 0)
            got.append(buffer, static_cast<size_t>(n));
    });
    int status = -1;
    {
        StandardOutputToPipe redirect(ends[1]);
        close(ends[1]);
        status = showDocument(DocumentImage(image.data()), bannerHeader(), "test");
    }
    reader.join();
    close(ends[0]);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(got.substr(0, 15), "Title\n\nx~y\nline");
    StringSink expected;
    appendPlainText(DocumentImage(image.data()), expected);
    EXPECT_TRUE(got == expected.bytes);
    EXPECT_GT(got.size(), 65536u);  // more than a pipe holds at once
}

TEST(ShowDocumentTest, SaysWhyWhenStandardOutputCannotBeWritten) {
    const std::vector<uint8_t> image = imageOf("some text\n");
    testing::PipeWithoutReader brokenPipe;
    ASSERT_GE(brokenPipe.writeEnd(), 0);
    int status = -1;
    ::testing::internal::CaptureStderr();
    {
        StandardOutputToPipe redirect(brokenPipe.writeEnd());
        brokenPipe.closeWriteEnd();
        status = showDocument(DocumentImage(image.data()), bannerHeader(), "mydoc");
    }
    const std::string error = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 1);
    EXPECT_EQ(error, "mydoc: cannot write to standard output: Broken pipe\n");
}

}  // namespace
}  // namespace selfdoc
