// The DOS program's write-out under dosreplay: a file is replaced only by a
// whole new one, the program never writes over its own file, a device is
// written in place, and names are read as DOS reads them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "dos_support.h"
#include "support/temp_folder.h"

namespace selfdoc {
namespace {
namespace fs = std::filesystem;
using testing::TempFolder;

// A document of 60 lines, and its text as stored: CR LF line ends, END.
std::string document() {
    std::string text;
    for (int line = 1; line <= 60; ++line) text += "line " + std::to_string(line + 100) + " text\n";
    return text;
}

std::string stored() {
    std::string text;
    for (int line = 1; line <= 60; ++line)
        text += "line " + std::to_string(line + 100) + " text\r\n";
    return text + "END";
}

std::string quoted(const std::string& name) {
    std::string text = "\"";
    for (char c : name) {
        if (c == '"' || c == '\\') text.push_back('\\');
        text.push_back(c);
    }
    return text + "\"";
}

// Every file under `folder`, by its path there ("SUB/X.TXT"), with its bytes.
std::map<std::string, std::string> everyFile(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) {
            const std::vector<uint8_t> bytes = dostest::readBytes(entry.path());
            files[entry.path().lexically_relative(folder).generic_string()] =
                std::string(bytes.begin(), bytes.end());
        }
    return files;
}

void writeText(const fs::path& path, const std::string& text) {
    dostest::writeBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

class DosWriteOutTest : public ::testing::Test {
protected:
    void SetUp() override {
        dostest::writeBytes(program_, dostest::buildExecutable(document()));
        fs::create_directory(folder_.path() / "SUB");
    }

    // T, the name, Enter; answers the status row after the write.
    std::string writeOut(const std::string& name, const std::vector<std::string>& options = {},
                         const fs::path& program = {}) {
        const dostest::Trace trace =
            dostest::runDos(program.empty() ? program_ : program, "T " + quoted(name) + " Enter",
                            folder_.path(), options);
        EXPECT_EQ(trace.status, 0) << trace.errors;
        if (trace.waits.empty()) return "(no screen)";
        return dostest::statusText(trace.waits.back());
    }

    TempFolder exeFolder_{"doswrite"};
    const fs::path program_ = exeFolder_.path() / "DOC.EXE";
    TempFolder folder_{"doswrite"};
};

const char* const STATUS_LINE = "Esc=Quit,T=Print,F=Find,C=Cont";

bool isStatusLine(const std::string& row) { return row.rfind(STATUS_LINE, 0) == 0; }

// A full disk leaves the old file byte for byte and no new one, whatever
// part of the text fitted; with room for all of it the text replaces it.
TEST_F(DosWriteOutTest, FullDiskKeepsTheOldFileWhole) {
    const std::string text = stored();
    const size_t fits[] = {0, 10, text.size() / 2, text.size() - 1};
    for (const size_t free : fits) {
        SCOPED_TRACE("disk free " + std::to_string(free));
        writeText(folder_.path() / "KEEP.TXT", "old precious");
        EXPECT_EQ(writeOut("KEEP.TXT", {"--disk-free", std::to_string(free)}),
                  "Write failed: Disk full");
        EXPECT_EQ(everyFile(folder_.path()),
                  (std::map<std::string, std::string>{{"KEEP.TXT", "old precious"}}));
        // A new name: nothing is left of the part written.
        EXPECT_EQ(writeOut("NEW.TXT", {"--disk-free", std::to_string(free)}),
                  "Write failed: Disk full");
        EXPECT_EQ(everyFile(folder_.path()).count("NEW.TXT"), 0u);
    }
    // The old file's bytes come back to the disk when it goes: the text
    // fits in them and what is free.
    const std::string old(text.size() - 100, 'o');
    writeText(folder_.path() / "KEEP.TXT", old);
    EXPECT_TRUE(isStatusLine(writeOut("KEEP.TXT", {"--disk-free", std::to_string(text.size())})));
    EXPECT_EQ(everyFile(folder_.path()), (std::map<std::string, std::string>{{"KEEP.TXT", text}}));
}

// An old file that cannot be deleted stays, and so does nothing new.
TEST_F(DosWriteOutTest, ReadOnlyFileStaysAndNothingIsLeft) {
    const fs::path keep = folder_.path() / "KEEP.TXT";
    writeText(keep, "old precious");
    fs::permissions(keep, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_EQ(writeOut("keep.txt"), "Write failed: Access denied");
    EXPECT_EQ(everyFile(folder_.path()),
              (std::map<std::string, std::string>{{"KEEP.TXT", "old precious"}}));
}

// Every name of the program's own file is refused, and the file is left
// as it was; another name in its folder is written.
TEST_F(DosWriteOutTest, NeverWritesOverItsOwnProgram) {
    const fs::path here = folder_.path() / "M2.EXE";
    const fs::path below = folder_.path() / "SUB" / "M3.EXE";
    fs::copy_file(program_, here);
    fs::copy_file(program_, below);
    const std::vector<uint8_t> bytes = dostest::readBytes(program_);
    const struct {
        fs::path program;
        std::string name;
    } cases[] = {
        {here, "M2.EXE"},          {here, "m2.exe"},
        {here, ".\\M2.EXE"},       {here, "C:\\M2.EXE"},
        {here, "c:m2.exe"},        {here, "/M2.EXE"},
        {here, "SUB\\..\\M2.EXE"}, {below, "SUB\\M3.EXE"},
        {below, "sub/m3.exe"},     {below, "\\SUB\\.\\M3.EXE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program.string() + " writing to " + c.name);
        EXPECT_EQ(writeOut(c.name, {}, c.program), "Write failed: that is this program's own file");
        EXPECT_EQ(dostest::readBytes(here), bytes);
        EXPECT_EQ(dostest::readBytes(below), bytes);
        EXPECT_EQ(everyFile(folder_.path()).size(), 2u);
    }
    EXPECT_TRUE(isStatusLine(writeOut("M4.EXE", {}, here)));
    EXPECT_EQ(everyFile(folder_.path())["M4.EXE"], stored());
}

// A printer takes the text where it stands: after what it printed before,
// with no new file made and renamed; NUL takes it and keeps nothing.
TEST_F(DosWriteOutTest, DevicesAreWrittenInPlace) {
    const std::string earlier = "an earlier job\r\n";
    const struct {
        std::string name;
        std::string file;  // the printer's file, "" for NUL
    } cases[] = {
        {"LPT1", "LPT1"},     {"lpt2", "LPT2"},      {"PRN", "LPT1"},
        {"LPT1.TXT", "LPT1"}, {"SUB\\LPT3", "LPT3"}, {"NUL", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* printer : {"LPT1", "LPT2", "LPT3"})
            writeText(folder_.path() / printer, earlier);
        EXPECT_TRUE(isStatusLine(writeOut(c.name)));
        std::map<std::string, std::string> expected = {
            {"LPT1", earlier}, {"LPT2", earlier}, {"LPT3", earlier}};
        if (!c.file.empty()) expected[c.file] += stored();
        EXPECT_EQ(everyFile(folder_.path()), expected);
    }
}

// Names as DOS reads them: the notice each gives and the file it writes.
TEST_F(DosWriteOutTest, NamesAreReadAsDosReadsThem) {
    const struct {
        std::string name;
        std::string notice;  // "" for the status line
        std::string file;    // the file written, "" for none
    } cases[] = {
        {"NODIR\\X.TXT", "Write failed: Path not found", ""},
        {"NODIR/X.TXT", "Write failed: Path not found", ""},
        {"C:\\ROOT.TXT", "", "ROOT.TXT"},
        {"C:DRIVE.TXT", "", "DRIVE.TXT"},
        {"\\TOP.TXT", "", "TOP.TXT"},
        {"D:\\X.TXT", "Write failed: Path not found", ""},
        {"?.TXT", "Write failed: Path not found", ""},
        {"*.*", "Write failed: Path not found", ""},
        {"A|B.TXT", "Write failed: Path not found", ""},
        {"A<B", "Write failed: Path not found", ""},
        {"A+B", "Write failed: Path not found", ""},
        {"A,B", "Write failed: Path not found", ""},
        {"A;B=C", "Write failed: Path not found", ""},
        {"[AB]", "Write failed: Path not found", ""},
        {"A\"B", "Write failed: Path not found", ""},
        {"A.B.C", "Write failed: Path not found", ""},
        {"..\\UP.TXT", "Write failed: Path not found", ""},
        {"SUB\\X.TXT", "", "SUB/X.TXT"},
        {"sub\\y.txt", "", "SUB/y.txt"},
        {"SUB\\..\\BACK.TXT", "", "BACK.TXT"},
        {"SUB\\\\TWO.TXT", "", "SUB/TWO.TXT"},
        {"SUB", "Write failed: Access denied", ""},
        {"SUB\\", "Write failed: Path not found", ""},
        {"END.", "", "END"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string row = writeOut(c.name);
        if (c.notice.empty())
            EXPECT_TRUE(isStatusLine(row)) << row;
        else
            EXPECT_EQ(row, c.notice);
        std::map<std::string, std::string> expected;
        if (!c.file.empty()) expected[c.file] = stored();
        EXPECT_EQ(everyFile(folder_.path()), expected);
        fs::remove_all(folder_.path() / "SUB");
        for (const auto& [path, text] : everyFile(folder_.path()))
            fs::remove(folder_.path() / path);
        fs::create_directory(folder_.path() / "SUB");
    }
}

// DOS 2 has neither a made-up name (5Ah) nor canonical names (60h): the
// file is written in place, as the program did before DOS 3 brought them.
TEST_F(DosWriteOutTest, BeforeDos3TheFileIsWrittenInPlace) {
    writeText(folder_.path() / "KEEP.TXT", std::string(2000, 'z'));
    EXPECT_TRUE(isStatusLine(writeOut("KEEP.TXT", {"--dos-version", "2"})));
    EXPECT_EQ(everyFile(folder_.path()),
              (std::map<std::string, std::string>{{"KEEP.TXT", stored()}}));
    EXPECT_EQ(writeOut("NEW.TXT", {"--dos-version", "2", "--disk-free", "10"}),
              "Write failed: Disk full");
    EXPECT_EQ(everyFile(folder_.path())["NEW.TXT"], stored().substr(0, 10));
}

}  // namespace
}  // namespace selfdoc
