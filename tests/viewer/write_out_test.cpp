// T: writing the stored text to a file or printer, and the notice shown
// when that fails.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "posix/posix_files.h"
#include "support/file_contents.h"
#include "support/posix_memory_console.h"
#include "support/session.h"
#include "support/temp_folder.h"

namespace selfdoc {
namespace {

namespace fs = std::filesystem;
using testing::Session;

// The three lines hold a colour code, plain text and a label mark, so the stored bytes differ from
// what the screen shows.
const std::string DOCUMENT = testing::lines({"~1FTitle", "Second line", "~#1Third"});

// Binary mode keeps CR LF as it is. A file that can't be opened reads as an empty string, so a
// test that cares whether a file exists has to check that separately.
std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The length comes from the image, so the text is taken whole without relying on a closing zero
// byte.
std::string storedText(const Session& session) {
    const DocumentImage& image = session.document();
    return std::string(reinterpret_cast<const char*>(image.text()), image.textLength());
}

class WriteOutTest : public ::testing::Test {
protected:
    // The keys that write to `name`.
    static std::string writeTo(const std::string& name) { return "T \"" + name + "\" Enter"; }

    // The order of these members matters: each is built from the one before it, and they are
    // destroyed in reverse, so `inFolder_` ends before the folder object does.
    testing::TempFolder folder_{"write"};
    const fs::path dir_ = folder_.path();
    // Names without a folder, and a printer's name taken for a file's by
    // mistake, land in the test's own folder.
    const testing::WorkingDirectory inFolder_{dir_};
};

// The markup goes into the file as typed, each line ends in CR LF, and "END" closes the text with
// no line break after it. The screen shows "Title" without its code, so the file can't have been
// taken from the screen.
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

// The name field runs from column 9 to column 72, which is 64 cells. The checks at 72 and 73 catch
// a field that is one cell too long or too short.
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

// The first T after a write shows the kept name. In the second script Esc leaves that prompt and
// clears the name, so the third T shows the label alone.
TEST_F(WriteOutTest, NameIsKeptAfterEnterAndEmptiedByEsc) {
    const fs::path out = dir_ / "kept.txt";
    Session kept(DOCUMENT);
    kept.run(writeTo(out.string()) + " T");
    EXPECT_EQ(kept.row(5).substr(9, out.string().size()), out.string());
    Session emptied(DOCUMENT);
    emptied.run(writeTo(out.string()) + " T Esc T");
    EXPECT_EQ(emptied.trimmedRow(5), "  ENTER:");
}

// Both paths share the folder part, so retyping it changes nothing. Then "xy" covers "ab" and the
// file is named "xycdef".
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
    // The reference viewer gets no keys and so shows the opening screen. A caller's script must
    // therefore leave the view at the top, or the rows won't match. Row 24 is left out of the
    // comparison because the notice stands there.
    Session reference(DOCUMENT);
    reference.run("");
    for (int row = 0; row < 24; ++row) EXPECT_EQ(session.row(row), reference.row(row)) << row;
    EXPECT_EQ(session.trimmedRow(24), notice);
    for (int column = 0; column < 80; ++column) EXPECT_EQ(session.attribute(24, column), 0x0F);
    EXPECT_EQ(session.cursor().row, 24);
    EXPECT_EQ(session.cursor().column, 79);
}

// The cases fail at different stages: an empty name, a missing folder and a name that is a folder
// can't be opened for writing, while /dev/full opens and then refuses the bytes. Each must end in
// the same redrawn screen with the system's reason behind "Write failed: ".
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
    // A failed write must not create the folder that was missing from the path.
    EXPECT_FALSE(fs::exists(dir_ / "missing"));
}

