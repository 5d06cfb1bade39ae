// T: writing the stored text to a file or printer, and the notice shown
// when that fails.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/session.h"
#include "support/temp_folder.h"

namespace selfdoc {
namespace {

namespace fs = std::filesystem;
using testing::Session;

const std::string DOCUMENT = testing::lines({"~1FTitle", "Second line", "~#1Third"});

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::string storedText(const Session& session) {
    const DocumentImage& image = session.document();
    return std::string(reinterpret_cast<const char*>(image.text()), image.textLength());
}

class WriteOutTest : public ::testing::Test {
protected:
    // The keys that write to `name`.
    static std::string writeTo(const std::string& name) { return "T \"" + name + "\" Enter"; }

    testing::TempFolder folder_{"write"};
    const fs::path dir_ = folder_.path();
    // Names without a folder, and a printer's name taken for a file's by
    // mistake, land in the test's own folder.
    const testing::WorkingDirectory inFolder_{dir_};
};

TEST_F(WriteOutTest, NewFileHoldsTheStoredTextByteForByte) {
    const fs::path out = dir_ / "out.txt";
    Session session(DOCUMENT);
    session.run(writeTo(out.string()));
    const std::string written = readAll(out);
    EXPECT_EQ(written, storedText(session));
    EXPECT_EQ(written, "~1FTitle\r\nSecond line\r\n~#1Third\r\nEND");
    // A success looks as if nothing happened: the viewer is back, status intact.
    EXPECT_EQ(session.trimmedRow(1), "Title");
    EXPECT_NE(session.row(24).find("Row=0001"), std::string::npos);
}

TEST_F(WriteOutTest, PromptLayout) {
    Session session(DOCUMENT);
    session.run("T");
    EXPECT_EQ(session.trimmedRow(2), "  If you want to write to a file enter the file name.");
    EXPECT_EQ(session.trimmedRow(3), "  If you want to print the file enter LPT1 or LPT2");
    EXPECT_EQ(session.trimmedRow(4), "");
    EXPECT_EQ(session.row(5).substr(0, 9), "  ENTER: ");
    EXPECT_EQ(session.cursor().row, 5);
    EXPECT_EQ(session.cursor().column, 9);
    EXPECT_EQ(session.attribute(5, 9), 0x70);
    EXPECT_EQ(session.attribute(5, 72), 0x70);
    EXPECT_EQ(session.attribute(5, 73), 0x1F);  // the window's clear colour
    EXPECT_EQ(session.attribute(2, 2), 0x1F);   // prompt text keeps the cells' attribute
    EXPECT_NE(session.row(24).find("Row=0001"), std::string::npos);  // status line stays
}

TEST_F(WriteOutTest, NameIsKeptAfterEnterAndEmptiedByEsc) {
    const fs::path out = dir_ / "kept.txt";
    Session kept(DOCUMENT);
    kept.run(writeTo(out.string()) + " T");
    EXPECT_EQ(kept.row(5).substr(9, out.string().size()), out.string());
    Session emptied(DOCUMENT);
    emptied.run(writeTo(out.string()) + " T Esc T");
    EXPECT_EQ(emptied.trimmedRow(5), "  ENTER:");
}

TEST_F(WriteOutTest, ShorterNameOverTheKeptOneKeepsItsTail) {
    const std::string longName = (dir_ / "abcdef").string();
    const std::string shortName = (dir_ / "xy").string();
    Session session(DOCUMENT);
    session.run(writeTo(longName) + " T \"" + shortName + "\" Enter");
    // Overwrite mode: the old name's last characters stay after the new ones.
    EXPECT_TRUE(fs::exists(shortName + "cdef"));
}

// Runs the failing write-out and checks that the viewer came back as it was,
// with the notice on the status line.
void expectNotice(Session& session, const std::string& notice) {
    Session reference(DOCUMENT);
    reference.run("");
    for (int row = 0; row < 24; ++row) EXPECT_EQ(session.row(row), reference.row(row)) << row;
    EXPECT_EQ(session.trimmedRow(24), notice);
    for (int column = 0; column < 80; ++column) EXPECT_EQ(session.attribute(24, column), 0x0F);
    EXPECT_EQ(session.cursor().row, 24);
    EXPECT_EQ(session.cursor().column, 79);
}

TEST_F(WriteOutTest, FailuresRedrawTheViewerAndShowANotice) {
    fs::create_directory(dir_ / "folder");
    const struct {
        std::string name;
        std::string notice;
    } cases[] = {
        {"", "Write failed: No such file or directory"},
        {(dir_ / "missing" / "out.txt").string(), "Write failed: No such file or directory"},
        {(dir_ / "folder").string(), "Write failed: Is a directory"},
        {"/dev/full", "Write failed: No space left on device"},
    };
    for (const auto& c : cases) {
        Session session(DOCUMENT);
        session.run(writeTo(c.name));
        expectNotice(session, c.notice);
    }
    EXPECT_FALSE(fs::exists(dir_ / "missing"));
}

TEST_F(WriteOutTest, ReadOnlyFileIsLeftAlone) {
    if (geteuid() == 0) GTEST_SKIP() << "root may write to read-only files";
    const fs::path out = dir_ / "readonly.txt";
    { std::ofstream(out) << "original"; }
    chmod(out.c_str(), 0444);
    Session session(DOCUMENT);
    session.run(writeTo(out.string()));
    expectNotice(session, "Write failed: Permission denied");
    EXPECT_EQ(readAll(out), "original");
}

TEST_F(WriteOutTest, NoticeStaysUntilTheStatusLineIsRedrawn) {
    Session ignored(DOCUMENT);
    ignored.run(writeTo("") + " x PgUp");
    EXPECT_EQ(ignored.trimmedRow(24), "Write failed: No such file or directory");
    Session redrawn(DOCUMENT);
    redrawn.run(writeTo("") + " Down");
    EXPECT_NE(redrawn.row(24).find("Row=0001"), std::string::npos);
}

TEST_F(WriteOutTest, EscWritesNothing) {
    const fs::path out = dir_ / "never.txt";
    Session session(DOCUMENT);
    session.run("T \"" + out.string() + "\" Esc");
    EXPECT_FALSE(fs::exists(out));
    EXPECT_EQ(session.trimmedRow(1), "Title");
}

// A console whose create always fails, so that the write goes through open.
class CreateFailsConsole : public testing::RecordingConsole {
public:
    FileHandle createFile(const char*) override { return NO_FILE; }
};

TEST_F(WriteOutTest, OpenAfterAFailedCreateKeepsTheLongerFilesTail) {
    const fs::path out = dir_ / "longer.txt";
    const std::string old(200, 'o');
    { std::ofstream(out) << old; }
    ImageResult image = writeImage(DOCUMENT);
    ASSERT_TRUE(image.ok());
    const DocumentImage document(image.image.data());
    const std::string banner = "b";
    const HeaderText header =
        makeHeaderText(reinterpret_cast<const uint8_t*>(banner.data()), 1);
    CreateFailsConsole console;
    console.addKeys(testing::keys(writeTo(out.string())));
    Viewer viewer(console, document, header);
    runViewer(viewer);
    const std::string text(reinterpret_cast<const char*>(document.text()), document.textLength());
    EXPECT_EQ(readAll(out), text + old.substr(text.size()));
}

class PrinterTest : public WriteOutTest {
protected:
    void SetUp() override {
        const char* path = getenv("PATH");
        oldPath_ = path ? path : "";
        // A fake spooler: lp records its arguments and its input; lpstat
        // lists two destinations.
        writeScript("lp", "#!/bin/sh\necho \"$@\" > " + (dir_ / "lp.args").string() + "\ncat > " +
                              (dir_ / "lp.input").string() + "\n");
        writeScript("lpstat", "#!/bin/sh\necho first-printer\necho second-printer\n");
        setenv("PATH", (dir_.string() + ":" + oldPath_).c_str(), 1);
    }
    void TearDown() override {
        setenv("PATH", oldPath_.c_str(), 1);
    }
    void writeScript(const std::string& name, const std::string& body) {
        const fs::path path = dir_ / name;
        std::ofstream(path) << body;
        chmod(path.c_str(), 0755);
    }
    std::string oldPath_;
};

TEST_F(PrinterTest, PrinterNamesReachTheSpooler) {
    const struct {
        const char* name;
        const char* arguments;
    } cases[] = {{"LPT1", "-s\n"}, {"lpt1:", "-s\n"}, {"LPT2", "-s -d second-printer\n"},
                 {"Lpt2:", "-s -d second-printer\n"}};
    for (const auto& c : cases) {
        fs::remove(dir_ / "lp.input");
        Session session(DOCUMENT);
        session.run(writeTo(c.name));
        EXPECT_EQ(readAll(dir_ / "lp.input"), storedText(session)) << c.name;
        EXPECT_EQ(readAll(dir_ / "lp.args"), c.arguments) << c.name;
        EXPECT_FALSE(fs::exists(dir_ / c.name)) << "no file named after the printer";
        EXPECT_NE(session.row(24).find("Row=0001"), std::string::npos) << c.name;
    }
}

TEST_F(PrinterTest, MissingSecondPrinterFailsLikeAnUnopenableName) {
    writeScript("lpstat", "#!/bin/sh\necho only-printer\n");
    Session session(DOCUMENT);
    session.run(writeTo("LPT2"));
    expectNotice(session, "Write failed: the system has no second printer for LPT2");
    EXPECT_FALSE(fs::exists(dir_ / "lp.input"));
}

TEST_F(PrinterTest, NoSpoolerFailsWithANotice) {
    setenv("PATH", "/nonexistent", 1);
    Session session(DOCUMENT);
    session.run(writeTo("LPT1"));
    expectNotice(session, "Write failed: no print spooler (lp) is available");
}

TEST_F(PrinterTest, SpoolerFailureIsReported) {
    writeScript("lp", "#!/bin/sh\ncat > /dev/null\nexit 1\n");
    Session session(DOCUMENT);
    session.run(writeTo("LPT1"));
    expectNotice(session, "Write failed: the print spooler refused the text");
}

}  // namespace
}  // namespace selfdoc
