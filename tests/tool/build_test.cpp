// selfdoc build: standalone programs made from a prebuilt stub, and the
// failures that must leave nothing behind.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "document/document_slot.h"
#include "support/file_contents.h"
#include "support/run_program.h"
#include "support/temp_folder.h"

namespace selfdoc {
namespace {

namespace fs = std::filesystem;
using testing::ProgramResult;
using testing::readAll;
using testing::runProgram;
using testing::writeAll;

const std::string BINARY = SELFDOC_BINARY;
const std::string STUB = SELFDOC_STUB;
// The bare file name, under which a test puts a stub of its own beside a copy of the tool. It is
// made from STUB and must stay below it, because objects in one source file are initialised in the
// order of their definitions.
const std::string STUB_NAME = fs::path(STUB).filename();
const std::string LONG = std::string(SELFDOC_FIXTURES) + "/long.txt";

// Runs selfdoc build in a fresh temporary folder for each test and lists what the folder holds
// afterwards, which is how the tests see a leftover temporary or half-written file.
class BuildTest : public ::testing::Test {
protected:
    // Runs "build" with the given arguments. Another binary can be named, which the stub test
    // needs to run its own copy of the tool.
    ProgramResult build(const std::vector<std::string>& arguments,
                        const std::string& binary = BINARY) {
        std::vector<std::string> all = {binary, "build"};
        all.insert(all.end(), arguments.begin(), arguments.end());
        return runProgram(all);
    }
    // The names in the test folder, to see that a failure left nothing.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_))
            names.push_back(entry.path().filename());
        // A directory iterator gives names in no fixed order, so they are sorted to compare with a
        // written list.
        std::sort(names.begin(), names.end());
        return names;
    }

