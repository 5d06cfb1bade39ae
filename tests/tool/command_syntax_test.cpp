// The selfdoc command line as POSIX utilities take theirs: "-" for standard
// input, "--" to end the options, inline option values, repeated options
// refused, `selfdoc help COMMAND`, help that fits 80 columns, and a banner
// converted character by character.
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
using testing::readAll;
using testing::runProgram;
using testing::splitLines;
using testing::writeAll;

const std::string BINARY = SELFDOC_BINARY;
// A document that reads without errors, so that a refusal in the usage cases below can only come
// from the command line.
const std::string LONG = std::string(SELFDOC_FIXTURES) + "/long.txt";

// The arguments start at the command word, since the program's own path is put in front here. Text
// given as input becomes the run's standard input, which is what a "-" operand reads.
ProgramResult selfdoc(const std::vector<std::string>& arguments,
                      const std::optional<std::string>& input = std::nullopt) {
    std::vector<std::string> all = {BINARY};
    all.insert(all.end(), arguments.begin(), arguments.end());
    ProgramOptions options;
    options.input = input;
    return runProgram(all, options);
}

// The header row of a replay: the banner, centred.
std::string bannerRow(const ProgramResult& replayed) {
    const std::vector<std::string> rows = splitLines(replayed.out);
    // A replay that printed nothing gives "", so the caller's comparison fails with a message
    // instead of indexing an empty vector.
    return rows.empty() ? "" : rows[0];
}

// Strips only spaces, at both ends, which undoes the centring of the banner; spaces inside stay.
// For "  stdin " the first other character is at 2 and the last at 6, so 6 - 2 + 1 = 5 characters
// are taken.
std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    // Text of nothing but spaces has no first character to keep, and substr would throw if given
    // npos as its start.
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

class CommandSyntaxTest : public ::testing::Test {
protected:
    testing::TempFolder folder_{"syntax"};
    // Must stay below folder_: members are initialised in the order they are declared, and this
    // one takes its value from folder_.
    const fs::path dir_ = folder_.path();
};

// --- "-" is standard input -----------------------------------------------

TEST_F(CommandSyntaxTest, DashReadsStandardInput) {
    const std::string text = readAll(LONG);
    // view prints plain text when its output is no terminal, as here.
    const ProgramResult viewed = selfdoc({"view", "-"}, text);
    EXPECT_EQ(viewed.status, 0) << viewed.err;
    // The run on the file itself supplies the expected text, so the test holds whatever the
    // fixture contains.
    EXPECT_EQ(viewed.out, selfdoc({"view", LONG}).out);

    // The banner defaults to "stdin", as to a file's name.
    const ProgramResult replayed = selfdoc({"replay", "-"}, text);
    EXPECT_EQ(replayed.status, 0) << replayed.err;
    EXPECT_EQ(trimmed(bannerRow(replayed)), "stdin");

    const ProgramResult checked = selfdoc({"check", "-"}, "~1F\nName\tValue\n");
    EXPECT_EQ(checked.status, 0) << checked.err;
    EXPECT_EQ(splitLines(checked.out).front(),
              "<stdin>:2:5: warning: TAB shows as the glyph '○' in one cell; the viewer does not "
              "expand tabs (use spaces)");

    const fs::path program = dir_ / "program";
    const ProgramResult built = selfdoc({"build", "-", "-o", program.string()}, "piped\n");
    EXPECT_EQ(built.status, 0) << built.err;
    // Running the result shows that the text from the pipe went into the program, beyond the
    // build's own report of success.
    EXPECT_EQ(runProgram({program.string()}).out, "piped\n");

    // Errors name standard input as a compiler does.
    const ProgramResult refused = selfdoc({"view", "-"}, "ok\nbad \xC3\n");
    // A document that cannot be read ends with 1, while a wrong command line ends with 2. "bad "
    // takes four columns, so the lone lead byte is at 2:5, and the line end after it is no
    // continuation byte.
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err,
              "selfdoc: <stdin>:2:5: invalid UTF-8 byte 0xC3: its 2-byte sequence "
              "is cut short\n");
}

// --- Options and operands ------------------------------------------------

