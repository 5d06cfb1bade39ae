// selfdoc build --target web: the command line, and a page that is written
// whole or not at all.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/run_program.h"
#include "support/temp_folder.h"

namespace selfdoc {
namespace {

namespace fs = std::filesystem;
using testing::ProgramResult;
using testing::runProgram;

const std::string BINARY = SELFDOC_BINARY;
const std::string LONG = std::string(SELFDOC_FIXTURES) + "/long.txt";

// Binary mode keeps line ends as written, so pages compare byte for byte. A file that cannot be
// opened reads as an empty string.
std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

class BuildWebTest : public ::testing::Test {
protected:
    // Puts the program and its `build` subcommand in front, so a test lists only what follows
    // them. Each argument stays its own element, which keeps "Long <one>" in one piece.
    ProgramResult build(const std::vector<std::string>& arguments) {
        std::vector<std::string> all = {BINARY, "build"};
        all.insert(all.end(), arguments.begin(), arguments.end());
        return runProgram(all);
    }

    // Must stay above `dir_`: members are initialised in the order they are declared, and `dir_`
    // reads its path from this one.
    testing::TempFolder folder_{"build-web"};
    const fs::path dir_ = folder_.path();
};

TEST_F(BuildWebTest, WritesOnePageThatIsNotAProgram) {
    const fs::path out = dir_ / "long.html";
    const ProgramResult built =
        build({LONG, "-o", out.string(), "--target", "web", "--banner", "Long <one>"});
    // Stops here on failure, because `fs::file_size` below throws when there is no page.
    ASSERT_EQ(built.status, 0) << built.err;
    EXPECT_EQ(built.out, "wrote " + out.string() + " (410 lines, " +
                             std::to_string(fs::file_size(out)) + " bytes, target web)\n");
    const std::string page = readAll(out);
    // Searching backwards from position 0 can match only at the very start, so this is a "begins
    // with" check.
    EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u);
    EXPECT_NE(page.find("<title>Long &lt;one&gt;</title>"), std::string::npos);
    EXPECT_NE(page.find("Getting started"), std::string::npos);
    struct stat info {};
    ASSERT_EQ(stat(out.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0111, 0u) << "a page needs no run bits";
    // The page is the only entry, so the build left no temporary file beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
    // The same document makes the same page.
    const fs::path again = dir_ / "again.html";
    // Uses the `--target=web` spelling and another file name, so neither may change the page's
    // bytes.
    ASSERT_EQ(build({LONG, "-o", again.string(), "--target=web", "--banner", "Long <one>"}).status,
              0);
    EXPECT_EQ(readAll(again), page);
}

struct UsageCase {
    const char* name;
    std::vector<std::string> arguments;
    const char* message;
};

class BuildWebUsageTest : public BuildWebTest, public ::testing::WithParamInterface<UsageCase> {};

TEST_P(BuildWebUsageTest, RefusesWithAUsageErrorAndWritesNothing) {
    // The input and output are valid on their own, so a refusal must come from the case's
    // arguments. These go last, which leaves a bare `--target` with no word after it.
    std::vector<std::string> arguments = {LONG, "-o", (dir_ / "out.html").string()};
    arguments.insert(arguments.end(), GetParam().arguments.begin(), GetParam().arguments.end());
    const ProgramResult built = build(arguments);
    EXPECT_EQ(built.status, 2);
    EXPECT_NE(built.err.find(GetParam().message), std::string::npos) << built.err;
    EXPECT_TRUE(fs::is_empty(dir_));
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, BuildWebUsageTest,
    ::testing::Values(
        UsageCase{"unknown_target",
                  {"--target", "wasm"},
                  "unknown target 'wasm'; the installed targets are: "},
        UsageCase{"no_target_name", {"--target"}, "--target needs a value"},
        UsageCase{"dos_and_web", {"--dos", "--target", "web"}, "two targets given (dos and web)"}),
    [](const ::testing::TestParamInfo<UsageCase>& param) { return std::string(param.param.name); });

TEST_F(BuildWebTest, ADocumentErrorLeavesTheOldPageWhole) {
    const fs::path out = dir_ / "page.html";
    { std::ofstream(out) << "the old page"; }
    const fs::path bad = dir_ / "bad.txt";
    { std::ofstream(bad, std::ios::binary) << "fine\nlone\rcr\n"; }
    const ProgramResult built = build({bad.string(), "-o", out.string(), "--target", "web"});
    EXPECT_EQ(built.status, 1);
    EXPECT_NE(built.err.find("bad.txt:2:"), std::string::npos) << built.err;
    EXPECT_EQ(readAll(out), "the old page");
}

}  // namespace
}  // namespace selfdoc