    testing::TempFolder folder_{"build"};
    // Initialised from folder_, so it must be declared after it: members are set up in the order
    // of their declaration.
    const fs::path dir_ = folder_.path();
};

TEST_F(BuildTest, BuiltProgramPrintsTheSamePlainTextAsView) {
    const fs::path out = dir_ / "long-viewer";
    const ProgramResult built = build({LONG, "-o", out.string(), "--banner", "Long"});
    ASSERT_EQ(built.status, 0) << built.err;
    struct stat info {};
    ASSERT_EQ(stat(out.c_str(), &info), 0);
    // The output has to be made executable by the build itself, since a newly created file
    // normally is not.
    EXPECT_TRUE(info.st_mode & S_IXUSR);
    // Standard output is a pipe here, so both print the document as text.
    const ProgramResult shown = runProgram({out.string(), "ignored", "--arguments"});
    const ProgramResult viewed = runProgram({BINARY, "view", LONG});
    EXPECT_EQ(shown.status, 0) << shown.err;
    EXPECT_EQ(viewed.status, 0) << viewed.err;
    // The built program was given two arguments that view did not get, so equal output also shows
    // that it ignores them.
    EXPECT_EQ(shown.out, viewed.out);
    // Equality alone would hold for two empty outputs; a known line of the document rules that
    // out.
    EXPECT_NE(shown.out.find("Press F1 for a PRESS RELEASE.\n"), std::string::npos);
}

// This machine's target name, as uname gives it: "linux-x86_64".
std::string hostTargetName() {
    struct utsname machine {};
    EXPECT_EQ(uname(&machine), 0);
    std::string name = std::string(machine.sysname) + "-" + machine.machine;
    // tolower is undefined for negative values other than EOF, which a plain char may hold, hence
    // the cast to unsigned char first.
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

// As a compiler does: the warnings of check on standard error, then one
// line for the program written.
TEST_F(BuildTest, PrintsTheWarningsOfCheckAndOneLineForTheProgram) {
    const fs::path doc = dir_ / "doc.txt";
    // The tab follows the four letters of "Name" and so stands at 2:5; the label mark opens the
    // third line at 3:1.
    writeAll(doc, "~1F\nName\tValue\n~#x section\n");
    const fs::path out = dir_ / "doc";
    const ProgramResult result = build({doc.string(), "-o", out.string()});
    ASSERT_EQ(result.status, 0) << result.err;
    // The whole list is compared, so an additional message fails the test as much as a missing
    // one.
    EXPECT_EQ(testing::splitLines(result.err),
              (std::vector<std::string>{
                  doc.string() + ":2:5: warning: TAB shows as the glyph '○' in one cell; the "
                                 "viewer does not expand tabs (use spaces)",
                  doc.string() + ":3:1: warning: label mark for 'x', which no function key "
                                 "reaches (F1 to F9 jump to labels 1 to 9, F10 to label 0); the "
                                 "viewer hides the mark",
              }));
    // The opening colour line counts as a line, which makes three here. The size is read from the
    // finished file, so the report must agree with what is on disk.
    EXPECT_EQ(result.out, "wrote " + out.string() + " (3 lines, " +
                              std::to_string(fs::file_size(out)) + " bytes, target " +
                              hostTargetName() + ")\n");

    // --quiet leaves out the line, not the warnings.
    const ProgramResult quiet = build({doc.string(), "-o", out.string(), "--quiet"});
    EXPECT_EQ(quiet.status, 0) << quiet.err;
    EXPECT_EQ(quiet.out, "");
    // Same document and same output path, so the warnings must be identical to the last character.
    EXPECT_EQ(quiet.err, result.err);

    // One line, and nothing on standard error, for a clean document.
    writeAll(doc, "~1F\nclean\n");
    const ProgramResult clean = build({doc.string(), "-o", out.string()});
    EXPECT_EQ(clean.err, "");
    EXPECT_EQ(clean.out, "wrote " + out.string() + " (2 lines, " +
                             std::to_string(fs::file_size(out)) + " bytes, target " +
                             hostTargetName() + ")\n");
}

// Strict turns the warning into an error, counts it as one and marks it as such in the message.
// The test then tries the same with an existing output, and last with a document that has nothing
// worse than notes.
TEST_F(BuildTest, StrictFailsOnAnyWarningAndWritesNothing) {
    const fs::path doc = dir_ / "doc.txt";
    writeAll(doc, "~1F\nName\tValue\n");
    const fs::path out = dir_ / "doc";
    const ProgramResult result = build({doc.string(), "-o", out.string(), "--strict"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(testing::splitLines(result.err),
              (std::vector<std::string>{
                  doc.string() + ":2:5: error: TAB shows as the glyph '○' in one cell; the "
                                 "viewer does not expand tabs (use spaces) (an error with "
                                 "--strict)",
                  "selfdoc: build: " + doc.string() + ": 1 error, 0 warnings with --strict; " +
                      out.string() + " not written",
              }));
    EXPECT_EQ(result.out, "");
    // The document alone is left: neither the output nor a temporary file remains.
    EXPECT_EQ(entries(), (std::vector<std::string>{"doc.txt"}));

    // An old program stays as it was.
    writeAll(out, "old program");
    EXPECT_EQ(build({doc.string(), "-o", out.string(), "--strict"}).status, 1);
    EXPECT_EQ(readAll(out), "old program");

    // Notes are no warnings: a document with only notes builds.
    writeAll(doc, "no opening colour\n");
    const ProgramResult notes = build({doc.string(), "-o", out.string(), "--strict"});
    EXPECT_EQ(notes.status, 0) << notes.err;
    EXPECT_EQ(notes.err, "");
    // Running the result shows that strict wrote a working program and did not merely end with 0.
    EXPECT_EQ(runProgram({out.string()}).out, "no opening colour\n");
}

TEST_F(BuildTest, RebuildReplacesTheProgram) {
    const fs::path doc = dir_ / "doc.txt";
    const fs::path out = dir_ / "doc";
    writeAll(doc, "first version\n");
    ASSERT_EQ(build({doc.string(), "-o", out.string()}).status, 0);
    writeAll(doc, "second version\n");
    ASSERT_EQ(build({doc.string(), "-o", out.string()}).status, 0);
    EXPECT_EQ(runProgram({out.string()}).out, "second version\n");
    // Exactly the two expected names: the second build replaced the first and left no temporary
    // file beside it.
    EXPECT_EQ(entries(), (std::vector<std::string>{"doc", "doc.txt"}));
}

TEST_F(BuildTest, OutputEqualToDocumentIsRefused) {
    const fs::path doc = dir_ / "doc.txt";
    writeAll(doc, "text\n");
    // The second spelling has an extra "." in the path, so it differs as a string but names the
    // same file. A plain comparison of the two arguments would miss it and the document would be
    // overwritten.
    for (const std::string& output : {doc.string(), (dir_ / "." / "doc.txt").string()}) {
        const ProgramResult result = build({doc.string(), "-o", output});
        // Status 2 stands for a wrong command line here, as for a missing OUTPUT or DOCUMENT
        // below; 1 is for a build that failed.
        EXPECT_EQ(result.status, 2) << output;
        EXPECT_NE(result.err.find("OUTPUT is the DOCUMENT itself"), std::string::npos);
    }
    EXPECT_EQ(readAll(doc), "text\n");
    EXPECT_EQ(entries(), (std::vector<std::string>{"doc.txt"}));
}

TEST_F(BuildTest, FailuresLeaveNothingBehind) {
    const fs::path doc = dir_ / "doc.txt";
    writeAll(doc, "text\n");
    const fs::path big = dir_ / "big.txt";
    // 70,000 bytes are more than the 65,536 of one DOS segment even before line ends and tables
    // are added.
    writeAll(big, std::string(70000, 'x'));
    const fs::path bad = dir_ / "bad.txt";
    writeAll(bad, "ok\nbad \xC3\n");
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string message;
    };
    // In order: a document with an encoding error, an output folder that does not exist, a file
    // used as a folder, and a command line lacking the output or the document.
    std::vector<Case> cases = {
        {{bad.string(), "-o", (dir_ / "bad").string()}, 1, bad.string() + ":2:5:"},
        {{doc.string(), "-o", (dir_ / "missing" / "out").string()}, 1, "missing"},
        {{doc.string(), "-o", (dir_ / "doc.txt" / "out").string()}, 1, "doc.txt"},
        {{doc.string()}, 2, "no OUTPUT"},
        {{"-o", (dir_ / "x").string()}, 2, "no DOCUMENT"},
    };
    // Only DOS's one segment is too small for it.
    if (SELFDOC_HAS_DOS)
        cases.push_back({{big.string(), "--target", "dos", "-o", (dir_ / "big").string()},
                         1,
                         "too large for DOS"});
    for (const auto& c : cases) {
        const ProgramResult result = build(c.arguments);
        EXPECT_EQ(result.status, c.status) << c.message;
        // The last line says what failed; the document's errors and
        // warnings come before it.
        const std::vector<std::string> lines = testing::splitLines(result.err);
        // Must end the test when there are no lines, as back() on an empty vector is undefined.
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back().rfind("selfdoc: ", 0), 0u) << result.err;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_EQ(result.out, "");
    }
    // Checked once after all cases, so a leftover from any of them shows here. big.txt is in the
    // list even without DOS, because it is written in either case.
    EXPECT_EQ(entries(), (std::vector<std::string>{"bad.txt", "big.txt", "doc.txt"}));
}

// The first build runs without a limit; the second runs in a shell that sets one for itself and
// for what it executes. Ignoring XFSZ matters: by default that signal would kill selfdoc at the
// limit, while ignored, which exec preserves, it makes the write return an error that selfdoc can
// report. The test depends on the built program being larger than the limit.
TEST_F(BuildTest, FullDeviceLeavesTheOldProgramWhole) {
    const fs::path out = dir_ / "viewer";
    ASSERT_EQ(build({LONG, "-o", out.string()}).status, 0);
    const std::string old = readAll(out);
    const fs::path doc = dir_ / "doc.txt";
    writeAll(doc, "new text\n");
    // A file size limit makes every write past 32 KiB fail as on a full disk.
    const ProgramResult result =
        runProgram({"sh", "-c", "trap '' XFSZ; ulimit -f 64; exec \"$0\" \"$@\"", BINARY, "build",
                    doc.string(), "-o", out.string()});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("cannot write " + out.string()), std::string::npos) << result.err;
    // The failed write must have gone to another file, since the old program still has all its
    // bytes; the folder list then shows that this other file was removed.
    EXPECT_EQ(readAll(out), old);
    EXPECT_EQ(entries(), (std::vector<std::string>{"doc.txt", "viewer"}));
}

TEST_F(BuildTest, ReplacedProgramStaysWholeForThoseReadingIt) {
    const fs::path doc = dir_ / "doc.txt";
    const fs::path out = dir_ / "viewer";
    writeAll(doc, "first\n");
    ASSERT_EQ(build({doc.string(), "-o", out.string()}).status, 0);
    const std::string old = readAll(out);
    // An open stream stays with the file it opened, even when the name is given to a new one. Had
    // the build truncated or rewritten the file in place, the stream would now read changed bytes.
    std::ifstream reader(out, std::ios::binary);  // open across the rebuild
    writeAll(doc, "second\n");
    ASSERT_EQ(build({doc.string(), "-o", out.string()}).status, 0);
    std::ostringstream seen;
    seen << reader.rdbuf();
    EXPECT_EQ(seen.str(), old);  // the old file was renamed over, never rewritten
    EXPECT_EQ(runProgram({out.string()}).out, "second\n");
}

// Renaming over a file needs write permission for the folder and not for the file, so the system
// itself would let a read-only program be replaced. The refusal has to come from a check in the
// build.
TEST_F(BuildTest, ReadOnlyTargetIsNotReplaced) {
    const fs::path out = dir_ / "viewer";
    writeAll(out, "precious");
    fs::permissions(out, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const ProgramResult result = build({LONG, "-o", out.string()});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("is read-only"), std::string::npos) << result.err;
    EXPECT_EQ(readAll(out), "precious");
    EXPECT_EQ(entries(), (std::vector<std::string>{"viewer"}));
}

TEST_F(BuildTest, FolderWithoutWriteAccessIsReported) {
    const auto all = fs::perms::all;
    // Read and search for everyone, write for no one: the folder can be entered and listed, but no
    // file can be created in it.
    const auto readOnly = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                          fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
    // The build may run as another user, who must be able to enter this folder and read the
    // document in it; the two calls that set permissions for doc and open serve the same purpose.
    fs::permissions(dir_, all);
    const fs::path doc = dir_ / "doc.txt";
    writeAll(doc, "text\n");
    fs::permissions(doc, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const fs::path open = dir_ / "open";
    fs::create_directory(open);
    fs::permissions(open, all);
    const fs::path locked = dir_ / "locked";
    fs::create_directory(locked);
    fs::permissions(locked, readOnly);

    // Root may write anywhere; the build then runs as an ordinary user, when
    // that user can reach selfdoc and its stub at all (a checkout in a
    // private folder cannot be).
    std::vector<std::string> as = {};
    // Drops user, group and the supplementary groups, since a group left over from root could
    // still grant access. For an ordinary user the list stays empty and the command runs as it is.
    if (geteuid() == 0) as = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    std::vector<std::string> probe = as;
    // The same build into a folder that anyone may write to. Once it succeeds, the tool, its stub
    // and the document are known to be within reach, so a failure in the locked folder can be put
    // down to that folder.
    probe.insert(probe.end(), {BINARY, "build", doc.string(), "-o", (open / "probe").string()});
    if (runProgram(probe).status != 0) GTEST_SKIP() << "cannot build as another user here";

    std::vector<std::string> command = as;
    command.insert(command.end(),
                   {BINARY, "build", doc.string(), "-o", (locked / "viewer").string()});
    const ProgramResult result = runProgram(command);
    EXPECT_EQ(result.status, 1);
    // The message names the folder, not the output file, and gives the system's reason.
    EXPECT_NE(result.err.find("cannot create a file in " + locked.string() + ": Permission denied"),
              std::string::npos)
        << result.err;
    EXPECT_TRUE(fs::is_empty(locked));
}

// Takes the copied tool through three states in turn: no stub beside it, a stub with a damaged
// slot, and a file that is no program at all. Each has a message of its own, and each write
// replaces the stub of the step before.
TEST_F(BuildTest, MissingOrDamagedStubIsReported) {
    // A copy of selfdoc's tool looks for its stub beside itself.
    const fs::path tool = dir_ / "selfdoc";
    fs::copy_file(SELFDOC_TOOL_BINARY, tool);
    fs::permissions(tool, fs::perms::owner_all);
    const fs::path doc = dir_ / "doc.txt";
    writeAll(doc, "text\n");

    ProgramResult result = build({doc.string(), "-o", (dir_ / "out").string()}, tool.string());
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("cannot find the viewer stub"), std::string::npos) << result.err;

    std::string stub = readAll(STUB);
    // The marker's length is passed explicitly, so a zero byte within it would not cut the search
    // text short.
    const size_t slot = stub.find(std::string(SLOT_MARKER, sizeof SLOT_MARKER));
    ASSERT_NE(slot, std::string::npos);
    // XOR with a value other than 0 changes the byte whatever it held, so the capacity is sure to
    // be wrong.
    stub[slot + SLOT_CAPACITY_OFFSET] ^= 0x55;  // a slot of the wrong size
    writeAll(dir_ / STUB_NAME, stub);
    result = build({doc.string(), "-o", (dir_ / "out").string()}, tool.string());
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("is damaged"), std::string::npos) << result.err;

