// replay --keys-file: a key script read from a file or standard input, as
// long as it is (a command line holds about 28,000 keys).
#include <gtest/gtest.h>

#include <filesystem>

#include "support/file_contents.h"
#include "support/run_program.h"
#include "support/temp_folder.h"

namespace selfdoc {
namespace {

namespace fs = std::filesystem;
using testing::ProgramOptions;
using testing::ProgramResult;
using testing::runProgram;

// Runs the replay command with its keys read from a file or from standard input, and compares the
// screen it prints with one driven by --keys. The replay helper puts LONG in as DOCUMENT, so its
// callers pass only the options under test. The first test covers a script that must work, the
// second covers scripts and option pairs that must be refused.
const std::string LONG = std::string(SELFDOC_FIXTURES) + "/long.txt";

// 100,000 keys that end where "End Up Up Up" ends: moves down and back, so
// that a script cut short or misread ends elsewhere.
std::string longScript() {
    std::string script;
    // Even i adds Down and odd i adds Up, so the moves pair off; an odd loop count would leave one
    // Down over.
    for (int i = 0; i < 49'998; ++i) script += i % 2 == 0 ? "Down " : "Up ";
    return script + "End Up Up Up\n";
}

ProgramResult replay(const std::vector<std::string>& arguments, ProgramOptions options = {}) {
    std::vector<std::string> all = {SELFDOC_BINARY, "replay", LONG};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return runProgram(all, options);
}

TEST(KeysFileTest, AScriptOfAHundredThousandKeysRunsFromAFileAndFromStandardInput) {
    testing::TempFolder folder("keys-file");
    const fs::path script = folder.path() / "keys";
    testing::writeAll(script, longScript());
    // The short script gives the reference screen. It is asserted first because matching the
    // output of a failed run would prove nothing.
    const ProgramResult expected = replay({"--keys", "End Up Up Up"});
    ASSERT_EQ(expected.status, 0) << expected.err;

    const ProgramResult fromFile = replay({"--keys-file", script.string()});
    EXPECT_EQ(fromFile.status, 0) << fromFile.err;
    EXPECT_EQ(fromFile.out, expected.out);

    ProgramOptions options;
    options.input = longScript();
    const ProgramResult fromInput = replay({"--keys-file", "-"}, options);
    EXPECT_EQ(fromInput.status, 0) << fromInput.err;
    EXPECT_EQ(fromInput.out, expected.out);
}

TEST(KeysFileTest, ProblemsAreReportedWithTheFilesName) {
    testing::TempFolder folder("keys-file");
    const fs::path bad = folder.path() / "bad";
    testing::writeAll(bad, "Down Sideways\n");
    // Status 2 means a bad script or a conflict of options; 1 means the key file could not be
    // read, as with "none", which is never created.
    const struct {
        std::vector<std::string> arguments;
        int status;
        std::string message;
    } cases[] = {
        {{"--keys-file", bad.string()}, 2, "replay: --keys-file " + bad.string() + ": "},
        {{"--keys-file", (folder.path() / "none").string()}, 1, "--keys-file: "},
        {{"--keys", "Down", "--keys-file", bad.string()}, 2, "--keys and --keys-file both given"},
    };
    for (const auto& c : cases) {
        const ProgramResult result = replay(c.arguments);
        EXPECT_EQ(result.status, c.status) << result.err;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_EQ(result.out, "");
    }
    // Bypasses the helper, which would put LONG where DOCUMENT has to be "-".
    const ProgramResult twice = runProgram({SELFDOC_BINARY, "replay", "-", "--keys-file", "-"});
    EXPECT_EQ(twice.status, 2);
    EXPECT_NE(twice.err.find("standard input (-) given as both DOCUMENT and --keys-file"),
              std::string::npos)
        << twice.err;
}

}  // namespace
}  // namespace selfdoc
