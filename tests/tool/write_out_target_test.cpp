// The write-out (T) of selfdoc replay, which uses the POSIX file services
// of selfdoc view, on targets that used to lose data or freeze the viewer:
// a full disk, a read-only one, a named pipe nobody reads, a print spooler
// that never answers, files of another user, the document's own source,
// the program's own file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <iostream>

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
using testing::splitLines;
using testing::writeAll;

const std::string BINARY = SELFDOC_BINARY;
const std::string TOOL = SELFDOC_TOOL_BINARY;
const std::string LONG = std::string(SELFDOC_FIXTURES) + "/long.txt";
// Longer than any of these write-outs may take; one that hangs fails.
constexpr int TIMEOUT_SECONDS = 40;

// Row 24 of a screen selfdoc replay printed, without trailing blanks.
std::string statusRow(const std::string& screen) {
    const std::vector<std::string> rows = splitLines(screen);
    if (rows.size() < 25) return "(no screen: " + screen + ")";
    std::string row = rows[24];
    while (!row.empty() && row.back() == ' ') row.pop_back();
    return row;
}

std::string writeTo(const std::string& name) { return "T \"" + name + "\" Enter"; }

// The text the write-out stores for long.txt: CR LF line ends and "END".
std::string storedLong() {
    std::string stored;
    for (const std::string& line : splitLines(readAll(LONG))) stored += line + "\r\n";
    return stored + "END";
}

class WriteOutTargetTest : public ::testing::Test {
protected:
    // selfdoc replay of long.txt with `keys`, in the test's folder, with
    // `before` running first in the same shell (to set PATH, say).
    ProgramResult replay(const std::string& keys, const std::string& before = "",
                         const std::string& document = LONG) {
        return runProgram({"sh", "-c", before + "exec \"$0\" replay \"$1\" --keys \"$2\"", BINARY,
                           document, keys},
                          ProgramOptions{dir_.string(), std::nullopt, TIMEOUT_SECONDS});
    }

    testing::TempFolder folder_{"target"};
    const fs::path dir_ = folder_.path();
};

TEST_F(WriteOutTargetTest, PipeWithoutReaderFailsAtOnce) {
    ASSERT_EQ(mkfifo((dir_ / "pipe").c_str(), 0600), 0);
    const ProgramResult result = replay(writeTo("pipe"));
    ASSERT_FALSE(result.timedOut) << "the write-out waited for a reader";
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(statusRow(result.out), "Write failed: nothing is reading that pipe");
    EXPECT_EQ(fs::status(dir_ / "pipe").type(), fs::file_type::fifo);
}

TEST_F(WriteOutTargetTest, PipeWithAReaderGetsTheText) {
    const fs::path pipe = dir_ / "pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // The reader is there before the write-out; the pipe's buffer holds the
    // whole text, so the writer never waits for it.
    const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const ProgramResult result = replay(writeTo("pipe"));
    std::string received;
    char buffer[4096];
    for (ssize_t n; (n = read(reader, buffer, sizeof buffer)) > 0;)
        received.append(buffer, static_cast<size_t>(n));
    close(reader);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(statusRow(result.out).rfind("Esc=Quit", 0), 0u) << statusRow(result.out);
    EXPECT_EQ(received, storedLong());
}

// A fake lp that takes the text and then never ends: after the time limit
// the viewer ends it and says so.
class SpoolerTest : public WriteOutTargetTest {
protected:
    void expectSilentSpoolerEnded(const std::string& spooler) {
        writeAll(dir_ / "lp", "#!/bin/sh\necho $$ > lp.pid\n" + spooler);
        chmod((dir_ / "lp").c_str(), 0755);
        const auto start = std::chrono::steady_clock::now();
        const ProgramResult result = replay(writeTo("LPT1"), "PATH=.:$PATH; ");
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                                 std::chrono::steady_clock::now() - start)
                                 .count();
        ASSERT_FALSE(result.timedOut) << "the write-out waited for the spooler to end";
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(statusRow(result.out), "Write failed: the print spooler did not answer");
        EXPECT_LT(seconds, 20);
        // The spooler is gone, not left running.
        const std::string pid = readAll(dir_ / "lp.pid");
        ASSERT_FALSE(pid.empty());
        EXPECT_FALSE(fs::exists("/proc/" + pid.substr(0, pid.size() - 1)));
    }
};

