// The rules every file selfdoc build and selfdoc convert write keeps: the
// output is never the document itself, also when the document comes on
// standard input; it is never a file the user may not write, nor one made
// read-only, which would otherwise be replaced by a rename in a folder open
// to all; and it is checked before any work is done.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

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
const std::string MARKDOWN = "# A title\n\nSome text.\n";

// The build and the convert of one document, as a shell command line with
// $0 the binary, $1 the document and $2 the output.
struct Command {
    const char* name;
    const char* line;
};

const Command WRITERS[] = {
    {"build", "\"$0\" build --quiet --from markdown \"$1\" -o \"$2\""},
    {"convert", "\"$0\" convert --from markdown \"$1\" -o \"$2\""},
};

class ToolOutputRulesTest : public ::testing::Test {
protected:
    // Runs `line` in sh with the binary, `document` and `output` as $0..$2,
    // in the test's folder, after `before` (such as a change of user).
    ProgramResult run(const std::string& line, const std::string& document,
                      const std::string& output, const std::string& before = "") {
        return runProgram({"sh", "-c", before + line, BINARY, document, output},
                          testing::ProgramOptions{dir_.string(), std::nullopt, 60});
    }

    testing::TempFolder folder_{"outputs"};
    const fs::path dir_ = folder_.path();
};

// By name both refuse; through standard input, whose file is the same
// one, they used to replace it with their output and succeed.
TEST_F(ToolOutputRulesTest, StandardInputsFileIsNeverTheOutput) {
    const fs::path source = dir_ / "ex.md";
    for (const Command& writer : WRITERS) {
        for (const std::string output : {"ex.md", "other-name.md", "soft.md"}) {
            SCOPED_TRACE(std::string(writer.name) + " -o " + output);
            writeAll(source, MARKDOWN);
            fs::create_hard_link(source, dir_ / "other-name.md");
            fs::create_symlink("ex.md", dir_ / "soft.md");
            const ProgramResult result = run(std::string(writer.line) + " < ex.md", "-", output);
            EXPECT_EQ(result.status, 2) << result.err.substr(0, 400);
            EXPECT_NE(result.err.find("OUTPUT is the DOCUMENT itself"), std::string::npos)
                << result.err.substr(0, 400);
            EXPECT_TRUE(readAll(source) == MARKDOWN) << "the source was replaced";
            EXPECT_EQ(testing::namesIn(dir_),
                      (std::vector<std::string>{"ex.md", "other-name.md", "soft.md"}));
            for (const char* name : {"ex.md", "other-name.md", "soft.md"}) fs::remove(dir_ / name);
        }
    }
    // Another file on standard input is converted as ever.
    writeAll(dir_ / "input.md", MARKDOWN);
    for (const Command& writer : WRITERS) {
        SCOPED_TRACE(writer.name);
        const ProgramResult result =
            run(std::string(writer.line) + " < input.md", "-", std::string(writer.name) + ".out");
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_TRUE(fs::exists(dir_ / (std::string(writer.name) + ".out")));
    }
}

// In a folder anyone may write, a rename puts a new file in place of any
// other: the old file's permissions must decide, as they decide for a
// write in place, and a file made read-only is not replaced by root either.
TEST_F(ToolOutputRulesTest, FileTheUserMayNotWriteIsNotReplaced) {
    fs::permissions(dir_, fs::perms::all);
    writeAll(dir_ / "doc.md", MARKDOWN);
    fs::permissions(dir_ / "doc.md", fs::perms::owner_read | fs::perms::owner_write |
                                         fs::perms::group_read | fs::perms::others_read);
    std::string as;
    if (geteuid() == 0) as = "exec setpriv --reuid=65534 --regid=65534 --clear-groups ";
    if (!as.empty() && run(as + "\"$0\" --help > /dev/null", "", "").status != 0)
        as.clear();  // another user cannot reach this selfdoc: root's own files only
    struct Case {
        const char* file;
        mode_t mode;
        bool asOtherUser;
        const char* reason;
    };
    std::vector<Case> cases = {{"readonly.txt", 0444, false, "is read-only"}};
    if (!as.empty()) {
        cases.push_back({"theirs.txt", 0444, true, "is read-only"});
        cases.push_back({"theirs-writable-by-them.txt", 0644, true, "Permission denied"});
    }
    for (const Command& writer : WRITERS) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(writer.name) + " -o " + c.file);
            const fs::path target = dir_ / c.file;
            writeAll(target, "precious\n");
            ASSERT_EQ(chmod(target.c_str(), c.mode), 0);
            struct stat before {};
            ASSERT_EQ(stat(target.c_str(), &before), 0);
            const ProgramResult result =
                run(writer.line, "doc.md", c.file, c.asOtherUser ? as : "");
            EXPECT_EQ(result.status, 1) << result.err;
            EXPECT_NE(result.err.find(c.reason), std::string::npos) << result.err;
            struct stat after {};
            ASSERT_EQ(stat(target.c_str(), &after), 0);
            EXPECT_TRUE(readAll(target) == "precious\n") << "the file was replaced";
            EXPECT_EQ(after.st_ino, before.st_ino) << "replaced";
            EXPECT_EQ(after.st_uid, before.st_uid);
            EXPECT_EQ(after.st_mode, before.st_mode);
            fs::remove(target);
            EXPECT_EQ(testing::namesIn(dir_), (std::vector<std::string>{"doc.md"}));
        }
    }
}

// The output is checked first, as build checks it: a device, or a file
// that will be refused, costs no reading or converting of the document,
// and the refusal is the one thing said.
TEST_F(ToolOutputRulesTest, OutputIsCheckedBeforeTheDocumentIsRead) {
    writeAll(dir_ / "warns.md", "# A title\n\n<div>left out</div>\n");
    writeAll(dir_ / "readonly.txt", "precious\n");
    ASSERT_EQ(chmod((dir_ / "readonly.txt").c_str(), 0444), 0);
    const struct {
        const char* document;
        const char* output;
        const char* problem;
    } cases[] = {
        {"warns.md", "/dev/null", "selfdoc: OUTPUT /dev/null is a device, not a file"},
        {"missing.md", "/dev/null", "selfdoc: OUTPUT /dev/null is a device, not a file"},
        {"warns.md", "readonly.txt", "selfdoc: OUTPUT readonly.txt is read-only"},
        {"missing.md", "readonly.txt", "selfdoc: OUTPUT readonly.txt is read-only"},
    };
    for (const Command& writer : WRITERS) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(writer.name) + " " + c.document + " -o " + c.output);
            const ProgramResult result = run(writer.line, c.document, c.output);
            EXPECT_EQ(result.status, 1);
            EXPECT_EQ(result.err.rfind(c.problem, 0), 0u) << result.err;
            EXPECT_EQ(testing::splitLines(result.err).size(), 1u) << result.err;
        }
    }
    EXPECT_EQ(readAll(dir_ / "readonly.txt"), "precious\n");
}

}  // namespace
}  // namespace selfdoc
