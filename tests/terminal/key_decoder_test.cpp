// The key decoder as a table: bytes (and timeouts) in, PC keys out.
#include "terminal/key_decoder.h"

#include <gtest/gtest.h>

#include "console/key_names.h"

namespace selfdoc {
namespace {

constexpr const char* TIMEOUT = "<timeout>";

// One row of a table. The strings are fed one by one, so a split between two of them stands for a
// split between two reads.
struct Case {
    const char* name;
    std::vector<std::string> input;  // byte strings, or TIMEOUT
    std::vector<Key> expected;
};

// Keys by their `selfdoc replay` names.
std::vector<Key> named(const std::string& script) {
    std::vector<Key> keys;
    std::string error;
    EXPECT_TRUE(parseKeyScript(script, keys, error)) << error;
    return keys;
}

// Takes every key waiting in the queue.
std::vector<Key> taken(KeyQueue& queue) {
    std::vector<Key> keys;
    Key key;
    while (queue.take(key)) keys.push_back(key);
    return keys;
}

// Bytes still held when the input ends give no key, because no timeout is added here; a case that
// needs one lists TIMEOUT.
std::vector<Key> decode(KeyDecoder& decoder, const std::vector<std::string>& input) {
    KeyQueue keys;
    for (const std::string& part : input) {
        if (part == TIMEOUT)
            decoder.timeout(keys);
        else
            decoder.feed(part.data(), part.size(), keys);
    }
    return taken(keys);
}

// Writes each key as scan code and character in hex, so Up, {0x48, 0}, becomes "48/00 " and a
// failed comparison prints both lists readably.
std::string show(const std::vector<Key>& keys) {
    std::string out;
    char buffer[16];
    for (const Key& key : keys) {
        snprintf(buffer, sizeof buffer, "%02X/%02X ", key.scanCode, key.character);
        out += buffer;
    }
    return out;
}

void check(const std::vector<Case>& cases, const std::vector<KeySequence>& terminalKeys = {}) {
    for (const Case& c : cases) {
        // A new decoder for each case keeps bytes held by one from reaching the next.
        KeyDecoder decoder(terminalKeys.data(), terminalKeys.size());
        EXPECT_EQ(show(decode(decoder, c.input)), show(c.expected)) << c.name;
    }
}

// A lone Esc and the start of a sequence are the same byte, so what follows or a timeout must tell
// them apart. A control byte settles it at once: \x1b\x01 gives Esc and Ctrl+A without a timeout.
TEST(KeyDecoder, TellsALoneEscFromASequenceByTheTimeout) {
    check({
        {"lone Esc after the timeout", {"\x1b", TIMEOUT}, named("Esc")},
        {"Esc waits for the timeout", {"\x1b"}, {}},
        {"two Escs", {"\x1b\x1b", TIMEOUT}, named("Esc Esc")},
        {"Esc, timeout, then a letter", {"\x1b", TIMEOUT, "x"}, named("Esc x")},
        {"Esc then a control byte", {"\x1b\x01"}, named("Esc Ctrl+A")},
        {"a sequence split over reads", {"\x1b[", "6", "~"}, named("PgDn")},
        {"timeout with nothing held", {TIMEOUT}, {}},
    });
}

// Esc [ and Esc O also begin longer sequences, so they become Alt keys at the timeout. The digit
// strings are cut after \x1b because a hex escape takes in the hex digits after it: "\x1b1" would
// be the one value 0x1B1.
TEST(KeyDecoder, TakesEscAndACharacterAsAlt) {
    check({
        {"Alt+letter", {"\x1bx"}, named("Alt+X")},
        {"Alt+capital", {"\x1bQ"}, named("Alt+Q")},
        {"Alt+digit",
         {"\x1b"
          "1\x1b"
          "0"},
         {{0x78, 0}, {0x81, 0}}},
        {"Alt+[ by the timeout", {"\x1b[", TIMEOUT}, {{0x1A, 0}}},
        {"Alt+O by the timeout", {"\x1bO", TIMEOUT}, named("Alt+O")},
        {"Alt+Backspace", {"\x1b\x7f"}, {{0x0E, 0}}},
    });
}

// Different strings for one key must give the same PC key, such as Home from CSI H, SS3 H, CSI 1~
// and CSI 7~. The keypad's final bytes lie 0x40 above their characters: p (0x70) is 0 (0x30) and M
// (0x4D) is Enter (0x0D).
TEST(KeyDecoder, DecodesEachTerminalsForms) {
    check({
        {"xterm cursor keys", {"\x1b[A\x1b[B\x1b[C\x1b[D"}, named("Up Down Right Left")},
        {"xterm keypad-transmit cursor keys",
         {"\x1bOA\x1bOB\x1bOC\x1bOD"},
         named("Up Down Right Left")},
        {"xterm Home End", {"\x1b[H\x1b[F\x1bOH\x1bOF"}, named("Home End Home End")},
        {"tmux, screen, Linux Home End", {"\x1b[1~\x1b[4~"}, named("Home End")},
        {"rxvt Home End", {"\x1b[7~\x1b[8~"}, named("Home End")},
        {"PgUp PgDn Ins Del", {"\x1b[5~\x1b[6~\x1b[2~\x1b[3~"}, named("PgUp PgDn Ins Del")},
        {"xterm F1-F4", {"\x1bOP\x1bOQ\x1bOR\x1bOS"}, named("F1 F2 F3 F4")},
        {"Linux console F1-F5", {"\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E"}, named("F1 F2 F3 F4 F5")},
        {"rxvt F1-F4", {"\x1b[11~\x1b[12~\x1b[13~\x1b[14~"}, named("F1 F2 F3 F4")},
        {"F5-F12",
         {"\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~\x1b[23~\x1b[24~"},
         named("F5 F6 F7 F8 F9 F10 F11 F12")},
        {"keypad 5, and the keypad's Enter",
         {"\x1b[G\x1b[E\x1bOM"},
         {{0x4C, 0}, {0x4C, 0}, {0x1C, 0x0D}}},
        {"keypad digits in application mode", {"\x1bOp\x1bOy\x1bOn"}, named("KP0 KP9 KP.")},
    });
}

// xterm gives the modifier as a second parameter, 2 for Shift, 3 for Alt and 5 for Ctrl, while
// rxvt changes the final byte, $ for Shift and ^ for Ctrl. Shift is lost on the arrows and Del,
// which are expected as their plain keys.
TEST(KeyDecoder, DecodesShiftedAndModifiedKeys) {
    check({
        {"xterm Shift+F1-F4",
         {"\x1b[1;2P\x1b[1;2Q\x1b[1;2R\x1b[1;2S"},
         named("Shift+F1 Shift+F2 Shift+F3 Shift+F4")},
        {"VTE Shift+F1", {"\x1bO1;2P"}, named("Shift+F1")},
        {"old xterm Shift+F1", {"\x1bO2P"}, named("Shift+F1")},
        {"xterm Shift+F5-F10",
         {"\x1b[15;2~\x1b[17;2~\x1b[21;2~"},
         named("Shift+F5 Shift+F6 Shift+F10")},
        {"rxvt and Linux Shift+F3-F10",
         {"\x1b[25~\x1b[26~\x1b[28~\x1b[29~\x1b[31~\x1b[34~"},
         named("Shift+F3 Shift+F4 Shift+F5 Shift+F6 Shift+F7 Shift+F10")},
        {"Shift+arrows are the arrows", {"\x1b[1;2A\x1b[b"}, named("Up Down")},
        {"Ctrl+Left, Ctrl+Right", {"\x1b[1;5D\x1b[1;5C"}, {{0x73, 0}, {0x74, 0}}},
        {"Alt+Up", {"\x1b[1;3A"}, {{0x98, 0}}},
        {"rxvt Ctrl+PgUp", {"\x1b[5^"}, {{0x84, 0}}},
        {"rxvt Shift+Del", {"\x1b[3$"}, named("Del")},
        {"Shift+Tab", {"\x1b[Z"}, {{0x0F, 0}}},
        {"Ctrl+F1, Alt+F10", {"\x1b[1;5P\x1b[21;3~"}, {{0x5E, 0}, {0x71, 0}}},
    });
}

// In the first case 7 is 1 + 2 + 4, Alt and Ctrl, and Ctrl+Up's 0x8D is expected, not Alt+Up's
// 0x98. Meta counts as Alt: 10 is 1 + 1 + 8, and F5 gives the Alt code 0x6C.
TEST(KeyDecoder, RanksCtrlOverAltAndAltOverShift) {
    // xterm's modifier parameter is 1 + a sum of 1 Shift, 2 Alt, 4 Ctrl and
    // 8 Meta; with several held, the PC key of the highest ranked one comes.
    check({
        {"Ctrl+Alt+Up", {"\x1b[1;7A"}, {{0x8D, 0}}},
        {"Ctrl+Alt+Shift+Left", {"\x1b[1;8D"}, {{0x73, 0}}},
        {"Ctrl+Meta+PgUp", {"\x1b[5;13~"}, {{0x84, 0}}},
        {"Ctrl+Alt+F1", {"\x1b[1;7P"}, {{0x5E, 0}}},
        {"rxvt Ctrl+Shift+Home", {"\x1b[7@"}, {{0x77, 0}}},
        {"Alt+Shift+Down", {"\x1b[1;4B"}, {{0xA0, 0}}},
        {"Meta+Shift+F5", {"\x1b[15;10~"}, {{0x6C, 0}}},
        {"Alt+Shift+F12", {"\x1b[24;4~"}, {{0x8C, 0}}},
    });
}

// The other tables take many expected keys from named(), so they rest on this test. A keypad digit
// shares its scan code with a cursor key and differs in the character: Ins is {0x52, 0}, KP0
// {0x52, '0'}.
TEST(KeyNames, GiveTheCodesOfAPcKeyboard) {
    // The codes are written out here on their own, so that a slip in the
    // program's one table of them shows.
    const std::vector<std::pair<std::string, std::vector<Key>>> cases = {
        {"Esc Enter Backspace Tab Space",
         {{0x01, 0x1B}, {0x1C, 0x0D}, {0x0E, 0x08}, {0x0F, 0x09}, {0x39, 0x20}}},
        {"Up Down Left Right", {{0x48, 0}, {0x50, 0}, {0x4B, 0}, {0x4D, 0}}},
        {"Home End PgUp PgDn Ins Del",
         {{0x47, 0}, {0x4F, 0}, {0x49, 0}, {0x51, 0}, {0x52, 0}, {0x53, 0}}},
        {"F1 F2 F3 F4 F5", {{0x3B, 0}, {0x3C, 0}, {0x3D, 0}, {0x3E, 0}, {0x3F, 0}}},
        {"F6 F7 F8 F9 F10", {{0x40, 0}, {0x41, 0}, {0x42, 0}, {0x43, 0}, {0x44, 0}}},
        {"F11 F12 Shift+F1 Shift+F10", {{0x85, 0}, {0x86, 0}, {0x54, 0}, {0x5D, 0}}},
        {"KP0 KP1 KP2 KP3 KP4", {{0x52, '0'}, {0x4F, '1'}, {0x50, '2'}, {0x51, '3'}, {0x4B, '4'}}},
        {"KP5 KP6 KP7 KP8 KP9", {{0x4C, '5'}, {0x4D, '6'}, {0x47, '7'}, {0x48, '8'}, {0x49, '9'}}},
        {"KP. KP- KP+", {{0x53, '.'}, {0x4A, '-'}, {0x4E, '+'}}},
        {"T f C n", {{0x14, 'T'}, {0x21, 'f'}, {0x2E, 'C'}, {0x31, 'n'}}},
        {"Ctrl+T Alt+N 1 0 /", {{0x14, 0x14}, {0x31, 0}, {0x02, '1'}, {0x0B, '0'}, {0x35, '/'}}},
    };
    for (const auto& [script, expected] : cases)
        EXPECT_EQ(show(named(script)), show(expected)) << script;
}

// A character outside ASCII comes with scan code 0 and its code page 437 byte: C3 A9 is U+00E9,
// there 0x82. In the broken case x is no continuation byte, so C3 is dropped and x still typed.
TEST(KeyDecoder, TypesBytesAsThePcKeysThatMakeThem) {
    check({
        {"letters and signs with US scan codes", {"aZ~5 "}, named("a Z ~ 5 Space")},
        {"Enter", {"\r"}, named("Enter")},
        {"Tab", {"\t"}, named("Tab")},
        {"Backspace as 0x7F and 0x08", {"\x7f\x08"}, named("Backspace Backspace")},
        {"Ctrl+letters", {"\x01\x14\x1a"}, named("Ctrl+A Ctrl+T Ctrl+Z")},
        {"Ctrl+J is not Enter", {"\n"}, named("Ctrl+J")},
        {"UTF-8 of a code page 437 letter", {"\xc3\xa9"}, {{0, 0x82}}},
        {"UTF-8 split over reads", {"\xe2\x96", "\x91"}, {{0, 0xB0}}},
        {"broken UTF-8 is dropped, the next byte kept", {"\xc3x"}, named("x")},
        {"a character code page 437 lacks", {"\xe2\x82\xac!"}, named("!")},
    });
}

// The keys after the unknown sequences show that the decoder found the end of each and typed none
// of its bytes. A control byte or a new Esc inside a sequence ends it and is itself decoded.
TEST(KeyDecoder, DropsAnUnknownSequenceWhole) {
    check({
        {"unknown number", {"\x1b[99~x"}, named("x")},
        {"valid right after unknown", {"\x1b[99~\x1b[A"}, named("Up")},
        {"device attributes answer", {"\x1b[?1;2c"}, {}},
        {"bracketed paste mark", {"\x1b[200~"}, {}},
        {"unknown SS3", {"\x1bOz"}, {}},
        {"unknown Linux function", {"\x1b[[Z"}, {}},
        {"too many parameters", {"\x1b[1;2;3~y"}, named("y")},
        {"an overlong sequence and the key after it",
         {"\x1b[" + std::string(60, '1') + "~\x1b[B"},
         named("Down")},
        {"cut off by a control byte", {"\x1b[1\x01"}, named("Ctrl+A")},
        {"cut off by a new sequence", {"\x1b[1\x1b[B"}, named("Down")},
        {"incomplete at the timeout", {"\x1b[1;", TIMEOUT, "q"}, named("q")},
    });
}

// Button 64 is a step up and 65 a step down, plus 4, 8 and 16 for Shift, Meta and Ctrl: 89 is 65 +
// 8 + 16. The older report after CSI M has three raw bytes, the first being 32 plus the button, so
// ` (96) is 64. Its position bytes can be 0x80 or more and must not be taken as UTF-8.
TEST(KeyDecoder, TakesAWheelStepAsThreeArrowKeys) {
    check({
        {"SGR wheel up", {"\x1b[<64;10;5M"}, named("Up Up Up")},
        {"SGR wheel down", {"\x1b[<65;1;1M"}, named("Down Down Down")},
        {"with Shift, Meta or Ctrl held",
         {"\x1b[<68;1;1M\x1b[<89;1;1M"},
         named("Up Up Up Down Down Down")},
        {"far columns and rows", {"\x1b[<65;2000;1000M"}, named("Down Down Down")},
        {"split over reads", {"\x1b[<6", "4;1", ";1M"}, named("Up Up Up")},
        {"two steps in one read", {"\x1b[<64;1;1M\x1b[<64;1;2M"}, named("Up Up Up Up Up Up")},
        {"mode 1000 alone: wheel up, down",
         {"\x1b[M`+%\x1b[Ma+%"},
         named("Up Up Up Down Down Down")},
        {"mode 1000 alone, far cells as high bytes", {"\x1b[Ma\xff\xc3"}, named("Down Down Down")},
        {"mode 1000 alone, split over reads", {"\x1b[M", "`", "!!"}, named("Up Up Up")},
    });
}

// Near misses of a wheel step must give no arrows: 64 ending in m, 64 with two fields, and 00064,
// equal in value but with too many digits. In the older form space (32) is button 0 and # (35) is
// button 3, a release.
TEST(KeyDecoder, SwallowsEveryOtherMouseReportWhole) {
    check({
        {"left press and release", {"\x1b[<0;10;5M\x1b[<0;10;5mx"}, named("x")},
        {"middle and right buttons", {"\x1b[<1;3;3M\x1b[<2;3;3M"}, {}},
        {"motion with a button held", {"\x1b[<32;4;4M\x1b[<35;5;5M"}, {}},
        {"the wheel's release form", {"\x1b[<64;1;1m"}, {}},
        {"sideways wheel", {"\x1b[<66;1;1M\x1b[<67;1;1M"}, {}},
        {"buttons 8 to 11", {"\x1b[<128;1;1M\x1b[<129;1;1M"}, {}},
        {"two fields only", {"\x1b[<64;1Mq"}, named("q")},
        {"a button of five digits", {"\x1b[<00064;1;1M"}, {}},
        {"overlong, then a key", {"\x1b[<64;" + std::string(40, '9') + ";1M\x1b[B"}, named("Down")},
        {"mode 1000 alone: press, release", {"\x1b[M !!\x1b[M#!!y"}, named("y")},
        {"mode 1000 alone, cut off by a sequence", {"\x1b[M`\x1b[A"}, named("Up")},
        {"mode 1000 alone, cut off by the timeout", {"\x1b[M`!", TIMEOUT, "q"}, named("q")},
    });
}

// Without the terminal's entry, a and b would be the first two bytes of a mouse report and give no
// keys.
TEST(KeyDecoder, LetsTheTerminalsOwnCsiMStandForItsKey) {
    // A terminal whose entry says a key sends CSI M: no mouse report follows.
    check({{"terminfo CSI M", {"\x1b[Mab"}, named("F1 a b")}},
          {KeySequence{"\x1b[M", Key{0x3B, 0}}});
}

// The second string shows that the terminal's entries add to the built-in ones: CSI 26~ still
// gives Shift+F4.
TEST(KeyDecoder, PrefersTheTerminalsOwnStrings) {
    // A terminal whose entry says its F1 sends CSI 25~ (built in: Shift+F3).
    check({{"terminfo string", {"\x1b[25~\x1b[26~"}, named("F1 Shift+F4")}},
          {KeySequence{"\x1b[25~", Key{0x3B, 0}}});
}

// The third argument turns UTF-8 off: C3 A9, which gives 0x82 by default, gives nothing here.
TEST(KeyDecoder, DropsHighBytesWithoutUtf8) {
    KeyDecoder decoder(nullptr, 0, false);
    EXPECT_EQ(show(decode(decoder, {"\xc3\xa9"
                                    "a"})),
              show(named("a")));
}

// pending() tells of bytes held back, not of keys waiting: it is false after A although Up is
// still in the queue.
TEST(KeyDecoder, SaysWhenATimeoutWouldDecide) {
    KeyDecoder decoder;
    KeyQueue keys;
    EXPECT_FALSE(decoder.pending());
    decoder.feed("\x1b[", 2, keys);
    EXPECT_TRUE(decoder.pending());
    decoder.feed("A", 1, keys);
    EXPECT_FALSE(decoder.pending());
    EXPECT_EQ(show(taken(keys)), show(named("Up")));
}

TEST(KeyDecoder, KeepsTheFirstOfTooManyTerminalStrings) {
    // Room for MAX_TERMINAL_KEYS: the ones beyond are left out.
    std::vector<KeySequence> sequences(MAX_TERMINAL_KEYS + 1);
    // CSI 100;9~ and its successors mean nothing by themselves, so F1 can come from the table
    // alone and the entry beyond its room gives no key.
    for (size_t i = 0; i < sequences.size(); ++i) {
        snprintf(sequences[i].bytes, sizeof sequences[i].bytes, "\x1b[%zu;9~", i + 100);
        sequences[i].key = Key{0x3B, 0};
    }
    KeyDecoder decoder(sequences.data(), sequences.size());
    EXPECT_EQ(show(decode(decoder, {sequences[MAX_TERMINAL_KEYS - 1].bytes})), show(named("F1")));
    EXPECT_EQ(show(decode(decoder, {sequences[MAX_TERMINAL_KEYS].bytes})), "");
}

TEST(KeyQueue, GivesKeysInOrderAndDropsThoseBeyondItsRoom) {
    // Splits a number over both bytes of a key, so that more than 256 keys can be told apart: 9999
    // is 0x270F, scan code 0x0F and character 0x27.
    const auto numbered = [](size_t n) {
        return Key{static_cast<uint8_t>(n & 0xFF), static_cast<uint8_t>(n >> 8)};
    };
    const auto number = [](const Key& key) {
        return static_cast<size_t>(key.scanCode | key.character << 8);
    };
    KeyQueue queue;
    Key key;
    EXPECT_FALSE(queue.take(key));
    // Half full, a part taken, then filled: the keys wrap round its room.
    size_t pushed = 0;
    // The number of the oldest key still queued; pushed - next is how many there are.
    size_t next = 0;
    while (pushed < KeyQueue::CAPACITY / 2) queue.push(numbered(pushed++));
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(queue.take(key));
        EXPECT_EQ(number(key), next++);
    }
    while (queue.size() < KeyQueue::CAPACITY) queue.push(numbered(pushed++));
    queue.push(numbered(9999));  // no room: dropped
    EXPECT_EQ(number(queue[0]), next);
    // The last key is the one pushed before 9999, so a full queue drops the new key and keeps the
    // old ones.
    EXPECT_EQ(number(queue[KeyQueue::CAPACITY - 1]), pushed - 1);
    while (queue.take(key)) EXPECT_EQ(number(key), next++);
    EXPECT_EQ(next, pushed);
    queue.push(numbered(7));
    queue.clear();
    EXPECT_TRUE(queue.empty());
    EXPECT_FALSE(queue.take(key));
}

}  // namespace
}  // namespace selfdoc
