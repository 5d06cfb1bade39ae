// dosreplay itself: it refuses executables that break the layout, prints
// what selfdoc replay prints, and serves the DOS file services the way the
// write-out relies on, failures included.
#include <gtest/gtest.h>

#include <filesystem>

#include "authoring/mz_writer.h"
#include "dos_support.h"
#include "support/run_program.h"
#include "support/temp_folder.h"

namespace selfdoc {
namespace {
namespace fs = std::filesystem;
using dostest::buildExecutable;
using testing::ProgramResult;
using testing::runProgram;
using testing::TempFolder;

const std::string LONG = std::string(SELFDOC_FIXTURES) + "/long.txt";

// Built from the byte range, so a NUL in the file would not cut the text short.
std::string fixture(const std::string& path) {
    const std::vector<uint8_t> bytes = dostest::readBytes(path);
    return {bytes.begin(), bytes.end()};
}

TEST(DosReplayTest, RefusesExecutablesThatBreakTheLayout) {
    const std::vector<uint8_t> good = buildExecutable("one\ntwo\nthree\n");
    // The executable is the MZ header, then the flat program, then the document image, so the
    // image starts at the sum of the first two sizes.
    const size_t imageHeader = MZ_HEADER_SIZE + dosFlatImage().size();
    struct Case {
        const char* what;
        size_t at;
        uint8_t value;
        const char* expected;
    };
    // Each case changes one byte of a good file. Header fields are little-endian words, so 0x15 is
    // the high byte of the initial IP at 0x14. The program opens with a three-byte near call and
    // then INT 20h, whose number is at offset 4; 0x21 there makes it INT 21h. Table entries take
    // two bytes, so size - 4 is the low byte of the last entry but one.
    const Case cases[] = {
        {"signature", 0, 'X', "does not start with \"MZ\""},
        {"last page bytes", 0x02, 0x01, "bytes in the last page"},
        {"relocations", 0x06, 1, "relocation count"},
        // The high byte: the low one depends on the program's size.
        {"minimum allocation", 0x0B, 0x00, "minimum extra allocation"},
        {"initial SS", 0x0E, 0x00, "initial SS"},
        {"initial SP", 0x10, 0x00, "initial SP"},
        {"initial IP", 0x15, 0x02, "initial IP"},
        {"initial CS", 0x16, 0x00, "initial CS"},
        {"reserved byte", 0x30, 0x01, "non-zero byte at 0x0030"},
        {"opening call", MZ_HEADER_SIZE, 0x90, "near call"},
        {"INT 20h", MZ_HEADER_SIZE + 4, 0x21, "INT 20h"},
        {"space line", MZ_HEADER_SIZE + 7, 'x', "space lines"},
        {"image text length", imageHeader, 0x00, "no sound document image"},
        {"line table entry", good.size() - 4, 0x00, "no sound document image"},
    };
    TempFolder folder{"dos"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> damaged = good;
        damaged[c.at] = c.value;
        // If the good file already held this value there, the case would test an undamaged
        // program. This stops the test when a change of layout brings that about.
        ASSERT_NE(damaged, good);
        const fs::path program = folder.path() / "DAMAGED.EXE";
        dostest::writeBytes(program, damaged);
        const ProgramResult result = runProgram({DOSREPLAY, program.string()});
        EXPECT_EQ(result.status, 1);
        EXPECT_TRUE(result.out.empty());
        EXPECT_NE(result.err.find(c.expected), std::string::npos) << result.err;
        // The message has to name the file as well as the fault.
        EXPECT_NE(result.err.find("DAMAGED.EXE"), std::string::npos) << result.err;
    }
    // A file cut short no longer matches its header's sizes.
    std::vector<uint8_t> cut(good.begin(), good.end() - 2);
    const fs::path program = folder.path() / "CUT.EXE";
    dostest::writeBytes(program, cut);
    const ProgramResult result = runProgram({DOSREPLAY, program.string()});
    EXPECT_EQ(result.status, 1);
    // The cut also takes away the last line table entry, yet the message expected is about the
    // header, so the sizes must be checked before the image.
    EXPECT_NE(result.err.find("bytes in the last page"), std::string::npos) << result.err;
}

TEST(DosReplayTest, UsageErrors) {
    // A.EXE is not created here, and a missing executable gives status 1. Status 2 therefore shows
    // that the arguments are judged before the file is opened.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"A.EXE", "--screen", "wide"},
        {"A.EXE", "--bogus"},
        {"A.EXE", "--keys", "\"open"},
        {"A.EXE", "B.EXE"},
        {"A.EXE", "--fill", "300"},
    };
    for (const std::vector<std::string>& arguments : cases) {
        std::vector<std::string> all = {DOSREPLAY};
        all.insert(all.end(), arguments.begin(), arguments.end());
        const ProgramResult result = runProgram(all);
        EXPECT_EQ(result.status, 2) << all.size();
        EXPECT_NE(result.err.find("dosreplay: "), std::string::npos) << result.err;
    }
}

// dosreplay is a user's tool too: its help says what it does and how to
// call it, within 80 columns, and names its manual page.
TEST(DosReplayTest, HelpExplainsItself) {
    for (const char* option : {"--help", "-h"}) {
        const ProgramResult result = runProgram({DOSREPLAY, option});
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out.rfind("usage: dosreplay NAME.EXE [--keys SCRIPT]", 0), 0u)
            << result.out;
        for (const char* part :
             {"selfdoc build --dos", "--screen FORM", "Exit status:", "man dosreplay"})
            EXPECT_NE(result.out.find(part), std::string::npos) << part;
        for (const std::string& line : testing::splitLines(result.out))
            EXPECT_LE(line.size(), 80u) << line;
    }
}