// A file its owner made read-only is not written, whoever runs the viewer
// (root too, as build and convert refuse it to root).
TEST_F(WriteOutTest, ReadOnlyFileIsLeftAlone) {
    const fs::path out = dir_ / "readonly.txt";
    { std::ofstream(out) << "original"; }
    chmod(out.c_str(), 0444);
    Session session(DOCUMENT);
    session.run(writeTo(out.string()));
    expectNotice(session, "Write failed: that file is read-only");
    EXPECT_EQ(readAll(out), "original");
    EXPECT_EQ(testing::namesIn(dir_), (std::vector<std::string>{"readonly.txt"}));
}

// x names no command and PgUp has nowhere to go from the top, so neither draws and the notice
// stays. Down can't scroll a three-line document either, yet it redraws the status line, still
// with Row=0001.
TEST_F(WriteOutTest, NoticeStaysUntilTheStatusLineIsRedrawn) {
    Session ignored(DOCUMENT);
    ignored.run(writeTo("") + " x PgUp");
    EXPECT_EQ(ignored.trimmedRow(24), "Write failed: No such file or directory");
    Session redrawn(DOCUMENT);
    redrawn.run(writeTo("") + " Down");
    EXPECT_NE(redrawn.row(24).find("Row=0001"), std::string::npos);
}

// The whole name is typed before Esc, so this shows that the file is not created until Enter.
TEST_F(WriteOutTest, EscWritesNothing) {
    const fs::path out = dir_ / "never.txt";
    Session session(DOCUMENT);
    session.run("T \"" + out.string() + "\" Esc");
    EXPECT_FALSE(fs::exists(out));
    EXPECT_EQ(session.trimmedRow(1), "Title");
}

// A console whose create always fails, so that the write-out tries open.
class CreateFailsConsole : public testing::RecordingConsole {
public:
    FileHandle createFile(const char*) override { return NO_FILE; }
};

// Open never writes over a regular file: the shorter text would leave the
// longer old file's tail after it. Create has tried every way that leaves
// the file whole; the file stays as it was.
TEST_F(WriteOutTest, OpenAfterAFailedCreateLeavesARegularFileAlone) {
    const fs::path out = dir_ / "longer.txt";
    const std::string old(200, 'o');
    { std::ofstream(out) << old; }
    ImageResult image = writeImage(DOCUMENT);
    ASSERT_TRUE(image.ok());
    const DocumentImage document(image.image.data());
    const std::string banner = "b";
    const HeaderText header = makeHeaderText(reinterpret_cast<const uint8_t*>(banner.data()), 1);
    CreateFailsConsole console;
    console.addKeys(testing::keys(writeTo(out.string())));
    Viewer viewer(console, document, header);
    runViewer(viewer);
    EXPECT_EQ(readAll(out), old);
    const std::string dump = dumpScreen(console.screen(), DumpForm::text);
    EXPECT_NE(dump.find("\nWrite failed: "), std::string::npos) << dump;
}

// The viewer on DOCUMENT with file services of the test's choosing.
class FilesSession {
public:
    explicit FilesSession(FileServices& files)
        : image_(writeImage(DOCUMENT)),
          document_(image_.image.data()),
          header_(makeHeaderText(reinterpret_cast<const uint8_t*>("b"), 1)),
          console_(files, {}),
          viewer_(console_, document_, header_) {}

    // Runs `script`; answers row 24 as it stands then, without trailing blanks.
    std::string run(const std::string& script) {
        // Keys are added before the viewer runs, and the screen is read only after it has
        // returned.
        console_.addKeys(testing::keys(script));
        runViewer(viewer_);
        const std::string dump = dumpScreen(console_.screen(), DumpForm::text);
        size_t start = 0;
        // The dump has one line for each row, so stepping past 24 line breaks leaves `start` at
        // the first cell of row 24.
        for (int i = 0; i < 24; ++i) start = dump.find('\n', start) + 1;
        std::string row = dump.substr(start, dump.find('\n', start) - start);
        while (!row.empty() && row.back() == ' ') row.pop_back();
        return row;
    }
    // These are the bytes a successful write must put into the file.
    std::string stored() const {
        return std::string(reinterpret_cast<const char*>(document_.text()), document_.textLength());
    }

private:
    // The constructor uses each of these for a later one: the image for the document, then the
    // console, document and header for the viewer. Members are initialised in the order declared
    // here, so moving one up would hand over something not yet built.
    ImageResult image_;
    DocumentImage document_;
    HeaderText header_;
    MemoryConsole console_;
    Viewer viewer_;
};

