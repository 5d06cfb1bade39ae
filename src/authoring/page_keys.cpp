/*
 * Builds one JSON text by appending to a single string from start to end. Fixed tables pair key
 * names with scan codes, and the commands are looked up by handler in the viewer's own
 * commandKeys, so a changed binding there changes the page too. The helpers look at the last
 * character written to decide on a comma, so a section's bracket must be written before its
 * entries. Names go out unescaped, so the tables must hold no quote or backslash in a name.
 */
#include "authoring/page_keys.h"

#include <stdint.h>

#include <string_view>

#include "console/scan_codes.h"
#include "viewer/commands.h"
#include "viewer/viewer.h"

namespace selfdoc {
namespace {

struct CodeScan {
    std::string_view code;
    uint8_t scan;
};

// KeyboardEvent.code of the main keyboard's keys that type no letter or
// digit; letters (KeyA...) and digits (Digit0...) follow from their characters.
constexpr CodeScan NAMED_CODES[] = {
    {"Escape", SCAN_ESC},
    {"Backspace", SCAN_BACKSPACE},
    {"Tab", SCAN_TAB},
    {"Enter", SCAN_ENTER},
    {"Space", SCAN_SPACE},
    {"Minus", scanCodeForCharacter('-')},
    {"Equal", scanCodeForCharacter('=')},
    {"BracketLeft", scanCodeForCharacter('[')},
    {"BracketRight", scanCodeForCharacter(']')},
    {"Semicolon", scanCodeForCharacter(';')},
    {"Quote", scanCodeForCharacter('\'')},
    {"Backquote", scanCodeForCharacter('`')},
    {"Backslash", scanCodeForCharacter('\\')},
    {"Comma", scanCodeForCharacter(',')},
    {"Period", scanCodeForCharacter('.')},
    {"Slash", scanCodeForCharacter('/')},
    {"IntlBackslash", SCAN_102ND},
    {"NumpadMultiply", SCAN_KEYPAD_STAR},
    {"NumpadSubtract", SCAN_KEYPAD_MINUS},
    {"NumpadAdd", SCAN_KEYPAD_PLUS},
};

// The cursor and editing keys, by KeyboardEvent.key (and by their code).
constexpr CodeScan MOVES[] = {
    {"Home", SCAN_HOME},      {"ArrowUp", SCAN_UP},       {"PageUp", SCAN_PGUP},
    {"ArrowLeft", SCAN_LEFT}, {"ArrowRight", SCAN_RIGHT}, {"End", SCAN_END},
    {"ArrowDown", SCAN_DOWN}, {"PageDown", SCAN_PGDN},    {"Insert", SCAN_INS},
    {"Delete", SCAN_DEL},
};

// The keypad's keys that are not digits, Num Lock on.
constexpr CodeScan KEYPAD_OTHERS[] = {
    {"NumpadDecimal", SCAN_DEL},
    {"NumpadEnter", SCAN_ENTER},
    {"NumpadDivide", scanCodeForCharacter('/')},
};

// The viewer's commands as the key bar names them, in its order.
struct NamedCommand {
    std::string_view name;
    // Compared with the handlers in commandKeys to find the key, so the name is free text for the
    // key bar and the handler makes the link.
    CommandHandler handler;
};
// The order here is the order of the output; an entry whose handler no key starts is left out
// there.
constexpr NamedCommand COMMAND_NAMES[] = {
    {"Up", cmdLineUp},         {"Down", cmdLineDown},       {"PgUp", cmdPageUp},
    {"PgDn", cmdPageDown},     {"Home", cmdHome},           {"End", cmdEnd},
    {"Left", cmdLeft},         {"Right", cmdRight},         {"Find", cmdFind},
    {"Continue", cmdContinue}, {"Go to line", cmdGotoLine}, {"Write", cmdWriteOut},
    {"Esc", cmdQuit},
};

// Taking an unsigned value makes a uint8_t come out as digits; added to the string directly it
// would be one raw character.
void appendNumber(std::string& out, unsigned value) { out += std::to_string(value); }

// An entry straight after '{' gets no comma, any later one does: KeyA with scan 30 gives "KeyA":30
// first in a section and ,"KeyA":30 after another. The string must not be empty, as its last
// character is read.
void appendEntry(std::string& out, std::string_view name, unsigned scan) {
    if (out.back() != '{') out += ',';
    out += '"';
    out += name;
    out += "\":";
    appendNumber(out, scan);
}

void appendKey(std::string& out, uint8_t scan, uint8_t character) {
    out += '[';
    appendNumber(out, scan);
    out += ',';
    appendNumber(out, character);
    out += ']';
}

// The character the key of `scan` types: a command letter in lower case,
// Esc's ESC, none for a cursor key.
uint8_t characterOfScan(uint8_t scan) {
    // Esc types no letter, so the search below would miss it and answer 0.
    if (scan == SCAN_ESC) return 0x1B;
    for (char c = 'a'; c <= 'z'; ++c)
        if (scanCodeForCharacter(c) == scan) return static_cast<uint8_t>(c);
    return 0;
}

// The command table's scan code of `handler`; 0 when no key starts it.
uint8_t scanOfCommand(CommandHandler handler) {
    // The first entry wins when several keys start one command. The index is a uint8_t, so a
    // COMMAND_KEY_COUNT above 255 would keep this loop from ending.
    for (uint8_t index = 0; index < COMMAND_KEY_COUNT; ++index)
        if (commandKeys[index].handler == handler) return commandKeys[index].scanCode;
    return 0;
}

}  // namespace

std::string pageKeyTables() {
    std::string out = "{\"codes\":{";
    // These codes are spelt with capitals, so the scan code is asked for 'A' here but for 'a' in
    // characterOfScan; both cases must give the same key.
    for (char c = 'A'; c <= 'Z'; ++c)
        appendEntry(out, std::string("Key") + c, scanCodeForCharacter(c));
    for (char c = '0'; c <= '9'; ++c)
        appendEntry(out, std::string("Digit") + c, scanCodeForCharacter(c));
    for (const CodeScan& named : NAMED_CODES) appendEntry(out, named.code, named.scan);
    // The cursor keys have the same name as code and as key, so one table serves this section and
    // "moves" below.
    for (const CodeScan& move : MOVES) appendEntry(out, move.code, move.scan);
    out += "},\"keypad\":{";
    for (char c = '0'; c <= '9'; ++c)
        appendEntry(out, std::string("Numpad") + c, KEYPAD_DIGIT_SCAN[c - '0']);
    for (const CodeScan& other : KEYPAD_OTHERS) appendEntry(out, other.code, other.scan);
    out += "},\"moves\":{";
    for (const CodeScan& move : MOVES) appendEntry(out, move.code, move.scan);
    out += "},\"characters\":[";
    // Writes 95 numbers without their characters, so the reader finds one at its code less 0x20:
    // 'A' (0x41) is at index 33. The loop ends with c at 0x7F, the highest value a signed char
    // holds, so the bound cannot be raised as it stands.
    for (char c = 0x20; c <= 0x7E; ++c) {
        if (c != 0x20) out += ',';
        appendNumber(out, scanCodeForCharacter(c));
    }
    out += "],\"f1\":";
    appendNumber(out, SCAN_F1);
    out += ",\"shiftF1\":";
    appendNumber(out, SCAN_SHIFT_F1);
    out += ",\"commands\":[";
    for (const NamedCommand& command : COMMAND_NAMES) {
        const uint8_t scan = scanOfCommand(command.handler);
        // Skipped before anything is written, so a command without a key leaves no stray comma.
        if (scan == 0) continue;
        // Every finished command ends with ']', so only the first one written finds '[' here, even
        // when commands before it were skipped.
        if (out.back() != '[') out += ',';
        out += "[\"";
        out += command.name;
        out += "\",";
        appendKey(out, scan, characterOfScan(scan));
        out += ']';
    }
    out += "],\"field\":{\"Enter\":";
    appendKey(out, SCAN_ENTER, 0x0D);
    out += ",\"Backspace\":";
    appendKey(out, SCAN_BACKSPACE, 0x08);
    // Closes "field" and then the whole object.
    out += "}}";
    return out;
}

}  // namespace selfdoc
