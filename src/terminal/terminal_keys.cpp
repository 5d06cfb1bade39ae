/*
 * Finds a terminal's compiled terminfo entry and reduces it to the few facts kept in a
 * TerminalDescription. The caller first gathers the folders with terminfoDirectories, whose order
 * decides which entry wins, then passes them to loadTerminalDescription. That reads each candidate
 * file into one static buffer and hands it to parseTerminfo until one parses. The strings kept are
 * copied out, so nothing in the description points into the buffer; but since the buffer is
 * shared, loads must not run at the same time. Where no entry parses, the terminal's name alone
 * settles whether characters may be shifted.
 */
#include "terminal/terminal_keys.h"

#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "console/scan_codes.h"
#include "document/little_endian.h"
#include "text/byte_sink.h"

namespace selfdoc {
namespace {

// The magic numbers are octal: 0432 is 0x011A, stored low byte first as 1A 01, and 01036 is
// 0x021E, stored as 1E 02.
constexpr int LEGACY_MAGIC = 0432;     // 16-bit numbers
constexpr int EXTENDED_MAGIC = 01036;  // 32-bit numbers
constexpr int BACK_COLOUR_ERASE = 28;  // index among the booleans
constexpr int KEYPAD_LOCAL = 88;       // index among the strings
constexpr int KEYPAD_XMIT = 89;
constexpr int DELETE_CHARACTERS = 105;  // dch
constexpr int INSERT_CHARACTERS = 108;  // ich
// The forms of dch and ich the renderer writes.
constexpr char DELETE_FORM[] = "\x1b[%p1%dP";
constexpr char INSERT_FORM[] = "\x1b[%p1%d@";

// Terminal families that delete and insert characters as CSI n P and
// CSI n @: the name itself or the name followed by '-' or '.' and more.
constexpr const char* SHIFTING_FAMILIES[] = {"xterm", "screen", "tmux",    "linux",     "rxvt",
                                             "vte",   "gnome",  "konsole", "alacritty", "kitty",
                                             "foot",  "st",     "putty",   "wezterm",   "vt102",
                                             "vt220", "vt320",  "vt420",   "vt520"};

// A bare prefix is not enough: "xterm-256color" matches at the '-', while "stterm" does not,
// because a 't' follows "st".
bool inShiftingFamily(const char* name) {
    for (const char* family : SHIFTING_FAMILIES) {
        const size_t length = strlen(family);
        if (strncmp(name, family, length) != 0) continue;
        const char next = name[length];
        if (next == 0 || next == '-' || next == '.') return true;
    }
    return false;
}

// The string capabilities of keys the viewer and the field editor use.
struct KeyCapability {
    int index;
    Key key;
};
// Each index is a position in the entry's string table, so it must not be renumbered. Order
// matters only if the description's key room runs out: the later rows are then left out.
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

// Reads a signed 16-bit number. One past the end of the file gives -1, and a stored 0xFFFF becomes
// 65535 - 65536 = -1 too, so callers turn away both with a single test for negative values.
int word(const char* file, size_t size, size_t offset) {
    if (offset + 2 > size) return -1;
    const int value = readLittleEndian16(reinterpret_cast<const uint8_t*>(file + offset));
    return value >= 0x8000 ? value - 0x10000 : value;
}

// A file's whole content, when it fits `room`; false for no such file or
// one larger than the room.
bool readWhole(const char* path, char* room, size_t roomSize, size_t& size) {
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    size = 0;
    bool ok = true;
    for (;;) {
        // With the room full, a read of zero bytes would return 0 and look like the end of the
        // file, so a single byte is asked for elsewhere.
        if (size == roomSize) {  // full: a byte more means too large
            char extra;
            ok = read(fd, &extra, 1) == 0;
            break;
        }
        const ssize_t n = read(fd, room + size, roomSize - size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        // End of file and a failed read both leave here; `ok` tells them apart.
        if (n <= 0) break;
        size += static_cast<size_t>(n);
    }
    close(fd);
    return ok;
}

// Room for the entry being read.
char entryRoom[MAX_TERMINFO_ENTRY];

}  // namespace

bool parseTerminfo(const char* file, size_t size, TerminalDescription& description) {
    const int magic = word(file, size, 0);
    if (magic != LEGACY_MAGIC && magic != EXTENDED_MAGIC) return false;
    const int numberSize = magic == LEGACY_MAGIC ? 2 : 4;
    const int nameSize = word(file, size, 2);
    const int booleanCount = word(file, size, 4);
    const int numberCount = word(file, size, 6);
    const int stringCount = word(file, size, 8);
    const int tableSize = word(file, size, 10);
    // Also catches a file shorter than the 12-byte header, as word() gives -1 for the fields it
    // lacks.
    if (nameSize < 0 || booleanCount < 0 || numberCount < 0 || stringCount < 0 || tableSize < 0)
        return false;
    // The sections follow one another, so each start is derived from the one before. With a legacy
    // entry of 25 name bytes, 38 booleans, 15 numbers and 413 strings, the booleans start at 37,
    // the numbers at 75 rounded up to 76, the offsets at 106 and the table at 932.
    const size_t booleans = 12 + static_cast<size_t>(nameSize);
    size_t numbers = booleans + static_cast<size_t>(booleanCount);
    if (numbers % 2 != 0) ++numbers;  // numbers start on an even byte
    const size_t offsets =
        numbers + static_cast<size_t>(numberCount) * static_cast<size_t>(numberSize);
    const size_t table = offsets + static_cast<size_t>(stringCount) * 2;
    // The table is the last section used, so this one test keeps all the earlier ones inside the
    // file as well. Bytes after the table are allowed and ignored.
    if (table + static_cast<size_t>(tableSize) > size) return false;

    // The string capability `index` and its length, or nothing when absent
    // or cancelled.
    const auto string = [&](int index, size_t& length) -> const char* {
        if (index >= stringCount) return nullptr;
        const int offset = word(file, size, offsets + static_cast<size_t>(index) * 2);
        if (offset < 0 || offset >= tableSize) return nullptr;
        const char* text = file + table + static_cast<size_t>(offset);
        // The search for the NUL stops at the table's end, so an unterminated string cannot run
        // past it.
        const size_t room = static_cast<size_t>(tableSize - offset);
        length = 0;
        while (length < room && text[length] != 0) ++length;
        return text;
    };
    // Copies a capability into `out` when it fits there.
    const auto copy = [&](int index, char* out, size_t room) {
        size_t length = 0;
        const char* text = string(index, length);
        // One byte is kept for the NUL: a room of 33 takes at most 32 bytes. A string that is too
        // long leaves `out` untouched.
        if (text == nullptr || length >= room) return false;
        memcpy(out, text, length);
        out[length] = 0;
        return true;
    };

    // Reset only once the layout has been checked, so a false answer leaves the caller's
    // description as it was.
    description = TerminalDescription{};
    description.found = true;
    description.backColourErase =
        BACK_COLOUR_ERASE < booleanCount && file[booleans + BACK_COLOUR_ERASE] == 1;
    const auto has = [&](int index, const char* form) {
        size_t length = 0;
        const char* text = string(index, length);
        return text != nullptr && length == strlen(form) && memcmp(text, form, length) == 0;
    };
    // Both strings must match exactly, as the one flag promises both operations. An entry that
    // spells either one differently leaves it off.
    description.shiftCharacters =
        has(DELETE_CHARACTERS, DELETE_FORM) && has(INSERT_CHARACTERS, INSERT_FORM);
    copy(KEYPAD_XMIT, description.keypadTransmit, sizeof description.keypadTransmit);
    copy(KEYPAD_LOCAL, description.keypadLocal, sizeof description.keypadLocal);
    for (const KeyCapability& capability : KEY_CAPABILITIES) {
        if (description.keyCount == MAX_TERMINAL_KEYS) break;
        // The slot is claimed only when keyCount grows at the end of the loop. A string turned
        // down before that may stay in it, but the next one overwrites it, and slots from keyCount
        // on do not count.
        KeySequence& sequence = description.keys[description.keyCount];
        if (!copy(capability.index, sequence.bytes, sizeof sequence.bytes)) continue;
        // A single byte such as 0x08 for the left arrow is also what an ordinary key may send, so
        // only sequences that begin with ESC and go on are taken.
        if (strlen(sequence.bytes) < 2 || sequence.bytes[0] != '\x1b') continue;
        sequence.key = capability.key;
        ++description.keyCount;
    }
    return true;
}

// Takes a path whole or not at all, counting its NUL. "/etc/terminfo" as the first path fills
// bytes 0 to 13, so the next starts at 14. After one is dropped, a shorter one may still fit.
void PathList::add(const char* text, size_t length, const char* suffix) {
    const size_t suffixLength = strlen(suffix);
    if (count_ == MAX_PATHS || used_ + length + suffixLength + 1 > ROOM) return;
    starts_[count_++] = used_;
    memcpy(room_ + used_, text, length);
    memcpy(room_ + used_ + length, suffix, suffixLength);
    used_ += length + suffixLength;
    room_[used_++] = 0;
}

void PathList::add(const char* text) { add(text, strlen(text)); }

void terminfoDirectories(PathList& directories) {
    // A variable that is set but empty counts as unset.
    if (const char* terminfo = getenv("TERMINFO"); terminfo && *terminfo) directories.add(terminfo);
    if (const char* home = getenv("HOME"); home && *home)
        directories.add(home, strlen(home), "/.terminfo");
    if (const char* dirs = getenv("TERMINFO_DIRS"); dirs && *dirs) {
        const char* part = dirs;
        for (;;) {
            const char* colon = strchr(part, ':');
            const size_t length = colon ? static_cast<size_t>(colon - part) : strlen(part);
            // An empty part stands for the system's folder: "/a::/b" gives /a, /usr/share/terminfo
            // and /b, and a colon at the very end adds that folder too.
            if (length == 0)
                directories.add("/usr/share/terminfo");
            else
                directories.add(part, length);
            if (colon == nullptr) break;
            part = colon + 1;
        }
    }
    static const char* const SYSTEM[] = {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"};
    for (const char* system : SYSTEM) directories.add(system);
}

bool loadTerminalDescription(const char* name, const PathList& directories,
                             TerminalDescription& description) {
    description = TerminalDescription{};
    // The name becomes the last part of a path, so a '/' in it could lead out of the folder. Such
    // a name, like an empty one, does not get the family test either.
    if (name[0] == 0 || strchr(name, '/') != nullptr) return false;
    static constexpr char HEX[] = "0123456789abcdef";
    const unsigned char first = static_cast<unsigned char>(name[0]);
    const char letter[2] = {name[0], 0};
    // For "xterm" the first byte is 0x78, so each folder is tried as x/xterm and then as 78/xterm.
    const char hex[3] = {HEX[first >> 4], HEX[first & 15], 0};  // the layout of macOS
    const char* const subfolders[2] = {letter, hex};
    for (size_t i = 0; i < directories.size(); ++i) {
        for (const char* sub : subfolders) {
            const char* const parts[] = {directories[i], "/", sub, "/", name};
            FixedBytes<4096> joined;
            for (const char* part : parts) joined.append(part);
            joined.append('\0');
            if (joined.overflowed()) continue;
            const char* path = joined.data();
            size_t size = 0;
            if (!readWhole(path, entryRoom, sizeof entryRoom, size)) continue;
            // A file that reads but does not parse does not end the search; a later folder may
            // hold a usable entry.
            if (parseTerminfo(entryRoom, size, description)) return true;
        }
    }
    // Only the shift flag can be set here: `found` stays false, and no key or keypad strings are
    // guessed from the name.
    description = TerminalDescription{};
    description.shiftCharacters = inShiftingFamily(name);
    return false;
}

}  // namespace selfdoc
