// Reading compiled terminfo entries.
#include "console/terminal_keys.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "support/temp_folder.h"

namespace selfdoc {
namespace {

// Builds a compiled entry in ncurses' format: `numberSize` 2 (legacy) or 4.
std::string compiledEntry(int numberSize, const std::string& names, const std::vector<bool>& booleans,
                          const std::vector<std::pair<int, std::string>>& strings) {
    // The offset table is indexed by capability number, so it has to reach the highest one used:
    // index 89 alone needs 90 slots.
    int stringCount = 0;
    for (const auto& [index, text] : strings) stringCount = std::max(stringCount, index + 1);
    std::string table;
    // An offset of -1 marks a capability the entry lacks. It is written as the bytes FF FF.
    std::vector<int> offsets(static_cast<size_t>(stringCount), -1);
    for (const auto& [index, text] : strings) {
        offsets[static_cast<size_t>(index)] = static_cast<int>(table.size());
        table += text;
        table += '\0';
    }
    std::string file;
    // Header words and string offsets are 16 bits, low byte first, whatever the host's byte order.
    const auto word = [&file](int value) {
        file += static_cast<char>(value & 0xFF);
        file += static_cast<char>((value >> 8) & 0xFF);
    };
    // The magic number, in octal, tells a reader how wide the numbers are: 0432 for 16 bits, 01036
    // for 32. The five sizes follow in the format's fixed order.
    word(numberSize == 2 ? 0432 : 01036);
    // The size counts the NUL that closes the names.
    word(static_cast<int>(names.size() + 1));
    word(static_cast<int>(booleans.size()));
    word(1);  // one number
    word(stringCount);
    word(static_cast<int>(table.size()));
    file += names;
    file += '\0';
    for (const bool b : booleans) file += static_cast<char>(b ? 1 : 0);
    // Numbers must start at an even offset. The header is 12 bytes, so the names and booleans
    // decide whether a padding byte is needed, and no size word counts it.
    if (file.size() % 2) file += '\0';
    file += std::string(static_cast<size_t>(numberSize), '\x50');  // cols#80
    // Offsets stay 16 bits wide in both formats; only the numbers grow. They count from the start
    // of the string table, which comes last.
    for (const int offset : offsets) word(offset);
    return file + table;
}

// Boolean 28 is back_color_erase in terminfo's order. The 30 entries reach just past it, and the
// others are false.
std::vector<bool> withBce(bool bce) {
    std::vector<bool> booleans(30, false);
    booleans[28] = bce;
    return booleans;
}

TEST(Terminfo, ReadsKeysKeypadStringsAndBce) {
    for (const int numberSize : {2, 4}) {
        SCOPED_TRACE(numberSize);
        // The pairs are terminfo string numbers: 87 is cursor up, 66 and 67 are F1 and F10, 76 is
        // Home, 55 is backspace, and 89 and 88 switch the keypad on and off. The keys are expected
        // in the parser's own order, Home before F1, and not in the order given here.
        const std::string file = compiledEntry(numberSize, "test|a test terminal", withBce(true),
                                               {{87, "\x1bOA"}, {66, "\x1b[[A"}, {67, "\x1b[21~"},
                                                {89, "\x1b[?1h\x1b="}, {88, "\x1b[?1l\x1b>"},
                                                {55, "\x7f"}, {76, "\x1b[7~"}});
        TerminalDescription description;
        ASSERT_TRUE(parseTerminfo(file, description));
        EXPECT_TRUE(description.backColourErase);
        EXPECT_EQ(description.keypadTransmit, "\x1b[?1h\x1b=");
        EXPECT_EQ(description.keypadLocal, "\x1b[?1l\x1b>");
        std::vector<std::pair<std::string, int>> keys;
        for (const KeySequence& key : description.keys) keys.emplace_back(key.bytes, key.key.scanCode);
        // kbs is one byte, which the decoder knows anyway: not a sequence.
        const std::vector<std::pair<std::string, int>> expected = {
            {"\x1bOA", 0x48}, {"\x1b[7~", 0x47}, {"\x1b[[A", 0x3B}, {"\x1b[21~", 0x44}};
        EXPECT_EQ(keys, expected);
    }
}

TEST(Terminfo, RefusesWhatIsNoEntry) {
    TerminalDescription description;
    EXPECT_FALSE(parseTerminfo("", description));
    EXPECT_FALSE(parseTerminfo("not a terminfo file", description));
    const std::string whole = compiledEntry(2, "cut", withBce(false), {{87, "\x1bOA"}});
    // The only string takes 4 bytes with its NUL, so cutting 3 leaves a table shorter than the
    // header says.
    EXPECT_FALSE(parseTerminfo(whole.substr(0, whole.size() - 3), description));
}

TEST(Terminfo, FindsAnEntryByItsFirstLetterOrItsHexCode) {
    const testing::TempFolder folder("terminfo");
    const std::filesystem::path& root = folder.path();
    std::filesystem::create_directories(root / "z");
    std::filesystem::create_directories(root / "79");  // 'y', as macOS lays it out
    std::ofstream(root / "z" / "zterm", std::ios::binary) << compiledEntry(2, "zterm", withBce(true), {});
    std::ofstream(root / "79" / "yterm", std::ios::binary) << compiledEntry(2, "yterm", withBce(false), {});
    // The first directory doesn't exist, so the search has to pass over it and go on to the next.
    const std::vector<std::string> directories = {(root / "missing").string(), root.string()};
    EXPECT_TRUE(loadTerminalDescription("zterm", directories).backColourErase);
    EXPECT_TRUE(loadTerminalDescription("yterm", directories).found);
    EXPECT_FALSE(loadTerminalDescription("xterm-nothing", directories).found);
    // A name with path parts is not found, though z/zterm itself exists.
    EXPECT_FALSE(loadTerminalDescription("../z/zterm", directories).found);
}

TEST(Terminfo, LooksWhereNcursesLooks) {
    // The last argument 1 replaces a value already set, so the expected list doesn't depend on the
    // machine's own environment.
    setenv("TERMINFO", "/my/terminfo", 1);
    setenv("HOME", "/home/someone", 1);
    // The empty part between the two colons stands for the system's default directory, which is
    // why /usr/share/terminfo comes between /a and /b. It comes again at the end of the list:
    // duplicates stay.
    setenv("TERMINFO_DIRS", "/a::/b", 1);
    const std::vector<std::string> expected = {"/my/terminfo", "/home/someone/.terminfo", "/a",
                                               "/usr/share/terminfo", "/b", "/etc/terminfo",
                                               "/lib/terminfo", "/usr/share/terminfo"};
    EXPECT_EQ(terminfoDirectories(), expected);
}

}  // namespace
}  // namespace selfdoc