// File services whose create and open each fail with a reason of their own.
class FailingFiles final : public FileServices {
public:
    virtual ~FailingFiles() = default;
    FileHandle createFile(const char*) override {
        reason_ = "the create's reason";
        return NO_FILE;
    }
    FileHandle openFile(const char*) override {
        reason_ = "the open's reason";
        return NO_FILE;
    }
    bool writeFile(FileHandle, const uint8_t*, uint32_t) override { return false; }
    bool closeFile(FileHandle) override { return false; }
    const char* lastFileError() override { return reason_; }

private:
    const char* reason_ = "";
};

// The viewer tries open after a failed create, and that replaces the reason. The create's text can
// reach the notice only if it was asked for before the open.
TEST_F(WriteOutTest, FailedCreateAndOpenShowTheCreatesReason) {
    FailingFiles files;
    FilesSession session(files);
    EXPECT_EQ(session.run(writeTo("name")), "Write failed: the create's reason");
}

// Every write past the file size limit fails (EFBIG), as on a full disk,
// after the first bytes went through.
class FileSizeLimit {
public:
    // Going over the limit raises SIGXFSZ, which ends the process by default. It is ignored before
    // the limit is set, so that the write returns an error instead. Only the soft limit is
    // lowered: a process without privileges may raise that again up to the hard limit, which the
    // destructor relies on.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &previous_);
        signal_ = signal(SIGXFSZ, SIG_IGN);
        rlimit limited = previous_;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    // The limit goes back first and the signal second, so the lowered limit is never in force
    // while the signal could end the process.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &previous_);
        signal(SIGXFSZ, signal_);
    }
    // A copy would restore the old limit when it is destroyed, while the first object still counts
    // on the low one.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit previous_{};
    sighandler_t signal_;
};

// 400 numbered lines come to more than 3,000 bytes, so the write breaks off at 1,024. The old file
// must keep all 5,000 bytes, which rules out writing straight over it. The list of names also
// shows that neither a partial new.txt nor a helper file is left behind.
TEST_F(WriteOutTest, FailedWriteLeavesTheOldFileWholeAndNoNewOne) {
    const std::string text = testing::numberedLines(400);
    const fs::path old = dir_ / "old.txt";
    const std::string oldText(5000, 'o');
    testing::writeAll(old, oldText);
    for (const std::string& name : {std::string("old.txt"), std::string("new.txt")}) {
        SCOPED_TRACE(name);
        Session session(text);
        {
            // The limit holds for the whole process, so this block ends it before the checks run
            // and before the next round.
            const FileSizeLimit limit(1024);
            session.run(writeTo(name));
        }
        EXPECT_EQ(session.trimmedRow(24), "Write failed: File too large");
        EXPECT_EQ(readAll(old), oldText);
        EXPECT_EQ(testing::namesIn(dir_), (std::vector<std::string>{"old.txt"}));
    }
}

// A file with other names is written in place; over the file size limit
// that write fails before a byte of the file changes, under every name.
TEST_F(WriteOutTest, FailedWriteInPlaceLeavesEveryNameWhole) {
    const std::string text = testing::numberedLines(400);
    const fs::path old = dir_ / "old.txt";
    const std::string oldText(5000, 'o');
    testing::writeAll(old, oldText);
    fs::create_hard_link(old, dir_ / "other-name.txt");
    Session session(text);
    {
        const FileSizeLimit limit(1024);
        session.run(writeTo("old.txt"));
    }
    EXPECT_EQ(session.trimmedRow(24), "Write failed: File too large");
    EXPECT_TRUE(readAll(old) == oldText) << "old.txt changed";
    EXPECT_TRUE(readAll(dir_ / "other-name.txt") == oldText) << "other-name.txt changed";
    EXPECT_EQ(testing::namesIn(dir_), (std::vector<std::string>{"old.txt", "other-name.txt"}));
}

