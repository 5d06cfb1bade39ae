// selfdoc verify: a built program of every target is whole, and one cut
// short at any page boundary, or with its document damaged, is not; what
// running a Linux program cut short does.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "document/document_slot.h"
#include "support/file_contents.h"
#include "support/run_program.h"
#include "support/temp_folder.h"
#include "text/number_text.h"

namespace selfdoc {
namespace {

namespace fs = std::filesystem;
using testing::ProgramResult;
using testing::readAll;
using testing::runProgram;
using testing::splitLines;
using testing::writeAll;

const std::string BINARY = SELFDOC_BINARY;
const std::string LONG = std::string(SELFDOC_FIXTURES) + "/long.txt";
const fs::path STUB_FOLDER = fs::path(SELFDOC_STUB).parent_path();

class VerifyTest : public ::testing::Test {
protected:
    // Builds long.txt for `target` into `name`; answers the lines build
    // says the document has ("410 lines").
    std::string build(const std::string& target, const std::string& name) {
        const ProgramResult built = runProgram(
            {BINARY, "build", LONG, "-o", (dir_ / name).string(), "--target", target, "--quiet"});
        EXPECT_EQ(built.status, 0) << built.err;
        const ProgramResult report =
            runProgram({BINARY, "build", LONG, "-o", (dir_ / "report").string()});
        const size_t open = report.out.find('(');
        return report.out.substr(open + 1, report.out.find(',') - open - 1);
    }
    // Copies of `program` cut at each of `cuts`, executable, by name.
    std::vector<std::string> cutCopies(const std::string& program,
                                       const std::vector<size_t>& cuts) {
        const std::string bytes = readAll(dir_ / program);
        std::vector<std::string> paths;
        for (const size_t cut : cuts) {
            const fs::path path = dir_ / (program + "-cut-" + std::to_string(cut));
            writeAll(path, bytes.substr(0, cut));
            fs::permissions(path, fs::perms::owner_all);
            paths.push_back(path.string());
        }
        return paths;
    }
    ProgramResult verify(const std::vector<std::string>& programs) {
        std::vector<std::string> command = {BINARY, "verify"};
        command.insert(command.end(), programs.begin(), programs.end());
        return runProgram(command);
    }