TEST_F(CommandSyntaxTest, DoubleDashEndsTheOptions) {
    const fs::path odd = dir_ / "--odd.txt";
    writeAll(odd, "~1F\ntext\n");
    // This path begins with its folder, not with dashes, so the run shows only that "--" is
    // accepted and not taken for a document itself.
    ProgramResult result = selfdoc({"check", "--", odd.string()});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find(odd.string() + ": 0 errors"), std::string::npos) << result.out;

    // In the folder itself the name looks like an option until "--".
    result = runProgram({BINARY, "check", "--odd.txt"}, dir_.string());
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "selfdoc: check: unknown option '--odd.txt'\n");
    // An option before "--" still takes its value; only what follows is read as an operand.
    result = runProgram({BINARY, "check", "--encoding", "utf-8", "--", "--odd.txt"}, dir_.string());
    EXPECT_EQ(result.status, 0) << result.err;
}

TEST_F(CommandSyntaxTest, OptionValuesMayBeInline) {
    for (const std::string form : {"-o", "--output="}) {
        SCOPED_TRACE(form);
        // The length of the form keeps the two outputs apart, "program2" for "-o" and "program9"
        // for "--output=", so the second existence check cannot be met by the first build's file.
        const fs::path program = dir_ / ("program" + std::to_string(form.size()));
        const ProgramResult result = selfdoc({"build", LONG, form + program.string(), "--quiet"});
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_TRUE(fs::exists(program));
    }
    // The value is everything after the "=", including its space, because the whole option is one
    // argument.
    const ProgramResult replayed = selfdoc({"replay", LONG, "--banner=Inline banner"});
    EXPECT_EQ(trimmed(bannerRow(replayed)), "Inline banner");
}

struct UsageCase {
    // Also the suffix of the generated test's name, so it must be unique in the list and made of
    // characters GoogleTest accepts there.
    const char* name;
    std::vector<std::string> arguments;
    const char* error;  // standard error, whole
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// UsageCase. Without it a failure would print the bytes of the struct.
void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.name; }

class CommandUsageTest : public ::testing::TestWithParam<UsageCase> {};

// A usage error ends with 2, puts its one message on standard error and leaves standard output
// empty, so nothing of the command's work shows.
TEST_P(CommandUsageTest, IsAUsageError) {
    const UsageCase& c = GetParam();
    const ProgramResult result = selfdoc(c.arguments);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, c.error);
    EXPECT_EQ(result.out, "");
}

// The two spellings of an option count as one, and the message names the repeated spelling: "-o a
// --output=b" complains of --output, "-oa -o b" of -o. A repeat is refused whether its value
// differs or, as with --dos, there is none.
INSTANTIATE_TEST_SUITE_P(
    Options, CommandUsageTest,
    ::testing::Values(
        UsageCase{"BannerTwice",
                  {"view", LONG, "--banner", "a", "--banner", "b"},
                  "selfdoc: view: --banner given more than once\n"},
        UsageCase{"OutputInBothForms",
                  {"build", LONG, "-o", "a", "--output=b"},
                  "selfdoc: build: --output given more than once\n"},
        UsageCase{"ShortOutputTwice",
                  {"build", LONG, "-oa", "-o", "b"},
                  "selfdoc: build: -o given more than once\n"},
        UsageCase{"FlagTwice",
                  {"build", LONG, "-o", "a", "--dos", "--dos"},
                  "selfdoc: build: --dos given more than once\n"},
        UsageCase{"KeysTwice",
                  {"replay", LONG, "--keys", "Down", "--keys", "Up"},
                  "selfdoc: replay: --keys given more than once\n"},
        UsageCase{"FlagWithAValue",
                  {"replay", LONG, "--cursor=yes"},
                  "selfdoc: replay: --cursor takes no value\n"},
        UsageCase{"StandardInputTwice",
                  {"check", "-", "-"},
                  "selfdoc: check: standard input (-) given more than once; it can be read only "
                  "once\n"},
        UsageCase{"OutputToStandardOutput",
                  {"build", LONG, "-o", "-"},
                  "selfdoc: build: OUTPUT cannot be standard output (-); give a file name\n"},
        UsageCase{"OneDocumentToView",
                  {"view", LONG, LONG},
                  "selfdoc: view: more than one DOCUMENT given\n"},
        UsageCase{"HelpOfNoCommand",
                  {"help", "frobnicate"},
                  "selfdoc: unknown command 'frobnicate' (see selfdoc --help)\n"},
        UsageCase{"HelpOfTwoCommands",
                  {"help", "view", "check"},
                  "selfdoc: help: give one COMMAND (see selfdoc --help)\n"}),
    [](const ::testing::TestParamInfo<UsageCase>& param) { return std::string(param.param.name); });