// The forms of selfdoc replay, printed the same for the same document and keys.
TEST(DosReplayTest, PrintsWhatSelfdocReplayPrints) {
    TempFolder folder{"dos"};
    const fs::path program = folder.path() / "LONG.EXE";
    // The banner is fixed when the executable is built, whereas selfdoc replay takes it as an
    // option, so the same words must be given in both places.
    dostest::writeBytes(program, buildExecutable(fixture(LONG), Encoding::utf8, "Same banner"));
    // These options go unchanged to both programs, so each must be one that both accept. The empty
    // set compares their defaults.
    const std::vector<std::vector<std::string>> runs = {
        {},
        {"--screen", "attr", "--cursor", "--keys", "F1 Down Right"},
        {"--screen", "ansi", "--keys", "End PgUp"},
        {"--screen", "text", "--cursor", "--keys", "F \"line 4\" Enter Esc"},
    };
    for (const std::vector<std::string>& options : runs) {
        std::vector<std::string> dos = {DOSREPLAY, program.string()};
        dos.insert(dos.end(), options.begin(), options.end());
        std::vector<std::string> host = {SELFDOC_BINARY, "replay", LONG, "--banner", "Same banner"};
        host.insert(host.end(), options.begin(), options.end());
        const ProgramResult fromDos = runProgram(dos);
        const ProgramResult fromHost = runProgram(host);
        // Checked before the output, since two failed runs could both print nothing and pass as
        // equal.
        ASSERT_EQ(fromDos.status, 0) << fromDos.err;
        ASSERT_EQ(fromHost.status, 0) << fromHost.err;
        EXPECT_EQ(fromDos.out, fromHost.out);
    }
}

