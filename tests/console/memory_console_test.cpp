// The screen in memory paired with file services other than POSIX files,
// as a backend for another system pairs them.
#include "console/memory_console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace selfdoc {
namespace {

// File services that keep one file in memory and can be told to fail.
class MemoryFiles : public FileServices {
public:
    virtual ~MemoryFiles() = default;

    // Creating empties the contents, while openFile leaves them alone, so text written earlier is
    // still there after a later open.
    FileHandle createFile(const char* name) override {
        calls.push_back(std::string("create ") + name);
        if (refuse) return NO_FILE;
        contents.clear();
        return 7;
    }
    FileHandle openFile(const char* name) override {
        calls.push_back(std::string("open ") + name);
        return refuse ? NO_FILE : 7;
    }
    // The bytes are appended even when refuse is set; only the result tells of the failure. The
    // log keeps the handle, not the length.
    bool writeFile(FileHandle handle, const uint8_t* bytes, uint32_t length) override {
        calls.push_back("write " + std::to_string(handle));
        contents.append(reinterpret_cast<const char*>(bytes), length);
        return !refuse;
    }
    bool closeFile(FileHandle handle) override {
        calls.push_back("close " + std::to_string(handle));
        return !refuse;
    }
    const char* lastFileError() override { return "the download was cancelled"; }

    // Read afresh at each call, so a test can switch it between two calls. It doesn't affect
    // lastFileError, which gives the same text either way.
    bool refuse = false;
    std::vector<std::string> calls;
    std::string contents;
};

TEST(MemoryConsoleTest, UsesTheFileServicesItIsGiven) {
    MemoryFiles files;
    MemoryConsole console(files, {});
    // The calls go through the base interface, as they would from code that knows nothing of the
    // screen in memory.
    Console& services = console;
    const uint8_t text[] = {'h', 'i', '\r', '\n'};
    const FileHandle handle = services.createFile("saved.txt");
    ASSERT_EQ(handle, 7);
    EXPECT_TRUE(services.writeFile(handle, text, sizeof text));
    EXPECT_TRUE(services.closeFile(handle));
    EXPECT_EQ(services.openFile("saved.txt"), 7);
    EXPECT_EQ(files.contents, "hi\r\n");
    EXPECT_EQ(files.calls, (std::vector<std::string>{"create saved.txt", "write 7", "close 7",
                                                     "open saved.txt"}));

    // Nothing is built anew: the same console must pass on the refusal and its message.
    files.refuse = true;
    EXPECT_EQ(services.createFile("other.txt"), NO_FILE);
    EXPECT_STREQ(services.lastFileError(), "the download was cancelled");
}

TEST(MemoryConsoleTest, KeepsTheScreenApartFromTheFiles) {
    MemoryFiles files;
    MemoryConsole console(files, {Key{0x1E, 'a'}});
    console.setCursor(3, 4);
    // A count of 2 from column 4 covers columns 4 and 5; the check reads the second of them.
    console.writeCell('x', 0x1F, 2);
    EXPECT_EQ(console.screen().cell(3, 5), (Cell{'x', 0x1F}));
    Key key{};
    EXPECT_TRUE(console.readKey(key));
    EXPECT_EQ(key.character, 'a');
    // One key was queued and the first read took it, so the second finds none.
    EXPECT_FALSE(console.readKey(key));
    EXPECT_TRUE(files.calls.empty());
}

}  // namespace
}  // namespace selfdoc
