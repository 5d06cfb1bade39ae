/*
 * Finds a terminal's compiled terminfo entry on disk and picks out the few capabilities the
 * console needs. loadTerminalDescription walks the directories it is given, reads each candidate
 * file whole and hands it to parseTerminfo, which checks the header and section sizes before it
 * looks anything up. The first entry that parses wins; an absent or malformed one only moves the
 * search on. No state is kept between calls.
 */
#include "console/terminal_keys.h"

#include <stdint.h>
#include <stdlib.h>

#include <fstream>
#include <iterator>

#include "console/scan_codes.h"
#include "document/little_endian.h"

namespace selfdoc {
namespace {

constexpr int LEGACY_MAGIC = 0432;     // 16-bit numbers
constexpr int EXTENDED_MAGIC = 01036;  // 32-bit numbers
constexpr int BACK_COLOUR_ERASE = 28;  // index among the booleans
constexpr int KEYPAD_LOCAL = 88;       // index among the strings
constexpr int KEYPAD_XMIT = 89;

// The string capabilities of keys the viewer and the field editor use.
struct KeyCapability {
    // Position in the entry's table of string offsets, not in the string bytes.
    int index;
    Key key;
};
// The indexes follow terminfo's fixed order of string capabilities, so they are part of the file
// format and can't be renumbered.
constexpr KeyCapability KEY_CAPABILITIES[] = {
    {87, {SCAN_UP, 0}},         // kcuu1
    {61, {SCAN_DOWN, 0}},       // kcud1
    {79, {SCAN_LEFT, 0}},       // kcub1
    {83, {SCAN_RIGHT, 0}},      // kcuf1
    {76, {SCAN_HOME, 0}},       // khome
    {164, {SCAN_END, 0}},       // kend
    {82, {SCAN_PGUP, 0}},       // kpp
    {81, {SCAN_PGDN, 0}},       // knp
    {77, {SCAN_INS, 0}},        // kich1
    {59, {SCAN_DEL, 0}},        // kdch1
    {148, {SCAN_TAB, 0}},       // kcbt
    {141, {SCAN_KEYPAD_5, 0}},  // kb2
    {165, {SCAN_ENTER, 0x0D}},  // kent
    {66, {SCAN_F1, 0}},         // kf1
    {68, {SCAN_F2, 0}},         // kf2
    {69, {SCAN_F3, 0}},         // kf3
    {70, {SCAN_F4, 0}},         // kf4
    {71, {SCAN_F5, 0}},         // kf5
    {72, {SCAN_F6, 0}},         // kf6
    {73, {SCAN_F7, 0}},         // kf7
    {74, {SCAN_F8, 0}},         // kf8
    {75, {SCAN_F9, 0}},         // kf9
    {67, {SCAN_F10, 0}},        // kf10
    {216, {SCAN_F11, 0}},       // kf11
    {217, {SCAN_F12, 0}},       // kf12
};

// Reads a signed 16-bit number. An offset past the end gives -1, the same as a stored 0xFFFF, so
// callers need a single test for negative values.
int word(std::string_view file, size_t offset) {
    if (offset + 2 > file.size()) return -1;
    const int value = readLittleEndian16(reinterpret_cast<const uint8_t*>(file.data() + offset));
    return value >= 0x8000 ? value - 0x10000 : value;
}

}  // namespace

bool parseTerminfo(std::string_view file, TerminalDescription& description) {
    const int magic = word(file, 0);
    if (magic != LEGACY_MAGIC && magic != EXTENDED_MAGIC) return false;
    // The numbers themselves are not used; their width only serves to step over them to the string
    // offsets.
    const int numberSize = magic == LEGACY_MAGIC ? 2 : 4;
    const int nameSize = word(file, 2);
    const int booleanCount = word(file, 4);
    const int numberCount = word(file, 6);
    const int stringCount = word(file, 8);
    const int tableSize = word(file, 10);
    // Must come before the casts to size_t below, which would turn a negative size into a huge
    // one.
    if (nameSize < 0 || booleanCount < 0 || numberCount < 0 || stringCount < 0 || tableSize < 0)
        return false;
    const size_t booleans = 12 + static_cast<size_t>(nameSize);
    size_t numbers = booleans + static_cast<size_t>(booleanCount);
    // With 20 bytes of names and 37 booleans the numbers would start at 69, so they start at 70.
    if (numbers % 2 != 0) ++numbers;  // numbers start on an even byte
    const size_t offsets = numbers + static_cast<size_t>(numberCount) * static_cast<size_t>(numberSize);
    const size_t table = offsets + static_cast<size_t>(stringCount) * 2;
    // The string table comes last, so this one check bounds the earlier sections too, and the
    // lookups below rely on it.
    if (table + static_cast<size_t>(tableSize) > file.size()) return false;

    // The string capability `index`, or nothing when absent or cancelled.
    const auto string = [&](int index) -> std::string {
        if (index >= stringCount) return {};
        const int offset = word(file, offsets + static_cast<size_t>(index) * 2);
        // Absent (-1) and cancelled (-2) capabilities are both negative.
        if (offset < 0 || offset >= tableSize) return {};
        const std::string_view rest = file.substr(table + static_cast<size_t>(offset),
                                                  static_cast<size_t>(tableSize - offset));
        // A string without its NUL ends with the table.
        const size_t end = rest.find('\0');
        return std::string(end == std::string_view::npos ? rest : rest.substr(0, end));
    };

    // Cleared only once the checks have passed: a rejected file leaves the caller's description as
    // it was.
    description = TerminalDescription{};
    description.found = true;
    description.backColourErase =
        BACK_COLOUR_ERASE < booleanCount && file[booleans + BACK_COLOUR_ERASE] == 1;
    description.keypadTransmit = string(KEYPAD_XMIT);
    description.keypadLocal = string(KEYPAD_LOCAL);
    for (const KeyCapability& capability : KEY_CAPABILITIES) {
        std::string bytes = string(capability.index);
        // Keeps only sequences that begin with ESC and go on; a key described as a single byte,
        // such as a plain carriage return, is not added.
        if (bytes.size() >= 2 && bytes[0] == '\x1b')
            description.keys.push_back(KeySequence{std::move(bytes), capability.key});
    }
    return true;
}

std::vector<std::string> terminfoDirectories() {
    std::vector<std::string> directories;
    // A variable that is set but empty counts as unset, here and below.
    if (const char* terminfo = getenv("TERMINFO"); terminfo && *terminfo) directories.emplace_back(terminfo);
    if (const char* home = getenv("HOME"); home && *home) directories.push_back(std::string(home) + "/.terminfo");
    if (const char* dirs = getenv("TERMINFO_DIRS"); dirs && *dirs) {
        std::string_view rest = dirs;
        while (!rest.empty()) {
            const size_t colon = rest.find(':');
            const std::string_view part = rest.substr(0, colon);
            // An empty part stands for the system directory: "a::b" gives a, /usr/share/terminfo,
            // b.
            directories.emplace_back(part.empty() ? "/usr/share/terminfo" : part);
            if (colon == std::string_view::npos) break;
            rest.remove_prefix(colon + 1);
        }
    }
    for (const char* system : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"})
        directories.emplace_back(system);
    return directories;
}

TerminalDescription loadTerminalDescription(std::string_view name,
                                            const std::vector<std::string>& directories) {
    TerminalDescription description;
    // The name becomes the last part of a path, so a slash would lead out of the directory
    // searched.
    if (name.empty() || name.find('/') != std::string_view::npos) return description;
    static constexpr char HEX[] = "0123456789abcdef";
    const unsigned char first = static_cast<unsigned char>(name[0]);
    const std::string letter(1, name[0]);
    // For "xterm" the letter is "x" and the hex form "78", so each directory is tried as x/xterm,
    // then 78/xterm.
    const std::string hex{HEX[first >> 4], HEX[first & 15]};  // the layout of macOS
    for (const std::string& directory : directories) {
        for (const std::string& sub : {letter, hex}) {
            std::ifstream in(directory + "/" + sub + "/" + std::string(name), std::ios::binary);
            if (!in) continue;
            const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (parseTerminfo(file, description)) return description;
        }
    }
    return TerminalDescription{};
}

}  // namespace selfdoc