    testing::TempFolder folder_{"verify"};
    const fs::path dir_ = folder_.path();
};

// Every page boundary of `size` bytes (0 included), and the cut of the
// last byte.
std::vector<size_t> pageCuts(size_t size, size_t page) {
    std::vector<size_t> cuts;
    for (size_t cut = 0; cut < size; cut += page) cuts.push_back(cut);
    cuts.push_back(size - 1);
    return cuts;
}

// The targets this build makes programs for.
std::vector<std::string> installedTargets() {
    std::vector<std::string> targets;
    for (const char* linux : {"linux-x86_64", "linux-aarch64", "linux-armhf", "linux-i686"})
        if (fs::exists(STUB_FOLDER / (std::string("stub-") + linux))) targets.push_back(linux);
    if (fs::exists(STUB_FOLDER / "stub-windows-x86_64.exe")) targets.push_back("windows-x86_64");
    if (SELFDOC_HAS_DOS) targets.push_back("dos");
    if (SELFDOC_HAS_WEB) targets.push_back("web");
    return targets;
}

TEST_F(VerifyTest, ProgramsOfEveryTargetAreWhole) {
    std::vector<std::string> programs;
    std::string expected;
    for (const std::string& target : installedTargets()) {
        const std::string lines = build(target, target);
        programs.push_back((dir_ / target).string());
        const std::string kind = target == "dos"   ? "a DOS program"
                                 : target == "web" ? "a web page"
                                                   : "a program for " + target;
        expected += programs.back() + ": whole: " + kind + " whose document has " + lines + "\n";
    }
    const ProgramResult result = verify(programs);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, expected);
}

// A Linux program cut at any page boundary: verify says how much is
// missing. Run, it is killed before any of its code runs (the kernel
// cannot map the part its headers name) when the cut is before its last
// page; an empty file a shell runs as an empty script; a cut inside its
// last page leaves a program that starts and finds its document damaged.
TEST_F(VerifyTest, LinuxProgramCutAtEveryPageBoundary) {
    build("linux-x86_64", "viewer");
    const size_t size = fs::file_size(dir_ / "viewer");
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const size_t lastPage = (size - 1) / page * page;
    const std::vector<size_t> cuts = pageCuts(size, page);
    const std::vector<std::string> paths = cutCopies("viewer", cuts);
    const ProgramResult result = verify(paths);
    EXPECT_EQ(result.status, 1);
    const std::vector<std::string> lines = splitLines(result.out);
    ASSERT_EQ(lines.size(), cuts.size()) << result.out;
    for (size_t i = 0; i < cuts.size(); ++i) {
        SCOPED_TRACE(paths[i]);
        if (cuts[i] == 0) {
            EXPECT_EQ(lines[i], paths[i] +
                                    ": not a program selfdoc built (a Linux, Windows or DOS "
                                    "program or a web page with a document)");
        } else {
            EXPECT_EQ(lines[i].rfind(paths[i] + ": damaged: a program for linux-x86_64: ", 0), 0u)
                << lines[i];
            EXPECT_NE(lines[i].find("but the file ends at byte " + withSeparators(cuts[i]) + ":"),
                      std::string::npos)
                << lines[i];
            EXPECT_NE(lines[i].find("cut short"), std::string::npos) << lines[i];
            EXPECT_EQ(lines[i].substr(lines[i].size() - 16), "; build it again");
        }

        const ProgramResult run = runProgram({paths[i]}, testing::ProgramOptions{"", {}, 30});
        EXPECT_FALSE(run.timedOut);
        if (cuts[i] == 0) {
            EXPECT_EQ(run.status, 0);
            EXPECT_EQ(run.out + run.err, "");
        } else if (cuts[i] <= lastPage) {
            EXPECT_TRUE(run.killedBy == SIGSEGV || run.killedBy == SIGBUS) << run.killedBy;
            EXPECT_EQ(run.out + run.err, "");
        } else {
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(run.out, "");
            EXPECT_NE(run.err.find("this program's document is damaged"), std::string::npos)
                << run.err;
        }
    }
}

// The other targets' programs cut at every boundary of their pages (DOS:
// 512 bytes): each said to be damaged.
TEST_F(VerifyTest, OtherTargetsCutShortAreDamaged) {
    for (const std::string& target : installedTargets()) {
        if (target.rfind("linux-", 0) == 0) continue;
        SCOPED_TRACE(target);
        build(target, target);
        const size_t size = fs::file_size(dir_ / target);
        const std::vector<size_t> cuts = pageCuts(size, target == "dos" ? 512 : 4096);
        const std::vector<std::string> paths = cutCopies(target, cuts);
        const ProgramResult result = verify(paths);
        EXPECT_EQ(result.status, 1);
        const std::vector<std::string> lines = splitLines(result.out);
        ASSERT_EQ(lines.size(), cuts.size()) << result.out;
        for (size_t i = 1; i < cuts.size(); ++i) {
            EXPECT_EQ(lines[i].rfind(paths[i] + ": damaged: ", 0), 0u) << lines[i];
            EXPECT_EQ(lines[i].substr(lines[i].size() - 16), "; build it again") << lines[i];
        }
    }
}

// A document damaged inside a whole file, an empty stub and a document
// are no whole programs either.
TEST_F(VerifyTest, DamagedDocumentStubAndTextAreNotWholePrograms) {
    build("linux-x86_64", "viewer");
    std::string program = readAll(dir_ / "viewer");
    const size_t slot = program.find(std::string(SLOT_MARKER, sizeof SLOT_MARKER));
    ASSERT_NE(slot, std::string::npos);
    program[slot + SLOT_IMAGE_OFFSET + 2] ^= 0x01;  // the line count no longer fits
    writeAll(dir_ / "flipped", program);
    const ProgramResult result =
        verify({(dir_ / "flipped").string(), SELFDOC_STUB, LONG, (dir_ / "missing").string()});
    EXPECT_EQ(result.status, 1);
    const std::vector<std::string> lines = splitLines(result.out);
    ASSERT_EQ(lines.size(), 3u) << result.out;
    EXPECT_EQ(lines[0].rfind((dir_ / "flipped").string() +
                                 ": damaged: a program for linux-x86_64: its document is damaged (",
                             0),
              0u)
        << lines[0];
    EXPECT_EQ(lines[1], std::string(SELFDOC_STUB) +
                            ": not a built program: a viewer stub (a "
                            "program for linux-x86_64) whose document slot "
                            "is empty; selfdoc build fills a copy of it");
    EXPECT_EQ(lines[2], LONG +
                            ": not a program selfdoc built (a Linux, Windows or DOS program or "
                            "a web page with a document)");
    EXPECT_NE(result.err.find("missing: cannot read: No such file or directory"), std::string::npos)
        << result.err;
}

}  // namespace
}  // namespace selfdoc
