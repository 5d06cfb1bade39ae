// The DOS executable under dosreplay against the host core on the
// in-memory console: the same screen, attributes and cursor each time the
// viewer waits for a key, the same final screen and the same files, for
// fixture documents with scripts that use every command and editing key,
// and for seeded random scripts.
#include <gtest/gtest.h>

#include <random>

#include "authoring/mz_writer.h"
#include "dos_support.h"
#include "support/session.h"
#include "support/temp_folder.h"
#include "text/cp437_bytes.h"
#include "text/utf8_decode.h"

namespace selfdoc {
namespace {
namespace fs = std::filesystem;
using dostest::Trace;
using testing::numberedLines;
using testing::TempFolder;

struct Fixture {
    std::string name;
    std::string text;
    Encoding encoding = Encoding::utf8;
};

// Lines from 0 to 1,100 bytes whose every tenth byte names its column, so
// that each sideways shift shows different text.
std::string longLines() {
    std::string out;
    for (int line = 0; line < 30; ++line) {
        const int length = line * 38;
        std::string text;
        for (int column = 0; column < length; ++column)
            text.push_back(column % 10 == 0 ? static_cast<char>('0' + (column / 10) % 10)
                                            : static_cast<char>('a' + (line + column) % 26));
        out += text + (line % 7 == 3 ? "~2E" : "") + "\n";
    }
    return out;
}

std::string fixtureFile(const std::string& name) {
    const std::vector<uint8_t> bytes =
        dostest::readBytes(std::string(SELFDOC_FIXTURES) + "/" + name);
    return {bytes.begin(), bytes.end()};
}

const std::vector<Fixture>& fixtures() {
    static const std::vector<Fixture> all = {
        {"short", "A short document\nof three\nlines\n"},
        {"empty", ""},
        {"exactly23", numberedLines(23)},
        {"long", fixtureFile("long.txt")},
        {"longLines", longLines()},
        {"nuls", std::string("A\0B\0\0C\n\0\0\0\nend ~1F\0x\n", 20) + numberedLines(30),
         Encoding::cp437},
        {"markup",
         "~1F\n"
         "Press ~8FF1~07 for a PRESS RELEASE.\n"
         "two tildes ~~1F, three ~~~1F here\n"
         "lone ~5x digit, ~5~4E then, ends ~5\n"
         "~x and ~- drawn, tilde at end ~\n"
         "lower ~1f case and ~aB mixed\n"
         "label ~#1 one, ~#2two and ~#~ odd ~#\n"
         "~#1second one\n"
         "box \xE2\x95\x90\xE2\x96\x91\xE2\x96\x88 and \xCE\xA9 symbols\n"
         "~#0ten\n" +
             numberedLines(40) + "~#3three at the end\n"},
        {"noOpening", "plain start ~4E then colour\n~#1one\n" + numberedLines(25) + "~#1again\n"},
    };
    return all;
}

// Scripts that use every command key, ignored keys, and the field editor's
// keys in all three prompts.
const std::vector<std::string>& scripts() {
    static const std::vector<std::string> all = {
        "Down Down Up PgDn PgDn PgUp End Home Right Right Left Left Down Up",
        "End Down Down PgDn Up Up Up PgUp PgUp PgUp PgUp Home Up KP2 KP8 KP3 KP9 KP1 KP7",
        "F1 F2 F3 F4 F5 F6 F7 F8 F9 F10 F1 F1 F1 F2 Down F1",
        "F \"line\" Enter C C C C F Esc C F Enter C F \"~#\" Enter C",
        "N \"12\" Enter N \"9999\" Enter N \"0\" Enter N Esc N \"4x\" Enter N Enter Down N \"24\" "
        "Enter",
        "F \"abcdefgh\" Home Del Del Right Ins \"XY\" End Backspace Backspace Left Left Left Ins "
        "\"q\" "
        "Home Right Right Del Enter C F End \"zz\" Enter F Left Right Backspace Del Ins Ins Esc",
        "T \"out1.txt\" Enter T Enter T Home \"b\" Enter T End Backspace \"2\" Enter T Esc T Enter "
        "t \"lower.txt\" Enter",
        "a b 1 Enter Tab F11 F12 Shift+F1 Space Ctrl+T Enter Alt+F Esc Down",
        "Right Right Right Right Right Right Right Right Right Right Right Right Right Right Right "
        "Right Right Right Right Right Right Right Right Right Right Right Right Right Right Right "
        "Right Right Right Right Right Right Right Right Right Right Right Right Right Right Right "
        "Right Right Right Right Right Right Right Left Down Home Right End Left Left",
        "F \"0123456789012345678901234567890123456789012345678901234567890123456789\" Enter "
        "N \"123456\" Enter T "
        "\"a234567890123456789012345678901234567890123456789012345678901234567\" "
        "Backspace Home Ins \"x\" Enter",
    };
    return all;
}

// Runs both sides and compares them key by key.
void compare(const Fixture& fixture, const fs::path& program, const std::string& script) {
    SCOPED_TRACE("document " + fixture.name + ", keys: " + script);
    TempFolder dosFolder{"dos"};
    TempFolder hostFolder{"dos"};
    const Trace dos = dostest::runDos(program, script, dosFolder.path());
    ASSERT_EQ(dos.status, 0) << dos.errors;
    const Trace host =
        dostest::runHost(fixture.text, fixture.encoding, "DOS test", script, hostFolder.path());
    ASSERT_EQ(dos.waits.size(), host.waits.size());
    for (size_t i = 0; i < host.waits.size(); ++i) {
        std::string a = host.waits[i];
        std::string b = dos.waits[i];
        dostest::maskFailureReason(a);
        dostest::maskFailureReason(b);
        ASSERT_EQ(dostest::difference(a, b), "") << "waiting for key " << i;
    }
    std::string hostFinal = host.final;
    std::string dosFinal = dos.final;
    dostest::maskFailureReason(hostFinal);
    dostest::maskFailureReason(dosFinal);
    EXPECT_EQ(dostest::difference(hostFinal, dosFinal), "") << "at the end";
    // The host writes the text in UTF-8, the DOS program in code page 437:
    // the same characters.
    std::map<std::string, std::vector<uint8_t>> hostFiles = dostest::filesIn(hostFolder.path());
    for (auto& [name, bytes] : hostFiles) {
        std::vector<uint8_t> cp437;
        const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        for (size_t i = 0; i < text.size();) {
            const Utf8Character c = decodeUtf8Character(text.data() + i, text.size() - i);
            const int byte = c.length == 0 ? -1 : cp437ByteOf(c.cp);
            cp437.push_back(c.cp < 0x80 || byte < 0 ? static_cast<uint8_t>(text[i])
                                                    : static_cast<uint8_t>(byte));
            i += c.length == 0 ? 1 : c.length;
        }
        bytes = std::move(cp437);
    }
    EXPECT_EQ(hostFiles, dostest::filesIn(dosFolder.path()));
    // Half the stack's reserve stays untouched on every run.
    EXPECT_LE(dos.stackDepth * 2, DOS_STACK_RESERVE) << "stack depth " << dos.stackDepth;
}

class DosDifferentialTest : public ::testing::TestWithParam<size_t> {};

TEST_P(DosDifferentialTest, EveryCommandAndEditingKey) {
    const Fixture& fixture = fixtures()[GetParam()];
    TempFolder exeFolder{"dos"};
    const fs::path program = exeFolder.path() / "DOC.EXE";
    dostest::writeBytes(program, dostest::buildExecutable(fixture.text, fixture.encoding));
    for (const std::string& script : scripts()) compare(fixture, program, script);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, DosDifferentialTest, ::testing::Range<size_t>(0, 8),
                         [](const ::testing::TestParamInfo<size_t>& param) {
                             return fixtures()[param.param].name;
                         });

// Keys the random scripts draw from, commands more often than the rest.
const std::vector<std::string>& keyPool() {
    static const std::vector<std::string> pool = {
        "Up",   "Down", "Left",  "Right", "PgUp",      "PgDn", "Home", "End",   "Up",  "Down",
        "PgDn", "F1",   "F2",    "F3",    "F10",       "F",    "C",    "N",     "T",   "F",
        "C",    "N",    "Enter", "Enter", "Backspace", "Del",  "Ins",  "a",     "e",   "i",
        "n",    "o",    "x",     "1",     "2",         "4",    "0",    "Space", "Tab", "F11"};
    return pool;
}

std::string randomScript(std::mt19937& random, size_t length) {
    std::string script;
    for (size_t i = 0; i < length; ++i) {
        // Esc now and then: it cancels a prompt, or ends the run.
        const bool escape = random() % 40 == 0;
        script += (escape ? std::string("Esc") : keyPool()[random() % keyPool().size()]) + " ";
    }
    return script;
}

constexpr size_t RANDOM_CHUNKS = 8;
constexpr size_t SCRIPTS_PER_CHUNK = 40;
constexpr size_t KEYS_PER_SCRIPT = 30;

class DosRandomScriptTest : public ::testing::TestWithParam<size_t> {};

TEST_P(DosRandomScriptTest, SameAsTheHostKeyByKey) {
    // Each chunk runs its own seeded scripts over the documents in turn.
    std::mt19937 random(static_cast<uint32_t>(7919 * (GetParam() + 1)));
    const size_t documents[] = {3, 6, 4, 5, 7};  // long, markup, longLines, nuls, noOpening
    TempFolder exeFolder{"dos"};
    std::vector<fs::path> programs;
    for (size_t document : documents) {
        const Fixture& fixture = fixtures()[document];
        programs.push_back(exeFolder.path() / (fixture.name + ".EXE"));
        dostest::writeBytes(programs.back(),
                            dostest::buildExecutable(fixture.text, fixture.encoding));
    }
    for (size_t i = 0; i < SCRIPTS_PER_CHUNK; ++i) {
        const size_t which = i % std::size(documents);
        compare(fixtures()[documents[which]], programs[which],
                randomScript(random, KEYS_PER_SCRIPT));
        if (HasFatalFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, DosRandomScriptTest, ::testing::Range<size_t>(0, RANDOM_CHUNKS));

}  // namespace
}  // namespace selfdoc