TEST_F(SpoolerTest, SpoolerThatNeverAnswersIsEnded) { expectSilentSpoolerEnded("exec sleep 60\n"); }

TEST_F(SpoolerTest, SpoolerThatIgnoresSigtermIsKilled) {
    expectSilentSpoolerEnded("trap '' TERM\nexec sleep 60\n");
}

// A full disk: a small file system of its own in a private mount
// namespace, filled up before the write-out.
TEST_F(WriteOutTargetTest, FullDiskLeavesTheOldFileWholeAndNoPartOfANewOne) {
    if (const std::string& why = testing::privateMountsUnavailable(); !why.empty())
        GTEST_SKIP() << why;
    const fs::path disk = dir_ / "disk";
    fs::create_directory(disk);
    const std::string script =
        "binary=$1 document=$2 disk=$3\n"
        "mount -t tmpfs -o size=64k selfdoc-full \"$disk\" || exit 97\n"
        "yes 'old text' | head -c 5000 > \"$disk/old.txt\" || exit 97\n"
        "yes filler > \"$disk/filler\" 2>/dev/null\n"
        "cd \"$disk\" || exit 97\n"
        "for name in old.txt new.txt; do\n"
        "  \"$binary\" replay \"$document\" --keys \"T \\\"$name\\\" Enter\" | sed -n 25p\n"
        "done\n"
        "ls -A; cksum < old.txt\n"
        "yes 'old text' | head -c 5000 | cksum\n";
    const ProgramResult result =
        testing::runInPrivateMounts(script, {BINARY, LONG, disk.string()}, TIMEOUT_SECONDS);
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<std::string> lines = splitLines(result.out);
    ASSERT_EQ(lines.size(), 6u) << result.out;
    for (int i = 0; i < 2; ++i) {
        std::string row = lines[static_cast<size_t>(i)];
        while (!row.empty() && row.back() == ' ') row.pop_back();
        EXPECT_EQ(row, "Write failed: No space left on device");
    }
    EXPECT_EQ(lines[2], "filler");  // no temporary file, no new.txt
    EXPECT_EQ(lines[3], "old.txt");
    EXPECT_EQ(lines[4], lines[5]) << "old.txt changed";
}

