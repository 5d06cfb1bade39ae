#include "console/terminal_keys.h"

#include <stdint.h>
#include <stdlib.h>

#include <fstream>
#include <iterator>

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
    int index;
    Key key;
};
constexpr KeyCapability KEY_CAPABILITIES[] = {
    {87, {0x48, 0}},  {61, {0x50, 0}},  {79, {0x4B, 0}},  {83, {0x4D, 0}},   // kcuu1 kcud1 kcub1 kcuf1
    {76, {0x47, 0}},  {164, {0x4F, 0}}, {82, {0x49, 0}},  {81, {0x51, 0}},   // khome kend kpp knp
    {77, {0x52, 0}},  {59, {0x53, 0}},  {148, {0x0F, 0}}, {141, {0x4C, 0}},  // kich1 kdch1 kcbt kb2
    {165, {0x1C, 0x0D}},                                                    // kent
    {66, {0x3B, 0}},  {68, {0x3C, 0}},  {69, {0x3D, 0}},  {70, {0x3E, 0}},   // kf1 to kf4
    {71, {0x3F, 0}},  {72, {0x40, 0}},  {73, {0x41, 0}},  {74, {0x42, 0}},   // kf5 to kf8
    {75, {0x43, 0}},  {67, {0x44, 0}},  {216, {0x85, 0}}, {217, {0x86, 0}},  // kf9 kf10 kf11 kf12
};

int word(std::string_view file, size_t offset) {
    if (offset + 2 > file.size()) return -1;
    const int value = readLittleEndian16(reinterpret_cast<const uint8_t*>(file.data() + offset));
    return value >= 0x8000 ? value - 0x10000 : value;
}

}  // namespace

bool parseTerminfo(std::string_view file, TerminalDescription& description) {
    const int magic = word(file, 0);
    if (magic != LEGACY_MAGIC && magic != EXTENDED_MAGIC) return false;
    const int numberSize = magic == LEGACY_MAGIC ? 2 : 4;
    const int nameSize = word(file, 2);
    const int booleanCount = word(file, 4);
    const int numberCount = word(file, 6);
    const int stringCount = word(file, 8);
    const int tableSize = word(file, 10);
    if (nameSize < 0 || booleanCount < 0 || numberCount < 0 || stringCount < 0 || tableSize < 0)
        return false;
    const size_t booleans = 12 + static_cast<size_t>(nameSize);
    size_t numbers = booleans + static_cast<size_t>(booleanCount);
    if (numbers % 2 != 0) ++numbers;  // numbers start on an even byte
    const size_t offsets = numbers + static_cast<size_t>(numberCount) * static_cast<size_t>(numberSize);
    const size_t table = offsets + static_cast<size_t>(stringCount) * 2;
    if (table + static_cast<size_t>(tableSize) > file.size()) return false;

    // The string capability `index`, or nothing when absent or cancelled.
    const auto string = [&](int index) -> std::string {
        if (index >= stringCount) return {};
        const int offset = word(file, offsets + static_cast<size_t>(index) * 2);
        if (offset < 0 || offset >= tableSize) return {};
        const std::string_view rest = file.substr(table + static_cast<size_t>(offset),
                                                  static_cast<size_t>(tableSize - offset));
        const size_t end = rest.find('\0');
        return std::string(end == std::string_view::npos ? rest : rest.substr(0, end));
    };

    description = TerminalDescription{};
    description.found = true;
    description.backColourErase =
        BACK_COLOUR_ERASE < booleanCount && file[booleans + BACK_COLOUR_ERASE] == 1;
    description.keypadTransmit = string(KEYPAD_XMIT);
    description.keypadLocal = string(KEYPAD_LOCAL);
    for (const KeyCapability& capability : KEY_CAPABILITIES) {
        std::string bytes = string(capability.index);
        if (bytes.size() >= 2 && bytes[0] == '\x1b')
            description.keys.push_back(KeySequence{std::move(bytes), capability.key});
    }
    return true;
}

std::vector<std::string> terminfoDirectories() {
    std::vector<std::string> directories;
    if (const char* terminfo = getenv("TERMINFO"); terminfo && *terminfo) directories.emplace_back(terminfo);
    if (const char* home = getenv("HOME"); home && *home) directories.push_back(std::string(home) + "/.terminfo");
    if (const char* dirs = getenv("TERMINFO_DIRS"); dirs && *dirs) {
        std::string_view rest = dirs;
        while (!rest.empty()) {
            const size_t colon = rest.find(':');
            const std::string_view part = rest.substr(0, colon);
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
    if (name.empty() || name.find('/') != std::string_view::npos) return description;
    static constexpr char HEX[] = "0123456789abcdef";
    const unsigned char first = static_cast<unsigned char>(name[0]);
    const std::string letter(1, name[0]);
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