    writeAll(dir_ / STUB_NAME, "not a stub at all");
    result = build({doc.string(), "-o", (dir_ / "out").string()}, tool.string());
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("it is no ELF program"), std::string::npos) << result.err;
    // The three builds share this output name, so one check covers them all.
    EXPECT_FALSE(fs::exists(dir_ / "out"));
}

// Runs the bare stub first, whose slot has not been filled, and then a built program with one bit
// changed in its image. Both must end with 1 and say why.
TEST_F(BuildTest, StubRefusesAnEmptyOrDamagedSlot) {
    ProgramResult result = runProgram({STUB});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("holds no document"), std::string::npos) << result.err;

    const fs::path out = dir_ / "viewer";
    ASSERT_EQ(build({LONG, "-o", out.string()}).status, 0);
    std::string program = readAll(out);
    const size_t slot = program.find(std::string(SLOT_MARKER, sizeof SLOT_MARKER));
    ASSERT_NE(slot, std::string::npos);
    // Flips the lowest bit, which changes the stored number by exactly one, so even the smallest
    // deviation has to be noticed.
    program[slot + SLOT_IMAGE_OFFSET + 2] ^= 0x01;  // the line count no longer fits
    writeAll(out, program);
    result = runProgram({out.string()});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("document is damaged"), std::string::npos) << result.err;
    // Nothing may reach standard output: the image has to be checked before its first line is
    // printed.
    EXPECT_EQ(result.out, "");
}

}  // namespace
}  // namespace selfdoc