// --- Help ----------------------------------------------------------------

const std::vector<std::string> COMMANDS = {"view",   "build",   "check", "replay",
                                           "verify", "convert", "help"};

TEST(CommandHelpTest, HelpCommandIsTheCommandsOwnHelp) {
    for (const std::string& command : COMMANDS) {
        SCOPED_TRACE(command);
        const ProgramResult help = selfdoc({"help", command});
        EXPECT_EQ(help.status, 0) << help.err;
        // rfind from position 0 can match only at the very start, so this is a prefix test. The
        // space after the command keeps a longer name from passing for it.
        EXPECT_EQ(help.out.rfind("usage: selfdoc " + command + " ", 0), 0u) << help.out;
        EXPECT_EQ(help.out, selfdoc({command, "--help"}).out);
    }
    EXPECT_EQ(selfdoc({"help"}).out, selfdoc({"--help"}).out);
}

// The number of characters of a UTF-8 line.
size_t columns(const std::string& line) {
    size_t count = 0;
    // Counts each byte that does not have the form 10xxxxxx, which continues a character. "é" is
    // C3 A9: C3 & C0 is C0 and counts, A9 & C0 is 80 and does not, so two bytes make one column. A
    // character two cells wide would still count as one.
    for (const char c : line) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

TEST(CommandHelpTest, EveryHelpLineFitsEightyColumns) {
    std::vector<std::vector<std::string>> helps = {{"--help"}};
    for (const std::string& command : COMMANDS) helps.push_back({command, "--help"});
    for (const std::vector<std::string>& arguments : helps) {
        const ProgramResult help = selfdoc(arguments);
        // Stops the test here, since the line widths of a help that failed would prove nothing.
        ASSERT_EQ(help.status, 0) << arguments[0];
        for (const std::string& line : splitLines(help.out))
            EXPECT_LE(columns(line), 80u) << arguments[0] << ": " << line;
    }
}

// --- The banner ----------------------------------------------------------

TEST_F(CommandSyntaxTest, BannerConvertsCharacterByCharacterAndRefusesWhatItCannotShow) {
    // A Latin letter, a box-drawing line and the note, which a banner may
    // hold (the header draws each byte's glyph; it has no line ends).
    ProgramResult result = selfdoc({"replay", LONG, "--banner", "café ═ ♪"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(trimmed(bannerRow(result)), "café ═ ♪");

    // The banner comes from the command line, always UTF-8: --encoding
    // speaks of the document only.
    result = selfdoc({"replay", LONG, "--encoding", "cp437", "--banner", "café"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(trimmed(bannerRow(result)), "café");

    for (const std::string command : {"view", "replay", "build"}) {
        SCOPED_TRACE(command);
        std::vector<std::string> arguments = {command, LONG, "--banner", "café €"};
        // Only build needs an OUTPUT; without one it could be refused for that and never show the
        // banner's message.
        if (command == "build") arguments.insert(arguments.end(), {"-o", (dir_ / "out").string()});
        result = selfdoc(arguments);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.err,
                  "selfdoc: --banner: character U+20AC (€) has no code page 437 form\n");
        EXPECT_EQ(result.out, "");
    }
    // The banner is refused before build leaves anything at OUTPUT.
    EXPECT_FALSE(fs::exists(dir_ / "out"));

    result = selfdoc({"replay", LONG, "--banner", "bad \xFF"});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err,
              "selfdoc: --banner: invalid UTF-8 byte 0xFF: no UTF-8 sequence starts "
              "with it\n");
}

TEST_F(CommandSyntaxTest, FileNameBannerShowsWhatItCan) {
    // A file name is no banner its author typed: what code page 437 lacks
    // shows as "?", and the rest as it is.
    const fs::path document = dir_ / "café €.txt";
    writeAll(document, "text\n");
    // With no --banner the file's name takes its place. The "€" is three bytes in UTF-8 yet gives
    // a single "?", so the replacement goes by character, and the run succeeds where the same
    // character in --banner is refused.
    const ProgramResult result = selfdoc({"replay", document.string()});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(trimmed(bannerRow(result)), "café ?.txt");
}

}  // namespace
}  // namespace selfdoc