TEST(DosReplayTest, WriteOutThroughTheDosFileServices) {
    const std::string text = "~1FAlpha\nBeta ~~ gamma\n";
    // Each line end becomes CR LF and "END" follows without one, while colour codes and doubled
    // tildes stay as typed. That makes 10 + 15 + 3 = 28 bytes, more than the 10 that the full disk
    // case leaves free.
    const std::string stored = "~1FAlpha\r\nBeta ~~ gamma\r\nEND";
    TempFolder exeFolder{"dos"};
    const fs::path program = exeFolder.path() / "W.EXE";
    dostest::writeBytes(program, buildExecutable(text));
    struct Case {
        const char* what;
        std::string keys;
        std::vector<std::string> options;
        const char* notice;  // row 24 after the write, "" for the status line
        std::string file;    // the file expected to hold bytes, and how many
        size_t bytes;
    };
    // "LPT1" is expected as an ordinary file of that name in the run's folder, which lets the
    // printer case be checked like the others. An empty file name means that no file may be left
    // behind.
    const Case cases[] = {
        {"new file", "T \"OUT.TXT\" Enter", {}, "", "OUT.TXT", stored.size()},
        {"printer", "T \"LPT1\" Enter", {}, "", "LPT1", stored.size()},
        {"missing folder",
         "T \"nowhere/OUT.TXT\" Enter",
         {},
         "Write failed: Path not found",
         "",
         0},
        {"a folder's name", "T \"sub\" Enter", {}, "Write failed: Access denied", "", 0},
        // Nothing of that name to delete, and no name to rename the new file to.
        {"empty name", "T Enter", {}, "Write failed: Path not found", "", 0},
        // The part written goes with the new file it was written to.
        {"full disk",
         "T \"OUT.TXT\" Enter",
         {"--disk-free", "10"},
         "Write failed: Disk full",
         "",
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh folder for each case, so a file from an earlier one cannot satisfy or spoil the
        // check. The folder "sub" serves the case that writes to a folder's name, and filesIn does
        // not list it.
        TempFolder folder{"dos"};
        fs::create_directory(folder.path() / "sub");
        const dostest::Trace trace = dostest::runDos(program, c.keys, folder.path(), c.options);
        ASSERT_EQ(trace.status, 0) << trace.errors;
        ASSERT_FALSE(trace.waits.empty());
        // A wait is recorded before its key is read, so the effect of the closing Enter first
        // shows in the wait after it, the last one.
        const std::string row = dostest::statusText(trace.waits.back());
        if (*c.notice != 0)
            EXPECT_EQ(row, c.notice);
        else
            EXPECT_EQ(row.substr(0, 8), "Esc=Quit");
        std::map<std::string, std::vector<uint8_t>> files = dostest::filesIn(folder.path());
        if (c.file.empty()) {
            // Holds for the full disk too: neither a partial file nor a temporary one may remain.
            EXPECT_TRUE(files.empty());
        } else {
            ASSERT_EQ(files.count(c.file), 1u);
            EXPECT_EQ(std::string(files[c.file].begin(), files[c.file].end()),
                      stored.substr(0, c.bytes));
        }
    }
}

TEST(DosReplayTest, CreateEmptiesAnExistingFile) {
    TempFolder exeFolder{"dos"};
    const fs::path program = exeFolder.path() / "W.EXE";
    dostest::writeBytes(program, buildExecutable("ab\n"));
    TempFolder folder{"dos"};
    // The old file's 40 bytes are longer than the 7 written ("ab", CR LF, "END"), so old content
    // that was not dropped would show as trailing z's.
    dostest::writeBytes(folder.path() / "OLD.TXT", std::vector<uint8_t>(40, 'z'));
    const dostest::Trace trace = dostest::runDos(program, "T \"OLD.TXT\" Enter", folder.path());
    ASSERT_EQ(trace.status, 0) << trace.errors;
    const std::vector<uint8_t> written = dostest::readBytes(folder.path() / "OLD.TXT");
    EXPECT_EQ(std::string(written.begin(), written.end()), "ab\r\nEND");
}

// The largest document ends just below the stack's reserve: searching all
// of it and writing it out finds every byte where the builder put it.
TEST(DosReplayTest, LargestDocumentRunsAndWritesOutWhole) {
    // What remains of the segment for the document image after the stack's reserve, the program's
    // origin and the program itself.
    const uint32_t largest = SEGMENT_SIZE - DOS_STACK_RESERVE - DOS_ORIGIN -
                             static_cast<uint32_t>(dosFlatImage().size());
    // Lines of 60 bytes cost 64 bytes each (CR LF and a table entry); the
    // header, "END" and its entry 11; the last line takes what is left.
    const uint32_t lines = (largest - 11) / 64;
    std::string text;
    std::string stored;
    for (uint32_t i = 0; i < lines; ++i) {
        std::string line = "line " + std::to_string(i + 1) + " ";
        const size_t length = i + 1 == lines ? 60 + (largest - 11) % 64 : 60;
        while (line.size() < length) line.push_back(static_cast<char>('a' + line.size() % 26));
        text += line + "\n";
        stored += line + "\r\n";
    }
    stored += "END";
    TempFolder folder{"dos"};
    const fs::path program = folder.path() / "BIG.EXE";
    const std::vector<uint8_t> exe = buildExecutable(text);
    // Proves that the sum above fills the space to the last byte. If the image format or the
    // program's layout changes, this fails first, before the run could pass on a smaller document.
    ASSERT_EQ(exe.size() - MZ_HEADER_SIZE + DOS_ORIGIN, SEGMENT_SIZE - DOS_STACK_RESERVE);
    dostest::writeBytes(program, exe);
    TempFolder work{"dos"};
    // No line contains the text sought, so the search cannot stop early at a match. N then gets
    // the number of the last text line.
    const dostest::Trace trace =
        dostest::runDos(program,
                        "End F \"no such text\" Enter C N \"" + std::to_string(lines) +
                            "\" Enter T \"ALL.TXT\" Enter",
                        work.path());
    ASSERT_EQ(trace.status, 0) << trace.errors;
    const std::vector<uint8_t> written = dostest::readBytes(work.path() / "ALL.TXT");
    // Compared inside EXPECT_TRUE so that a failure does not print both texts in full, as
    // EXPECT_EQ would.
    EXPECT_TRUE(std::string(written.begin(), written.end()) == stored);
    // At most half the reserve may be used: with a reserve of 1,024 bytes, a depth of 512 would
    // pass and 513 would fail.
    EXPECT_LE(trace.stackDepth * 2, DOS_STACK_RESERVE);
}

TEST(DosReplayTest, NothingDependsOnWhatMemoryHeldBeforeLoading) {
    TempFolder folder{"dos"};
    const fs::path program = folder.path() / "LONG.EXE";
    dostest::writeBytes(program, buildExecutable(fixture(LONG)));
    const std::string keys = "F1 PgDn F \"press\" Enter C N \"100\" Enter Right Left End Home";
    // The two fills differ in every bit, so a byte that is read before it is set is likely to
    // change the screen in one of the runs. The script has no T command, so the first run leaves
    // no file in the shared folder for the second to find.
    const dostest::Trace zeros = dostest::runDos(program, keys, folder.path(), {"--fill", "0x00"});
    const dostest::Trace ones = dostest::runDos(program, keys, folder.path(), {"--fill", "0xFF"});
    ASSERT_EQ(zeros.status, 0) << zeros.errors;
    ASSERT_EQ(ones.status, 0) << ones.errors;
    // Comparing the vectors also compares how many times each run waited for a key.
    EXPECT_EQ(zeros.waits, ones.waits);
    EXPECT_EQ(zeros.final, ones.final);
}

}  // namespace
}  // namespace selfdoc
