// Reading compiled terminfo entries.
#include "terminal/terminal_keys.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "support/temp_folder.h"

namespace selfdoc {
namespace {

// Builds a compiled entry in ncurses' format: `numberSize` 2 (legacy) or 4.
std::string compiledEntry(int numberSize, const std::string& names,
                          const std::vector<bool>& booleans,
                          const std::vector<std::pair<int, std::string>>& strings) {
    int stringCount = 0;
    // The offset table is indexed by capability number, so it must reach the highest one used:
    // index 87 alone needs 88 entries.
    for (const auto& [index, text] : strings) stringCount = std::max(stringCount, index + 1);
    std::string table;
    // An offset of -1 marks a capability the entry does not have.
    std::vector<int> offsets(static_cast<size_t>(stringCount), -1);
    for (const auto& [index, text] : strings) {
        // Taken before the text is appended, so it points at the string's first byte; the NUL
        // after the text ends it.
        offsets[static_cast<size_t>(index)] = static_cast<int>(table.size());
        table += text;
        table += '\0';
    }
    std::string file;
    // Appends the low 16 bits, low byte first, whatever the machine's byte order. An offset of -1
    // becomes FF FF.
    const auto word = [&file](int value) {
        file += static_cast<char>(value & 0xFF);
        file += static_cast<char>((value >> 8) & 0xFF);
    };
    // The magic number tells the reader how wide the numbers are: 0432 for 16 bits, 01036 for 32.
    word(numberSize == 2 ? 0432 : 01036);
    // The size of the names counts their closing NUL.
    word(static_cast<int>(names.size() + 1));
    word(static_cast<int>(booleans.size()));
    word(1);  // one number
    word(stringCount);
    word(static_cast<int>(table.size()));
    file += names;
    file += '\0';
    for (const bool b : booleans) file += static_cast<char>(b ? 1 : 0);
    // The numbers must start at an even offset. With 30 booleans, "test" ends at 12 + 5 + 30 = 47
    // and gets a padding byte; "cut" ends at 46 and gets none.
    if (file.size() % 2) file += '\0';
    file += std::string(static_cast<size_t>(numberSize), '\x50');  // cols#80
    for (const int offset : offsets) word(offset);
    return file + table;
}

bool parse(const std::string& file, TerminalDescription& description) {
    return parseTerminfo(file.data(), file.size(), description);
}

TerminalDescription load(const char* name, const std::vector<std::string>& directories) {
    PathList list;
    for (const std::string& directory : directories) list.add(directory.c_str());
    TerminalDescription description;
    const bool found = loadTerminalDescription(name, list, description);
    // The return value and the found field must agree, so callers of this helper may look at the
    // field alone.
    EXPECT_EQ(found, description.found) << name;
    return description;
}

std::vector<bool> withBce(bool bce) {
    // Long enough to hold index 28, the flag the reader returns as backColourErase.
    std::vector<bool> booleans(30, false);
    booleans[28] = bce;
    return booleans;
}

TEST(Terminfo, ReadsKeysKeypadStringsAndBce) {
    // Both number widths must read the same. The wider number moves the string offsets and the
    // table two bytes further on, so a reader that assumes one width would miss them.
    for (const int numberSize : {2, 4}) {
        SCOPED_TRACE(numberSize);
        const std::string file = compiledEntry(numberSize, "test|a test terminal", withBce(true),
                                               {{87, "\x1bOA"},
                                                {66, "\x1b[[A"},
                                                {67, "\x1b[21~"},
                                                {89, "\x1b[?1h\x1b="},
                                                {88, "\x1b[?1l\x1b>"},
                                                {55, "\x7f"},
                                                {76, "\x1b[7~"}});
        TerminalDescription description;
        ASSERT_TRUE(parse(file, description));
        EXPECT_TRUE(description.backColourErase);
        EXPECT_STREQ(description.keypadTransmit, "\x1b[?1h\x1b=");
        EXPECT_STREQ(description.keypadLocal, "\x1b[?1l\x1b>");
        // The comparison below is ordered. The keys come neither in the order given above nor by
        // index, but as 87, 76, 66, 67, so a change in the order the reader looks them up shows
        // here.
        std::vector<std::pair<std::string, int>> keys;
        for (size_t i = 0; i < description.keyCount; ++i)
            keys.emplace_back(description.keys[i].bytes, description.keys[i].key.scanCode);
        // kbs is one byte, which the decoder knows anyway: not a sequence.
        const std::vector<std::pair<std::string, int>> expected = {
            {"\x1bOA", 0x48}, {"\x1b[7~", 0x47}, {"\x1b[[A", 0x3B}, {"\x1b[21~", 0x44}};
        EXPECT_EQ(keys, expected);
    }
}

TEST(Terminfo, ShiftsCharactersOnlyWithBothStringsInTheFormsTheRendererWrites) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, std::string>> strings;
        bool shifts;
    };
    const Case cases[] = {
        {"dch and ich", {{105, "\x1b[%p1%dP"}, {108, "\x1b[%p1%d@"}}, true},
        {"dch only", {{105, "\x1b[%p1%dP"}}, false},
        {"ich only", {{108, "\x1b[%p1%d@"}}, false},
        {"dch of another form", {{105, "\x1b[%p1%dQ"}, {108, "\x1b[%p1%d@"}}, false},
        {"ich with padding", {{105, "\x1b[%p1%dP"}, {108, "\x1b[%p1%d@$<5>"}}, false},
        {"neither", {{87, "\x1bOA"}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TerminalDescription description;
        // The entry itself must be accepted in every case; strings of an unsuitable form only
        // leave shiftCharacters false.
        ASSERT_TRUE(parse(compiledEntry(4, "test", withBce(false), c.strings), description));
        EXPECT_EQ(description.shiftCharacters, c.shifts);
    }
}

TEST(Terminfo, NamesOfShiftingFamiliesShiftWithoutAnEntry) {
    // With no entry to read, the name alone has to decide.
    const std::vector<std::string> nowhere = {"/nonexistent-terminfo"};
    for (const char* name : {"xterm", "xterm-256color", "screen.xterm-256color", "tmux-256color",
                             "linux", "st-256color"})
        EXPECT_TRUE(load(name, nowhere).shiftCharacters) << name;
    // "xtermish" and "stterm" begin with a family's name but run on in letters, so comparing the
    // beginning alone would wrongly take them.
    for (const char* name : {"vt100", "dumb", "xtermish", "stterm", ""})
        EXPECT_FALSE(load(name, nowhere).shiftCharacters) << name;
}

TEST(Terminfo, RefusesWhatIsNoEntry) {
    TerminalDescription description;
    EXPECT_FALSE(parse("", description));
    EXPECT_FALSE(parse("not a terminfo file", description));
    const std::string whole = compiledEntry(2, "cut", withBce(false), {{87, "\x1bOA"}});
    // Cuts into the string table: of the four bytes the header announces, only the escape is left.
    EXPECT_FALSE(parse(whole.substr(0, whole.size() - 3), description));
}

TEST(Terminfo, LeavesOutStringsLongerThanItsRoom) {
    // Both long strings go past their limit whatever its value: the key by three bytes, the keypad
    // string by five.
    const std::string longKey = "\x1b[" + std::string(MAX_KEY_SEQUENCE, '1') + "~";
    const std::string longKeypad = "\x1b[?1h" + std::string(MAX_KEYPAD_STRING, '=');
    const std::string file =
        compiledEntry(4, "long", withBce(false),
                      {{87, longKey}, {61, "\x1bOB"}, {89, longKeypad}, {88, "\x1b>"}});
    TerminalDescription description;
    // A string that is too long is left out whole, not cut short, and the rest of the entry still
    // counts.
    ASSERT_TRUE(parse(file, description));
    EXPECT_STREQ(description.keypadTransmit, "");
    EXPECT_STREQ(description.keypadLocal, "\x1b>");
    ASSERT_EQ(description.keyCount, 1u);
    EXPECT_STREQ(description.keys[0].bytes, "\x1bOB");
}

TEST(Terminfo, FindsAnEntryByItsFirstLetterOrItsHexCode) {
    const testing::TempFolder folder("terminfo");
    const std::filesystem::path& root = folder.path();
    std::filesystem::create_directories(root / "z");
    std::filesystem::create_directories(root / "79");  // 'y', as macOS lays it out
    // The temporary stream closes at the end of the statement, so the entry is fully on disk
    // before it is loaded.
    std::ofstream(root / "z" / "zterm", std::ios::binary)
        << compiledEntry(2, "zterm", withBce(true), {});
    std::ofstream(root / "79" / "yterm", std::ios::binary)
        << compiledEntry(2, "yterm", withBce(false), {});
    // The first directory does not exist; the search must go on to the next.
    const std::vector<std::string> directories = {(root / "missing").string(), root.string()};
    EXPECT_TRUE(load("zterm", directories).backColourErase);
    EXPECT_TRUE(load("yterm", directories).found);
    // Belonging to a known family by name does not count as having found an entry.
    EXPECT_FALSE(load("xterm-nothing", directories).found);
    EXPECT_FALSE(load("../z/zterm", directories).found);
    EXPECT_FALSE(load("", directories).found);
}

TEST(Terminfo, LooksWhereNcursesLooks) {
    setenv("TERMINFO", "/my/terminfo", 1);
    setenv("HOME", "/home/someone", 1);
    // The empty element between the two colons stands for the system's default directory, so
    // /usr/share/terminfo comes between /a and /b. It comes again at the end: duplicates are kept.
    setenv("TERMINFO_DIRS", "/a::/b", 1);
    const std::vector<std::string> expected = {"/my/terminfo",
                                               "/home/someone/.terminfo",
                                               "/a",
                                               "/usr/share/terminfo",
                                               "/b",
                                               "/etc/terminfo",
                                               "/lib/terminfo",
                                               "/usr/share/terminfo"};
    PathList directories;
    terminfoDirectories(directories);
    std::vector<std::string> got;
    for (size_t i = 0; i < directories.size(); ++i) got.emplace_back(directories[i]);
    EXPECT_EQ(got, expected);
}

TEST(Terminfo, PathListLeavesOutWhatDoesNotFit) {
    PathList list;
    const std::string big(PathList::ROOM / 2, 'a');
    list.add(big.c_str());
    list.add(big.c_str());  // with its NUL one byte too many
    // Takes one byte of "/b" and appends the suffix, giving "//suffix". It still fits, so a path
    // that was refused does not close the list to shorter ones.
    list.add("/b", 1, "/suffix");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(std::string(list[0]), big);
    EXPECT_STREQ(list[1], "//suffix");
    PathList many;
    // Short paths, so that the limit on their number is reached before the room for their bytes
    // runs out; the three extra ones are dropped.
    for (size_t i = 0; i < PathList::MAX_PATHS + 3; ++i) many.add("/x");
    EXPECT_EQ(many.size(), PathList::MAX_PATHS);
}

}  // namespace
}  // namespace selfdoc