// Writes in place, which keep every name of a file or serve where its
// folder takes no new file: each is whole, or leaves every name of the old
// file byte for byte as it was. A small file system of its own in a
// private mount namespace for each case, its room or its inodes used up:
// tmpfs, which reserves room for a file; ramfs and ext2, which cannot, so
// that the room is taken by writing.
TEST_F(WriteOutTargetTest, WriteInPlaceIsWholeOrLeavesEveryNameAsItWas) {
    if (const std::string& why = testing::privateMountsUnavailable(); !why.empty())
        GTEST_SKIP() << why;
    const std::string stored = storedLong();
    ASSERT_GT(stored.size(), 5000u + 4096u) << "the text must need more room than 5000 bytes";
    ASSERT_LT(stored.size(), 20000u);
    writeAll(dir_ / "expected", stored);
    const fs::path disk = dir_ / "disk";
    fs::create_directory(disk);
    const std::string tmpfs = "mount -t tmpfs -o \"$options\" selfdoc-in-place \"$disk\"";
    const std::string ramfs = "mount -t ramfs selfdoc-in-place \"$disk\"";
    // Exit 98: no loop device to mount the image by.
    const std::string ext2 =
        "truncate -s \"$options\" \"$dir/image\" && mkfs.ext2 -q -F -m 0 \"$dir/image\" &&\n"
        "  { mount -o loop \"$dir/image\" \"$disk\" || exit 98; }";
    const char FAILED[] = "Write failed: No space left on device";
    const char WRITTEN[] = "Esc=Quit";
    const struct {
        const char* what;
        const std::string& mount;
        const char* options;
        size_t oldBytes;
        bool linked, fillRoom, fillInodes;
        const char* status;
        const char* afterwards;  // what each name holds: new, old or mixed
    } cases[] = {
        {"linked, full disk", tmpfs, "size=64k", 5000, true, true, false, FAILED, "old"},
        {"linked, room", tmpfs, "size=256k", 5000, true, false, false, WRITTEN, "new"},
        {"linked, longer than the text, full disk", tmpfs, "size=64k", 20000, true, true, false,
         WRITTEN, "new"},
        {"no inodes, longer than the text", tmpfs, "size=256k,nr_inodes=16", 20000, false, false,
         true, WRITTEN, "new"},
        {"no inodes, no room", tmpfs, "size=64k,nr_inodes=16", 5000, false, true, true, FAILED,
         "old"},
        {"ramfs, linked", ramfs, "", 5000, true, false, false, WRITTEN, "new"},
        {"ramfs, linked, longer than the text", ramfs, "", 20000, true, false, false, WRITTEN,
         "new"},
        {"ext2, linked, full disk", ext2, "256k", 5000, true, true, false, FAILED, "old"},
        {"ext2, linked, room", ext2, "256k", 5000, true, false, false, WRITTEN, "new"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string old;
        while (old.size() < c.oldBytes) old += "old text\n";
        old.resize(c.oldBytes);
        writeAll(dir_ / "old", old);
        std::string script = "binary=$1 document=$2 disk=$3 dir=$4 options=$5\n" + c.mount +
                             " || exit 97\n"
                             "cd \"$disk\" && cp \"$dir/old\" old.txt || exit 97\n";
        if (c.linked) script += "ln old.txt other.txt || exit 97\n";
        if (c.fillRoom) script += "yes filler > filler 2>/dev/null\n";
        if (c.fillInodes)
            script +=
                "i=0; while touch \"empty$i\" 2>/dev/null; do i=$((i+1)); done\n"
                "touch one-more 2>/dev/null && exit 97\n";
        script +=
            "\"$binary\" replay \"$document\" --keys 'T \"old.txt\" Enter' | sed -n 25p\n"
            "for name in old.txt other.txt; do\n"
            "  [ -e $name ] || continue\n"
            "  if cmp -s $name \"$dir/expected\"; then echo \"$name new\"\n"
            "  elif cmp -s $name \"$dir/old\"; then echo \"$name old\"\n"
            "  else echo \"$name mixed ($(wc -c < $name) bytes)\"; fi\n"
            "done\n"
            "ls -A | grep -v -e '^old.txt$' -e '^other.txt$' -e '^filler$' -e '^empty' \\\n"
            "  -e '^lost+found$' | sed 's/^/stray /'\n";
        const ProgramResult result = testing::runInPrivateMounts(
            script, {BINARY, LONG, disk.string(), dir_.string(), c.options}, TIMEOUT_SECONDS);
        fs::remove(dir_ / "image");
        if (result.status == 98) {
            std::cout << "[ SKIPPED  ] " << c.what
                      << ": cannot mount an image by a loop device here\n";
            continue;
        }
        ASSERT_EQ(result.status, 0) << result.err;
        std::vector<std::string> lines = splitLines(result.out);
        ASSERT_FALSE(lines.empty()) << result.err;
        EXPECT_EQ(lines[0].substr(0, strlen(c.status)), c.status);
        std::vector<std::string> expected = {std::string("old.txt ") + c.afterwards};
        if (c.linked) expected.push_back(std::string("other.txt ") + c.afterwards);
        lines.erase(lines.begin());
        EXPECT_EQ(lines, expected);
    }
}

// A read-only disk: the create fails with the reason that explains; the
// open that follows fails too, for a new file with "No such file or
// directory", which must not take its place.
TEST_F(WriteOutTargetTest, ReadOnlyDiskIsNamedAsTheReason) {
    if (const std::string& why = testing::privateMountsUnavailable(); !why.empty())
        GTEST_SKIP() << why;
    const fs::path rom = dir_ / "rom";
    fs::create_directory(rom);
    const std::string script =
        "binary=$1 document=$2 rom=$3\n"
        "mount -t tmpfs selfdoc-rom \"$rom\" && echo old > \"$rom/old.txt\" &&\n"
        "  mount -o remount,ro \"$rom\" || exit 97\n"
        "cd \"$rom/..\" || exit 97\n"
        "for name in rom/n.txt rom/old.txt; do\n"
        "  \"$binary\" replay \"$document\" --keys \"T \\\"$name\\\" Enter\" | sed -n 25p\n"
        "done\n"
        "ls -A rom; cat rom/old.txt\n";
    const ProgramResult result =
        testing::runInPrivateMounts(script, {BINARY, LONG, rom.string()}, TIMEOUT_SECONDS);
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<std::string> lines = splitLines(result.out);
    ASSERT_EQ(lines.size(), 4u) << result.out;
    for (int i = 0; i < 2; ++i) {
        std::string row = lines[static_cast<size_t>(i)];
        while (!row.empty() && row.back() == ' ') row.pop_back();
        EXPECT_EQ(row, "Write failed: Read-only file system");
    }
    EXPECT_EQ(lines[2], "old.txt");
    EXPECT_EQ(lines[3], "old");
}

// Permissions bind an ordinary user: a read-only file is not replaced, a
// folder without write access takes no new file, and a writable file in
// such a folder is written in place. Root runs these as another user.
TEST_F(WriteOutTargetTest, PermissionsOfFilesAndFoldersHold) {
    std::string as;
    if (geteuid() == 0) {
        as = "exec setpriv --reuid=65534 --regid=65534 --clear-groups ";
        fs::permissions(dir_, fs::perms::all);
    }
    const fs::path locked = dir_ / "locked";
    fs::create_directory(locked);
    writeAll(dir_ / "readonly.txt", "read-only\n");
    writeAll(locked / "writable.txt", "writable\n");
    fs::permissions(dir_ / "readonly.txt",
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::permissions(locked / "writable.txt", fs::perms::all);
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read |
                                fs::perms::others_exec);
    const auto run = [&](const std::string& keys) {
        return runProgram(
            {"sh", "-c", as + "\"$0\" replay \"$1\" --keys \"$2\"", BINARY, LONG, keys},
            ProgramOptions{dir_.string(), std::nullopt, TIMEOUT_SECONDS});
    };
    // Another user reaches selfdoc only where its folders let them.
    const ProgramResult probe = run("");
    if (probe.status != 0) GTEST_SKIP() << "cannot run selfdoc as another user here: " << probe.err;
    const struct {
        std::string name;
        std::string status;
    } cases[] = {
        {"readonly.txt", "Write failed: that file is read-only"},
        {"locked/new.txt", "Write failed: Permission denied"},
        {"locked/writable.txt", "Esc=Quit"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramResult result = run(writeTo(c.name));
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(statusRow(result.out).substr(0, c.status.size()), c.status);
    }
    EXPECT_EQ(readAll(dir_ / "readonly.txt"), "read-only\n");
    EXPECT_EQ(readAll(locked / "writable.txt"), storedLong());
    EXPECT_EQ(testing::namesIn(dir_), (std::vector<std::string>{"locked", "readonly.txt"}));
    EXPECT_EQ(testing::namesIn(locked), (std::vector<std::string>{"writable.txt"}));
}

// T with the name of the document being shown: the UTF-8 source would
// become the stored code page 437 text.
TEST_F(WriteOutTargetTest, DocumentsOwnSourceIsNeverWritten) {
    const fs::path source = dir_ / "victim.txt";
    const std::string original = "~1FCaf\xC3\xA9 \xE2\x94\x80\xE2\x94\x80 source\n";
    writeAll(source, original);
    for (const std::string& name : {std::string("victim.txt"), source.string()}) {
        SCOPED_TRACE(name);
        const ProgramResult result = replay(writeTo(name), "", source.string());
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(statusRow(result.out), "Write failed: that is the document's source file");
        EXPECT_EQ(readAll(source), original);
    }
    EXPECT_EQ(testing::namesIn(dir_), (std::vector<std::string>{"victim.txt"}));
}

// A loop of symbolic links is no new file: the write-out says so and the
// links stay, where a rename would have put the text in the first one's
// place.
TEST_F(WriteOutTargetTest, LoopOfSymbolicLinksIsNamedAsALoop) {
    fs::create_symlink("loop2", dir_ / "loop1");
    fs::create_symlink("loop1", dir_ / "loop2");
    for (const std::string name : {"loop1", "loop1/x"}) {
        SCOPED_TRACE(name);
        const ProgramResult result = replay(writeTo(name));
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(statusRow(result.out),
                  "Write failed: that name leads into a loop of symbolic links");
        EXPECT_EQ(fs::read_symlink(dir_ / "loop1"), "loop2");
        EXPECT_EQ(fs::read_symlink(dir_ / "loop2"), "loop1");
        EXPECT_EQ(testing::namesIn(dir_), (std::vector<std::string>{"loop1", "loop2"}));
    }
}

// T with a name of the running program: the text would replace it with a
// file that no longer starts. A copy of selfdoc's tool runs (replay is
// the tool's), so that a fault destroys only the copy.
class OwnProgramTest : public WriteOutTargetTest {
protected:
    void SetUp() override {
        fs::copy_file(TOOL, program_);
        fs::create_hard_link(program_, dir_ / "alias");
        fs::create_symlink("viewer", dir_ / "link");
    }
    void expectUnchanged() {
        EXPECT_EQ(fs::file_size(program_), fs::file_size(TOOL));
        EXPECT_TRUE(readAll(program_) == readAll(TOOL)) << "the write-out changed the program";
        EXPECT_EQ(testing::namesIn(dir_), (std::vector<std::string>{"alias", "link", "viewer"}));
    }

    const fs::path program_ = dir_ / "viewer";
};

const char OWN_PROGRAM_NOTICE[] = "Write failed: that is this program's own file";

TEST_F(OwnProgramTest, NoNameOfTheProgramIsWritten) {
    for (const std::string& name : {std::string("viewer"), std::string("./viewer"),
                                    program_.string(), std::string("alias"), std::string("link")}) {
        SCOPED_TRACE(name);
        const ProgramResult result =
            runProgram({"./viewer", "replay", LONG, "--keys", writeTo(name)},
                       ProgramOptions{dir_.string(), std::nullopt, TIMEOUT_SECONDS});
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(statusRow(result.out), OWN_PROGRAM_NOTICE);
        expectUnchanged();
    }
}

// Where no /proc is mounted (an empty root; here hidden in a private mount
// namespace) the name the program was started by tells its file.
TEST_F(OwnProgramTest, WithoutProcTheNameItWasStartedByTells) {
    if (const std::string& why = testing::privateMountsUnavailable(); !why.empty())
        GTEST_SKIP() << why;
    const std::string script =
        "dir=$1 document=$2\n"
        "mount -t tmpfs selfdoc-no-proc /proc || exit 97\n"
        "test -e /proc/self/exe && exit 97\n"
        "cd \"$dir\" || exit 97\n"
        // The leak checker needs /proc to look at the threads.
        "export ASAN_OPTIONS=detect_leaks=0\n"
        "for name in viewer alias link; do\n"
        "  ./viewer replay \"$document\" --keys \"T \\\"$name\\\" Enter\" | sed -n 25p\n"
        "done\n";
    const ProgramResult result =
        testing::runInPrivateMounts(script, {dir_.string(), LONG}, TIMEOUT_SECONDS);
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<std::string> rows = splitLines(result.out);
    ASSERT_EQ(rows.size(), 3u) << result.out;
    for (std::string row : rows) {
        while (!row.empty() && row.back() == ' ') row.pop_back();
        EXPECT_EQ(row, OWN_PROGRAM_NOTICE);
    }
    expectUnchanged();
}

}  // namespace
}  // namespace selfdoc