// The replacing file takes the old one's place and its permissions; a file
// that has other names is written in place, so that every name keeps it.
TEST_F(WriteOutTest, ReplacedFileKeepsItsPermissionsAndLinks) {
    const fs::path kept = dir_ / "kept.txt";
    testing::writeAll(kept, "old");
    chmod(kept.c_str(), 0640);
    const fs::path linked = dir_ / "linked.txt";
    testing::writeAll(linked, "old");
    fs::create_hard_link(linked, dir_ / "other-name.txt");
    const fs::path target = dir_ / "target.txt";
    testing::writeAll(target, "old");
    fs::create_symlink("target.txt", dir_ / "through-link.txt");
    Session session(DOCUMENT);
    // The prompt keeps the last name and typing overwrites it, so the names must not get shorter
    // from one write to the next. These have 8, 10 and 16 characters; in the reverse order a tail
    // of the longer name would stay.
    session.run(writeTo("kept.txt") + " " + writeTo("linked.txt") + " " +
                writeTo("through-link.txt"));
    // Row=0001 on the status line means that no notice is showing after the last of the three
    // writes.
    EXPECT_NE(session.row(24).find("Row=0001"), std::string::npos) << session.row(24);
    const std::string text = storedText(session);
    EXPECT_EQ(readAll(kept), text);
    // Mode 0640 is read and write for the owner and read for the group. A new file with default
    // permissions would usually differ from it.
    EXPECT_EQ(fs::status(kept).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // Reading through the second name shows that both still lead to one file; a rename over
    // linked.txt would have left "old" here.
    EXPECT_EQ(readAll(dir_ / "other-name.txt"), text);
    EXPECT_EQ(readAll(target), text);
    // The text went to the file the link points to, and the link itself was not replaced by a
    // plain file.
    EXPECT_TRUE(fs::is_symlink(dir_ / "through-link.txt"));
    EXPECT_EQ(testing::namesIn(dir_),
              (std::vector<std::string>{"kept.txt", "linked.txt", "other-name.txt", "target.txt",
                                        "through-link.txt"}));
}

// The file a document was read from is never written, by any name of it:
// the stored text (code page 437, CR LF, "END") would take its place.
TEST_F(WriteOutTest, ProtectedSourceFileIsNeverWritten) {
    const fs::path source = dir_ / "victim.txt";
    // The text has characters outside ASCII and a bare LF, so even a write of the same words in
    // the stored form would change its bytes.
    const std::string original = "caf\xC3\xA9 \xE2\x94\x80 source\n";
    testing::writeAll(source, original);
    fs::create_hard_link(source, dir_ / "hard.txt");
    fs::create_symlink("victim.txt", dir_ / "soft.txt");
    struct stat info {};
    // Device and inode numbers identify the file itself and not a path, so the relative, absolute,
    // hard-linked and symbolic names below all match the one protected entry.
    ASSERT_EQ(stat(source.c_str(), &info), 0);
    for (const std::string& name :
         {std::string("victim.txt"), source.string(), std::string("./victim.txt"),
          std::string("hard.txt"), std::string("soft.txt")}) {
        SCOPED_TRACE(name);
        PosixFiles files;
        files.protectFile(FileIdentity{info.st_dev, info.st_ino});
        FilesSession refused(files);
        EXPECT_EQ(refused.run(writeTo(name)), "Write failed: that is the document's source file");
        EXPECT_EQ(readAll(source), original);
        // Other files are written as ever.
        FilesSession other(files);
        // rfind with position 0 matches only at the start of the row, so this asks whether the
        // usual status line is back. From the second round on, other.txt already exists and is
        // replaced.
        EXPECT_EQ(other.run(writeTo("other.txt")).rfind("Esc=Quit", 0), 0u);
        EXPECT_EQ(readAll(dir_ / "other.txt"), other.stored());
    }
}

class PrinterTest : public WriteOutTest {
protected:
    void SetUp() override {
        const char* path = getenv("PATH");
        // getenv answers null when PATH is not set, and a string must not be built from null.
        oldPath_ = path ? path : "";
        // A fake spooler: lp records its arguments and its input; lpstat
        // lists two destinations.
        writeScript("lp", "#!/bin/sh\necho \"$@\" > " + (dir_ / "lp.args").string() + "\ncat > " +
                              (dir_ / "lp.input").string() + "\n");
        writeScript("lpstat", "#!/bin/sh\necho first-printer\necho second-printer\n");
        // The test's folder comes first so that the fake lp and lpstat are found before the
        // system's. The old path stays behind it because the scripts need cat.
        setenv("PATH", (dir_.string() + ":" + oldPath_).c_str(), 1);
    }
    // The environment belongs to the whole process, so later tests would otherwise go on looking
    // for programs in this test's folder.
    void TearDown() override { setenv("PATH", oldPath_.c_str(), 1); }
    void writeScript(const std::string& name, const std::string& body) {
        const fs::path path = dir_ / name;
        // The temporary stream closes at the end of this statement, so the script is complete and
        // no longer open for writing when it is made executable and run. An existing script of
        // that name is replaced, which lets a test swap in its own version.
        std::ofstream(path) << body;
        chmod(path.c_str(), 0755);
    }
    std::string oldPath_;
};

// LPT1 names no destination and so leaves the choice to lp, while LPT2 asks for the second name
// that lpstat lists. Upper or lower case and a closing colon make no difference.
TEST_F(PrinterTest, PrinterNamesReachTheSpooler) {
    const struct {
        const char* name;
        const char* arguments;
    } cases[] = {{"LPT1", "-s\n"},
                 {"lpt1:", "-s\n"},
                 {"LPT2", "-s -d second-printer\n"},
                 {"Lpt2:", "-s -d second-printer\n"}};
    for (const auto& c : cases) {
        // Without this, the input recorded in the round before could pass for that of a write that
        // never reached lp.
        fs::remove(dir_ / "lp.input");
        Session session(DOCUMENT);
        session.run(writeTo(c.name));
        EXPECT_EQ(readAll(dir_ / "lp.input"), storedText(session)) << c.name;
        EXPECT_EQ(readAll(dir_ / "lp.args"), c.arguments) << c.name;
        EXPECT_FALSE(fs::exists(dir_ / c.name)) << "no file named after the printer";
        EXPECT_NE(session.row(24).find("Row=0001"), std::string::npos) << c.name;
    }
}

// With one destination listed there is no second to choose. The text must not go to the first
// printer instead, so lp is never started and records no input.
TEST_F(PrinterTest, MissingSecondPrinterFailsLikeAnUnopenableName) {
    writeScript("lpstat", "#!/bin/sh\necho only-printer\n");
    Session session(DOCUMENT);
    session.run(writeTo("LPT2"));
    expectNotice(session, "Write failed: the system has no second printer for LPT2");
    EXPECT_FALSE(fs::exists(dir_ / "lp.input"));
}

TEST_F(PrinterTest, NoSpoolerFailsWithANotice) {
    // The path is replaced and not extended, so that neither the fake lp nor one installed on the
    // system can be found.
    setenv("PATH", "/nonexistent", 1);
    Session session(DOCUMENT);
    session.run(writeTo("LPT1"));
    expectNotice(session, "Write failed: no print spooler (lp) is available");
}

TEST_F(PrinterTest, SpoolerFailureIsReported) {
    // This lp reads all its input before it fails, so the only sign of trouble is its exit status,
    // not a broken pipe.
    writeScript("lp", "#!/bin/sh\ncat > /dev/null\nexit 1\n");
    Session session(DOCUMENT);
    session.run(writeTo("LPT1"));
    expectNotice(session, "Write failed: the print spooler refused the text");
}

}  // namespace
}  // namespace selfdoc
