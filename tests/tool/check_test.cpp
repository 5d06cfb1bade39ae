// selfdoc check: one fixture per finding, the summary, exit statuses, the
// cell count measured against the viewer's own drawing, and the shipped
// manual, which must pass with no warnings.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "authoring/document_check.h"
#include "draw/drawing.h"
#include "support/file_contents.h"
#include "support/posix_memory_console.h"
#include "support/run_program.h"
#include "support/temp_folder.h"
#include "viewer/viewer.h"

namespace selfdoc {
namespace {

using testing::ProgramOptions;
using testing::ProgramResult;
using testing::readAll;
using testing::runProgram;
using testing::splitLines;

const std::string BINARY = SELFDOC_BINARY;
// The closing slash is part of the value, so a test appends a bare file name to it.
const std::string FIXTURES = std::string(SELFDOC_FIXTURES) + "/check/";
const std::string MANUAL = std::string(SELFDOC_SOURCE_DIR) + "/docs/manual.txt";

// Puts the program and its "check" command before the given arguments and runs the real binary, so
// a test sees what a user would: exit status, standard output and standard error. An empty list
// runs "selfdoc check" alone, as the NoDocument row does.
ProgramResult check(const std::vector<std::string>& arguments) {
    std::vector<std::string> all = {BINARY, "check"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return runProgram(all);
}

// compare() cuts the range to the length of the text, so a text shorter than the prefix compares
// unequal instead of reading past its end.
bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// The finding lines of a report: "PATH:LINE:COL: severity: ..." or
// "PATH: severity: ...", without the summary.
std::vector<std::string> findings(const std::string& path, const std::string& out) {
    std::vector<std::string> found;
    for (const std::string& line : splitLines(out)) {
        // Reports of several documents share one output, so only lines that begin with this path
        // count. The path must be spelled exactly as it was given to the program; for standard
        // input it is "<stdin>".
        if (!startsWith(line, path + ":")) continue;
        // Summary lines begin with the path too. They are told apart by lacking a severity word
        // between colons: "PATH: 0 errors, 1 warning, 0 notes" holds none of the three.
        for (const char* severity : {": error: ", ": warning: ", ": note: "})
            if (line.find(severity) != std::string::npos) {
                // Drops the path and the colon after it: "PATH:2:5: warning: TAB..." becomes "2:5:
                // warning: TAB...". A finding with no line number would keep the space that
                // follows that colon.
                found.push_back(line.substr(path.size() + 1));
                // One line is one finding, even if its message happens to quote a second severity
                // word; without the break it would be pushed twice and upset the counts.
                break;
            }
    }
    return found;
}

// --- One fixture per finding ---------------------------------------------

struct Expected {
    // Compared from the start of the finding with a space added, so the whole place and severity
    // must match: "2:8: warning:" does not pass for a finding at 2:80.
    const char* where;      // "LINE:COL: severity:" as printed after the path
    const char* fragment;   // a part of the message that names the fault
    // A row may leave this out of its braces, as the default member initializer fills it in.
    const char* also = "";  // another part, when the message names two
};

// One run of the check on one fixture file. The rows are filled in by position, so a new field in
// the middle would shift the values after it in every row of the table.
struct FixtureCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores, as gtest requires.
    const char* name;
    const char* fixture;
    // Placed after the document's path on the command line.
    std::vector<std::string> options;
    std::vector<Expected> expected;  // every finding, in order
    // In the table an error gives 1, while warnings and notes alone leave 0. With --strict the
    // typography warnings are errors, so the same file goes from 0 to 1.
    int status;
};

// gtest finds this by argument-dependent lookup when it prints a parameter, so it must stay in the
// namespace of the type. Without it gtest would dump the struct's raw bytes, which include
// pointers and tell the reader nothing.
void PrintTo(const FixtureCase& c, std::ostream* os) { *os << c.name; }

class CheckFixtureTest : public ::testing::TestWithParam<FixtureCase> {};

// Runs the fixture, then compares the findings one by one with the row, by position. The order of
// the report is thus tested as well as its content.
TEST_P(CheckFixtureTest, ReportsEachFindingWhereItIs) {
    const FixtureCase& c = GetParam();
    const std::string path = FIXTURES + c.fixture;
    std::vector<std::string> arguments = {path};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const ProgramResult result = check(arguments);
    EXPECT_EQ(result.status, c.status) << result.out << result.err;
    // Findings are the output of the command, not a failure of it, so even a document with errors
    // leaves standard error empty.
    EXPECT_EQ(result.err, "");
    const std::vector<std::string> found = findings(path, result.out);
    // Must be an ASSERT: the loop below uses one index for both lists, and with more findings than
    // expected it would read past the end of the row's list. It also catches findings the row does
    // not mention.
    ASSERT_EQ(found.size(), c.expected.size()) << result.out;
    for (size_t i = 0; i < found.size(); ++i) {
        EXPECT_TRUE(startsWith(found[i], std::string(c.expected[i].where) + " ")) << found[i];
        EXPECT_NE(found[i].find(c.expected[i].fragment), std::string::npos) << found[i];
        EXPECT_NE(found[i].find(c.expected[i].also), std::string::npos) << found[i];
    }
}

INSTANTIATE_TEST_SUITE_P(
    Findings, CheckFixtureTest,
    ::testing::Values(
        FixtureCase{"Clean", "clean.txt", {}, {}, 0},
        // 80 cells of x after a colour code, then a code and the 81st cell.
        FixtureCase{"WideLine",
                    "wide.txt",
                    {},
                    {{"2:87: warning:", "line is 81 cells wide",
                      "its colour code at column 84 is not drawn unshifted"},
                     {"3:81: warning:", "colour code after the 80th cell is not drawn unshifted"}},
                    0},
        FixtureCase{"UnreachableText",
                    "unreachable.txt",
                    {},
                    {{"2:81: warning:", "line is 1,101 cells wide",
                      "text past cell 1,100 cannot be reached at all: the sideways shift stops "
                      "at 1,020"}},
                    0},
        // Colour codes that hide text.
        FixtureCase{
            "InvisibleColours",
            "invisible_colour.txt",
            {},
            {{"2:7: warning:", "\"~ff\" draws white on white", "write \"~~ff\""},
             {"3:1: warning:", "\"~11\" draws blue on blue"},
             {"4:5: warning:", "\"~F7\" draws light grey on light grey", "where bit 7 blinks"}},
            0},
        FixtureCase{"TildeNumbersInProse",
                    "tilde_prose.txt",
                    {},
                    {{"2:10: warning:", "\"~10\" before \" minutes\" reads as a tilde and a number",
                      "write \"~~10\""},
                     {"2:32: warning:", "\"~20\" before \" euros.\" reads as a tilde and a number"},
                     {"3:6: warning:", "\"~AB\" before \" or\" reads as a tilde and a word"},
                     {"4:9: warning:", "\"~50\" before \"%\""}},
                    0},
        // Typography with a near form: one warning a character, at its
        // first place, with its count; --strict makes them errors.
        FixtureCase{
            "Typography",
            "typography.txt",
            {"--target", "dos"},
            {{"2:6: warning:", "U+2014 (—) has no code page 437 form and is shown as \"--\"",
              "here first; 2 times in the document"},
             {"2:8: warning:", "U+201C (“)", "as \"\"\""},
             {"2:15: warning:", "U+201D (”)", "as \"\"\""},
             {"2:17: warning:", "U+2026 (…)", "as \"...\" (only here)"},
             {"3:1: warning:", "U+2009", "as a space"},
             {"3:3: warning:", "U+00AD", "as nothing"},
             {"3:6: warning:", "U+20AC (€)", "as \"EUR\""}},
            0},
        // Hosted targets keep the document's characters: nothing to report.
        FixtureCase{"TypographyKeptByHostedTargets", "typography.txt", {}, {}, 0},
        FixtureCase{"TypographyStrict",
                    "typography.txt",
                    {"--strict", "--target", "dos"},
                    {{"2:6: error:", "U+2014 (—)", "an error with --strict"},
                     {"2:8: error:", "U+201C (“)"},
                     {"2:15: error:", "U+201D (”)"},
                     {"2:17: error:", "U+2026 (…)"},
                     {"3:1: error:", "U+2009"},
                     {"3:3: error:", "U+00AD"},
                     {"3:6: error:", "U+20AC (€)"}},
                    1},
        // Markdown: every finding at its place in the Markdown source.
        FixtureCase{"MarkdownPlaces",
                    "places.md",
                    {"--target", "dos"},
                    {{"3:23: error:", "U+1F426 (🐦) has no code page 437 form"},
                     {"5:27: warning:", "U+2014 (—)", "as \"--\""},
                     {"8:79: warning:", "line is 100 cells wide"}},
                    1},
        FixtureCase{
            "MarkdownHtmlAndSections",
            "html_sections.md",
            {"--width", "40"},
            {{"4:1: warning:", "HTML block left out"},
             {"8:6: warning:", "inline HTML left out of this line"},
             {"46:4: warning:", "11 sections, but function keys reach ten", "this one has no key"}},
            0},
        // selfdoc's markup typed in Markdown shows as typed: one warning,
        // at the first, counting them all (code keeps it without a word).
        FixtureCase{"SelfdocMarkupInMarkdown",
                    "selfdoc_markup.md",
                    {},
                    {{"3:3: warning:", "selfdoc's markup \"~1F\" in Markdown shows as typed",
                      "(here first; 3 times in the document)"}},
                    0},
        // A character with no near form stays an error, naming the nearest
        // code page 437 characters where there are some.
        FixtureCase{"NearestCharacters",
                    "nearest.txt",
                    {"--target", "dos"},
                    {{"2:5: error:", "U+0151 (ő) has no code page 437 form",
                      "the nearest code page 437 characters are ò, ó, ô, ö or o"},
                     {"2:7: error:", "U+1F600 (😀) has no code page 437 form", "nor a near one"}},
                    1},
        FixtureCase{
            "CharactersKeptByHostedTargets", "nearest.txt", {"--target", "linux-x86_64"}, {}, 0},
        FixtureCase{"LoneHexDigit",
                    "lone_hex.txt",
                    {},
                    {{"2:5: warning:", "the viewer shows \"5x\""},
                     {"3:11: warning:", "'A' and the line's end is dropped"}},
                    0},
        FixtureCase{"MarkAtLineEnd",
                    "label_at_end.txt",
                    {},
                    {{"2:10: warning:", "\"~#\" at the end of the line"}},
                    0},
        FixtureCase{
            "MarkNoKeyReaches",
            "unreachable_label.txt",
            {},
            {{"2:1: warning:", "label mark for 'x', which no function key reaches"},
             {"3:1: warning:", "label mark for '~', which no function key reaches"},
             {"3:3: warning:", "F1 jumps here, to a \"~#1\" that the screen shows as \"#1\""}},
            0},
        FixtureCase{"Tab", "tab.txt", {}, {{"2:5: warning:", "TAB shows as the glyph"}}, 0},
        // Columns after a near form count the file's characters, not its
        // bytes nor the cells of the form: "ok ✓ then" puts its TAB at 10.
        FixtureCase{"ColumnsAfterNearForms",
                    "near_form_columns.txt",
                    {"--target", "dos"},
                    {{"2:4: warning:", "U+2713 (✓)"},
                     {"2:10: warning:", "TAB shows as the glyph"},
                     {"3:2: warning:", "U+2014 (—)"},
                     {"3:4: warning:", "TAB shows as the glyph"},
                     {"4:1: warning:", "U+201C (“)"},
                     {"4:3: warning:", "U+201D (”)"},
                     {"4:5: warning:", "U+2026 (…)"},
                     {"4:6: warning:", "TAB shows as the glyph"}},
                    0},
        FixtureCase{"MarkdownColumnsAfterNearForms",
                    "near_form_columns.md",
                    {"--target", "dos"},
                    {{"3:6: warning:", "U+2014 (—)"},
                     {"3:17: warning:", "U+2713 (✓)"},
                     {"3:24: error:", "U+1F426 (🐦) has no code page 437 form"}},
                    1},
        // ○ is stored as the byte of a TAB, but only the TAB byte is one.
        FixtureCase{"CircleIsNoTab",
                    "circle_and_tab.txt",
                    {},
                    {{"2:20: warning:", "TAB shows as the glyph"}},
                    0},
        FixtureCase{
            "NoOpeningColour", "no_opening.txt", {}, {{"1:1: note:", "no opening colour code"}}, 0},
        FixtureCase{"MarkInsideLine",
                    "mid_line_label.txt",
                    {},
                    {{"2:10: note:", "F2 shifts the view 9 columns sideways"}},
                    0},
        // Every line with an encoding error is reported, not only the first.
        FixtureCase{
            "EncodingErrors",
            "bad_utf8.txt",
            {"--target", "dos"},
            {{"2:1: error:", "invalid UTF-8 byte 0xFF"},
             {"4:5: error:", "invalid UTF-8 byte 0xC3"},
             {"5:1: warning:", "U+20AC (€) has no code page 437 form and is shown as \"EUR\""}},
            1},
        // And every error of a line, each at its column.
        FixtureCase{"EncodingErrorsOfOneLine",
                    "line_errors.txt",
                    {"--target", "dos"},
                    {{"2:7: error:", "U+1F426 (🐦) has no code page 437 form"},
                     {"2:13: warning:", "U+20AC (€) has no code page 437 form", "as \"EUR\""},
                     {"2:19: warning:", "U+2713 (✓) has no code page 437 form", "as \"√\""}},
                    1},
        // Control characters are named by number only: C1's first and last
        // (U+00A0 is code page 437's 0xFF).
        FixtureCase{"C1Controls",
                    "c1_controls.txt",
                    {"--target", "dos"},
                    {{"2:15: error:", "U+0080 has no code page 437 form"},
                     {"2:32: error:", "U+009F has no code page 437 form"}},
                    1},
        // The symbols of CR and LF: the error says which neighbour to write.
        FixtureCase{"LineEndGlyphs",
                    "line_end_glyphs.txt",
                    {"--target", "dos"},
                    {{"2:7: error:", "U+266A (♪) would be stored as byte 0x0D (CR)",
                      "write ♫ (U+266B, stored as 0x0E) instead"},
                     {"2:13: error:", "U+25D9 (◙) would be stored as byte 0x0A (LF)",
                      "write ◘ (U+25D8, stored as 0x08) instead"}},
                    1},
        FixtureCase{"LoneCr", "lone_cr.txt", {}, {{"2:5: error:", "lone CR"}}, 1},
        // A run of bytes that are not UTF-8 is one error, naming its columns.
        FixtureCase{"Cp437ReadAsUtf8",
                    "cp437.txt",
                    {"--target", "dos"},
                    {{"2:1: error:", "invalid UTF-8 byte 0xC9"},
                     {"2:2: error:", "U+037B"},
                     {"3:1: error:", "invalid UTF-8 byte 0xCD",
                      "columns 1 to 81 are all invalid UTF-8 (if the file is in code page 437, "
                      "read it with --encoding cp437)"}},
                    1},
        FixtureCase{"Cp437",
                    "cp437.txt",
                    {"--encoding", "cp437"},
                    {{"3:81: warning:", "line is 81 cells wide"}},
                    0}),
    [](const ::testing::TestParamInfo<FixtureCase>& param) {
        // Names the test after its row, as in
        // Findings/CheckFixtureTest.ReportsEachFindingWhereItIs/WideLine, so a row can be picked
        // with a filter and keeps its name when others are added before it.
        return std::string(param.param.name);
    });

// --- Summary and exit statuses -------------------------------------------

TEST(CheckSummaryTest, CountsLinesBytesAndLabelsWithTheirKeys) {
    const std::string path = FIXTURES + "clean.txt";
    const ProgramResult result = check({path});
    ASSERT_EQ(result.status, 0) << result.err;
    // Lines of 3, 22, 43 and 8 bytes, each with CR LF, and the end line "END".
    EXPECT_EQ(result.out, path + ": 4 lines, 87 bytes of text (line ends and end line included)\n" +
                              path + ": label \"1\" (F1) on line 2\n" + path +
                              ": label \"0\" (F10) on line 4\n" + path +
                              ": 0 errors, 0 warnings, 0 notes\n");
}

TEST(CheckSummaryTest, MarksNoKeyReachesAreListedAsSuch) {
    const std::string path = FIXTURES + "unreachable_label.txt";
    const ProgramResult result = check({path});
    const std::vector<std::string> lines = splitLines(result.out);
    ASSERT_GE(lines.size(), 4u);
    const std::vector<std::string> summary(lines.end() - 5, lines.end());
    // Labels follow their places in the text, not the order of the keys: the two without a key
    // come before F1. The three warnings are the ones the MarkNoKeyReaches row spells out.
    EXPECT_EQ(summary, (std::vector<std::string>{
                           path + ": 3 lines, 40 bytes of text (line ends and end line included)",
                           path + ": label \"x\" (no key) on line 2",
                           path + ": label \"~\" (no key) on line 3",
                           path + ": label \"1\" (F1) on line 3",
                           path + ": 0 errors, 3 warnings, 0 notes",
                       }));
}

TEST(CheckSummaryTest, NoImageSizeWhenTheTextCannotBeConverted) {
    const std::string path = FIXTURES + "bad_utf8.txt";
    const ProgramResult result = check({path});
    // The line count is still given when conversion fails, but the byte count gives way to the
    // reason, as there is no converted text to measure.
    EXPECT_NE(result.out.find(path + ": 5 lines; no image could be made"), std::string::npos)
        << result.out;
    // Its one character code page 437 lacks is a warning for the DOS program only.
    EXPECT_NE(result.out.find(path + ": 2 errors, 0 warnings, 0 notes"), std::string::npos);
}

// Several documents: a report and a summary each, in the order given; the
// check fails when any of them has errors or cannot be read.
TEST(CheckSummaryTest, SeveralDocumentsGetASummaryEach) {
    const std::string clean = FIXTURES + "clean.txt";
    const std::string tab = FIXTURES + "tab.txt";
    const std::string bad = FIXTURES + "bad_utf8.txt";
    // Warnings alone do not fail the check, also when there are several documents.
    ProgramResult result = check({clean, tab});
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    std::vector<std::string> summaries;
    // Picks out the closing line of each report by the plural "errors", which "0 errors" also has.
    // A summary that reads "1 error," would be passed over, so documents added here need none or
    // at least two.
    for (const std::string& line : splitLines(result.out))
        if (line.find(" errors, ") != std::string::npos) summaries.push_back(line);
    // Compares the full list, so a missing, repeated or reordered summary fails.
    EXPECT_EQ(summaries, (std::vector<std::string>{clean + ": 0 errors, 0 warnings, 0 notes",
                                                   tab + ": 0 errors, 1 warning, 0 notes"}));
    EXPECT_EQ(findings(tab, result.out).size(), 1u) << result.out;

    // The faulty document stands in the middle, so the summary of the one after it shows that an
    // error does not end the run. The status covers all the documents: 1 because of the middle
    // one, though the last has only a warning.
    result = check({clean, bad, tab});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.out.find(bad + ": 2 errors"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find(tab + ": 0 errors, 1 warning"), std::string::npos) << result.out;

    // One that cannot be read fails the check; the others are still checked.
    result = check({"/nonexistent/guide.txt", clean});
    // The unreadable path comes first, which makes the clean summary below proof that the run went
    // on past it. The complaint about it goes to standard error, unlike findings.
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(startsWith(result.err, "selfdoc: /nonexistent/guide.txt: cannot read"))
        << result.err;
    EXPECT_NE(result.out.find(clean + ": 0 errors, 0 warnings, 0 notes"), std::string::npos);
}

// The DOS program's status line shows rows in four digits and its Go to
// line takes four: a longer document gets one warning, at the first row
// that cannot be shown there, from check and from a DOS build, and none
// from a build for a target that shows every row.
TEST(CheckSummaryTest, RowsPastFourDigitsAreWarnedOfOnceForDos) {
    const auto document = [](int lines) {
        std::string text = "~1F\n";
        for (int i = 2; i <= lines; ++i) text += "x\n";
        return text;
    };
    // The last length without a warning, the first with one, and one far beyond it, where 2,002
    // rows lie past the limit and still only one warning may appear.
    for (const int lines : {9999, 10000, 12001}) {
        SCOPED_TRACE(lines);
        // Calls the checker in this process, which gives severities to count without parsing any
        // output. The run of the program further down covers the printed form.
        const CheckReport report = checkDocument(document(lines), Encoding::utf8);
        EXPECT_EQ(report.count(Severity::error), 0u);
        EXPECT_EQ(report.count(Severity::warning), lines > 9999 ? 1u : 0u);
    }
    // The place is a line with no column, as the finding is about the row and not a character in
    // it. The totals in the wording belong to the 12,001-line document used below.
    const std::string warning =
        "10000: warning: the document has 12,001 lines, but the DOS program's Row and Go to "
        "line (N) have four digits: there, rows past 9,999 show as their number modulo 10,000 "
        "and N cannot reach them";
    ProgramOptions options;
    options.input = document(12001);
    // "-" makes the program read the document from standard input, which options.input supplies;
    // its findings then carry "<stdin>" as the path.
    const ProgramResult result = runProgram({BINARY, "check", "-"}, options);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(findings("<stdin>", result.out), std::vector<std::string>{warning}) << result.out;

    testing::TempFolder folder{"rows"};
    const std::string output = (folder.path() / "guide").string();
    // Each entry pairs a command line with the exact text expected on standard error. The first
    // builds for the host, where no warning may appear.
    std::vector<std::pair<std::vector<std::string>, std::string>> builds = {
        {{BINARY, "build", "-", "-o", output, "--quiet"}, ""}};
    // An ordinary if, not #if, so the macro must always be defined as a value and the DOS entry is
    // compiled even where it is not used. The build prints the same warning as the check but on
    // standard error, and --quiet does not silence it.
    if (SELFDOC_HAS_DOS)
        builds.push_back({{BINARY, "build", "-", "-o", output + ".exe", "--dos", "--quiet"},
                          "<stdin>:" + warning + "\n"});
    for (const auto& [arguments, err] : builds) {
        SCOPED_TRACE(arguments.back());
        const ProgramResult built = runProgram(arguments, options);
        EXPECT_EQ(built.status, 0) << built.err;
        // Compared in full, so the warning must appear exactly once and nothing may be printed
        // beside it.
        EXPECT_EQ(built.err, err);
    }
}

// A command that fails before it can report on any document.
struct UsageCase {
    const char* name;
    std::vector<std::string> arguments;
    // 2 for a command line that cannot be accepted, 1 for a document that cannot be read.
    int status;
    const char* error;  // the start of standard error
};

// Does for these rows what the overload for FixtureCase does for the others: a failure shows the
// row's name.
void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.name; }

class CheckUsageTest : public ::testing::TestWithParam<UsageCase> {};

TEST_P(CheckUsageTest, FailsWithAMessageOnStandardError) {
    const UsageCase& c = GetParam();
    const ProgramResult result = check(c.arguments);
    EXPECT_EQ(result.status, c.status);
    // Only the start is compared, which leaves room for more text after the part that matters.
    EXPECT_TRUE(startsWith(result.err, c.error)) << result.err;
    // No report or summary may be mixed in: a script reading standard output gets nothing from a
    // call that failed this way.
    EXPECT_EQ(result.out, "");
}

// No test here creates a.txt; the rows that name it expect a complaint about the arguments, so
// these have to be judged before the document is opened. EncodingTwice gives the option once with
// a space and once with "=", which must count as the same option. In StandardInputTwice the two
// "-" are not neighbours, so comparing adjacent arguments would not be enough to find them.
INSTANTIATE_TEST_SUITE_P(
    Statuses, CheckUsageTest,
    ::testing::Values(UsageCase{"NoDocument", {}, 2, "selfdoc: check: no DOCUMENT given"},
                      UsageCase{"StandardInputTwice",
                                {"-", "a.txt", "-"},
                                2,
                                "selfdoc: check: standard input (-) given more than once"},
                      UsageCase{"EncodingTwice",
                                {"a.txt", "--encoding", "cp437", "--encoding=utf-8"},
                                2,
                                "selfdoc: check: --encoding given more than once"},
                      UsageCase{"UnknownOption",
                                {"a.txt", "--frobnicate"},
                                2,
                                "selfdoc: check: unknown option '--frobnicate'"},
                      UsageCase{"BannerIsNotAnOption",
                                {"a.txt", "--banner", "x"},
                                2,
                                "selfdoc: check: unknown option '--banner'"},
                      UsageCase{"UnknownEncoding",
                                {"a.txt", "--encoding", "latin1"},
                                2,
                                "selfdoc: unknown encoding 'latin1'"},
                      UsageCase{"EncodingWithoutValue",
                                {"a.txt", "--encoding"},
                                2,
                                "selfdoc: check: --encoding needs a value"},
                      UsageCase{"MissingFile",
                                {"/nonexistent/guide.txt"},
                                1,
                                "selfdoc: /nonexistent/guide.txt: cannot read"},
                      UsageCase{
                          "Directory", {"/"}, 1, "selfdoc: /: cannot read: it is a directory"}),
    [](const ::testing::TestParamInfo<UsageCase>& param) { return std::string(param.param.name); });

// A plain TEST may share the name CheckUsageTest with the parameterised class, because gtest lists
// that one as Statuses/CheckUsageTest and so sees two separate suites.
TEST(CheckUsageTest, HelpExplainsTheFindingsAndStatuses) {
    const ProgramResult result = check({"--help"});
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(
        startsWith(result.out, "usage: selfdoc check DOCUMENT... [--target NAME] [--strict]"));
    // Each part must stand unbroken in the help text, so rewrapping the help in the middle of one
    // of them fails the test.
    for (const char* part : {"FILE:LINE:COL: error|warning|note: message", "standard output",
                             "Exit status: 0 with no errors"})
        EXPECT_NE(result.out.find(part), std::string::npos) << part;
}

TEST(CheckUsageTest, MainHelpListsTheCommand) {
    const ProgramResult result = runProgram({BINARY, "--help"});
    // The two leading spaces are part of the match: a mention in running text, after a single
    // space, does not pass for the indented entry.
    EXPECT_NE(result.out.find("  check DOCUMENT"), std::string::npos) << result.out;
}

// --- The cell count is the viewer's --------------------------------------

struct CellCase {
    const char* line;
    int cells;
};

TEST(VisibleCellsTest, MarkupTakesTheCellsDrawingGivesIt) {
    // Some rows worth tracing: "~#~#1" is a mark for '~' followed by the two cells "#1"; "~5~1Fa"
    // shows the 5, takes "~1F" as a colour and shows the a; "~~~1Fx" is an escaped tilde, a colour
    // and the x. In "~G1" and "~-1" no hex digit follows the tilde, so it is drawn like any other
    // character and all three count. A TAB fills one cell, since it shows as a glyph and does not
    // advance to a stop.
    const CellCase cases[] = {
        {"", 0},    {"abc", 3}, {"~~", 1},    {"~~~~", 2}, {"~1F", 0},    {"~1f", 0},
        {"~#1", 0}, {"~#", 0},  {"~#~#1", 2}, {"~5x", 2},  {"~5", 1},     {"~5~1Fa", 2},
        {"~x", 2},  {"~", 1},   {"~-1", 3},   {"a\tb", 3}, {"~~~1Fx", 2}, {"~G1", 3},
    };
    for (const CellCase& c : cases) {
        const std::string text = c.line;
        EXPECT_EQ(visibleCells(std::vector<uint8_t>(text.begin(), text.end())), c.cells) << text;
    }
}

// Counts the cells drawLine writes.
class CountingConsole : public PosixMemoryConsole {
public:
    // One call may write a run of equal cells, so the run's length is added; counting calls would
    // come out too low.
    void writeCell(uint8_t character, uint8_t attribute, uint16_t count) override {
        cells += count;
        // The qualified name calls the base version directly. An unqualified call would come back
        // to this override and never end.
        MemoryConsole::writeCell(character, attribute, count);
    }
    int cells = 0;
};

// Draws the line with the real viewer code: the text is converted to an image, opened as a
// document and one text row is drawn to a fresh console, whose count starts at 0 each time. The
// agreement test relies on nothing but the line's own cells passing through writeCell; blanks
// written that way to fill the row would be counted as well.
int cellsDrawn(const std::string& line) {
    const ImageResult image = writeImage(line + "\n");
    // EXPECT, as gtest's ASSERT macros return without a value and cannot be used in a function
    // that returns int.
    EXPECT_TRUE(image.ok());
    // Each local here is built from the ones above it. Locals are destroyed in reverse order, so
    // the image's bytes outlive the document, and the document and console outlive the viewer;
    // keep the order when adding to it.
    const DocumentImage document(image.image.data());
    CountingConsole console;
    const HeaderText header{};
    Viewer viewer(console, document, header);
    drawTextRow(viewer, 0, 1);
    return console.cells;
}

// Lines made of markup bytes in every order: the lint's count, cut at 80,
// must be what the viewer draws, and the width warning must come exactly
// when the viewer cuts something off.
TEST(VisibleCellsTest, AgreesWithTheViewersDrawing) {
    // Repeats weight the choice: 4 of the 11 characters are tildes and 2 are '#', so codes, marks
    // and escapes meet and overlap often. 1, 5, F and a are hex digits, while x can end a code
    // early.
    const std::string alphabet = "~~~~##15Fxa";
    // A fixed seed, with plain remainders in place of a standard distribution, whose results may
    // differ between libraries. The same lines come up on every platform, so a failure can be
    // repeated. Adding or moving a call to the generator changes all the lines after it.
    std::mt19937 generator(2024);
    for (int round = 0; round < 3000; ++round) {
        std::string line;
        // From 0 to 109 characters, enough for lines to fall on both sides of the 80-cell limit
        // even after markup has taken its share.
        const size_t length = generator() % 110;
        for (size_t i = 0; i < length; ++i) line += alphabet[generator() % alphabet.size()];
        // The alphabet is plain ASCII, so the characters serve directly as the stored bytes that
        // visibleCells() takes, with no conversion.
        const std::vector<uint8_t> bytes(line.begin(), line.end());
        const int cells = visibleCells(bytes);
        // The count covers the whole line while the viewer stops at the screen's edge, hence the
        // minimum: a line of 85 cells must draw 80. ASSERT ends the loop at the first line that
        // disagrees and prints it, instead of flooding the log with up to 3,000 failures.
        ASSERT_EQ(std::min(cells, VISIBLE_CELLS), cellsDrawn(line)) << line;
        const CheckReport report = checkDocument("~1F\n" + line + "\n", Encoding::utf8);
        bool wide = false;
        // Random markup also sets off other findings, such as lone hex digits and marks without a
        // key, so the width warning is looked for by its wording. Changing "cells wide" in the
        // message means changing it here too.
        for (const Finding& f : report.findings)
            wide = wide || f.message.find("cells wide") != std::string::npos;
        // Checked in both directions: exactly 80 cells must give no warning and 81 must give one.
        ASSERT_EQ(wide, cells > VISIBLE_CELLS) << line;
    }
}

// --- The shipped manual ---------------------------------------------------

TEST(ManualTest, PassesCheckWithNoWarnings) {
    // The manual, and the Markdown example shipped beside it, with its two
    // sections.
    const std::string example = std::string(SELFDOC_SOURCE_DIR) + "/docs/example.md";
    for (const std::string& document : {MANUAL, example}) {
        const ProgramResult result = check({document});
        EXPECT_EQ(result.status, 0) << result.err;
        // Stricter than the summary test below: a note would also fail here, as findings()
        // collects all three severities.
        EXPECT_EQ(findings(document, result.out), std::vector<std::string>{}) << result.out;
        EXPECT_NE(result.out.find(": 0 errors, 0 warnings,"), std::string::npos) << result.out;
    }
    // The example's second section must have been given its own key, which shows that Markdown
    // sections become labels in order.
    EXPECT_NE(check({example}).out.find("label \"2\" (F2)"), std::string::npos);
}

TEST(ManualTest, EveryLineFitsInSeventyNineBytesAndSectionsStartTheirLines) {
    const std::string text = readAll(MANUAL);
    ASSERT_FALSE(text.empty()) << MANUAL;
    // Conversion turns the manual into the bytes that are stored, so the lengths below are those
    // of the stored lines, not of the UTF-8 source.
    const ConvertedText converted = convertText(text, Encoding::utf8);
    // The loop below needs converted lines. The streamed message, with its access to error, is
    // evaluated only when the assertion fails.
    ASSERT_TRUE(converted.ok()) << converted.error->message;
    // Keeps the length check from passing on next to nothing, were the manual cut short.
    EXPECT_GT(converted.lines.size(), 200u);
    // Markup counts towards the 79 bytes, so a line with one colour code has room for 76 others.
    // That is tighter than the check's own limit, which counts only visible cells.
    for (size_t i = 0; i < converted.lines.size(); ++i)
        EXPECT_LE(converted.lines[i].size(), 79u) << "line " << i + 1;

    const CheckReport report = checkDocument(text, Encoding::utf8);
    std::vector<int> keys;
    for (const LabelMark& mark : report.labels) {
        keys.push_back(mark.key);
        // A mark further in would make its key shift the view sideways: one at column 10 moves it
        // by 9, as the MarkInsideLine row shows.
        EXPECT_EQ(mark.column, 1) << "label on line " << mark.line;
    }
    // Keys in the order of the marks in the text. 10 stands for label "0" on F10; F7 to F9 are
    // unused, so a new section in the manual has to be added to this list.
    EXPECT_EQ(keys, (std::vector<int>{1, 2, 3, 4, 5, 6, 10}));
}

}  // namespace
}  // namespace selfdoc
