/*
 * Turns key names, single characters and whole key scripts into pairs of scan code and character
 * code. The script parser cuts the script at white space, sends one-character tokens to the
 * character lookup and longer ones to the name lookup, and types quoted texts through the
 * character lookup. Both lookups answer an empty optional for what they do not know, which the
 * parser turns into an error message.
 */
#include "console/key_names.h"

#include <cctype>

namespace selfdoc {
namespace {

struct NamedKey {
    const char* name;
    Key key;
};

// Names are stored in lower case because the lookup lowers its input first. "kp." and "del" share
// a scan code; only the character code, '.' or 0, tells them apart.
constexpr NamedKey NAMED_KEYS[] = {
    {"up", {SCAN_UP, 0}},
    {"down", {SCAN_DOWN, 0}},
    {"left", {SCAN_LEFT, 0}},
    {"right", {SCAN_RIGHT, 0}},
    {"home", {SCAN_HOME, 0}},
    {"end", {SCAN_END, 0}},
    {"pgup", {SCAN_PGUP, 0}},
    {"pgdn", {SCAN_PGDN, 0}},
    {"ins", {SCAN_INS, 0}},
    {"del", {SCAN_DEL, 0}},
    {"esc", {SCAN_ESC, 0x1B}},
    {"enter", {SCAN_ENTER, 0x0D}},
    {"backspace", {SCAN_BACKSPACE, 0x08}},
    {"tab", {SCAN_TAB, 0x09}},
    {"space", {SCAN_SPACE, 0x20}},
    {"f11", {SCAN_F11, 0}},
    {"f12", {SCAN_F12, 0}},
    {"kp.", {SCAN_DEL, '.'}},
    {"kp-", {SCAN_KEYPAD_MINUS, '-'}},
    {"kp+", {SCAN_KEYPAD_PLUS, '+'}},
};

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// "f7" -> 7; 0 when `text` is not `prefix` followed by a number in 1..limit.
int numbered(const std::string& text, const std::string& prefix, int limit) {
    if (text.size() <= prefix.size() || text.compare(0, prefix.size(), prefix) != 0) return 0;
    int value = 0;
    for (size_t i = prefix.size(); i < text.size(); ++i) {
        // The limit is checked before the next digit is added, so a long run of digits cannot
        // overflow: with limit 10, "f1000" reaches 100 and is refused at the last 0.
        if (!std::isdigit(static_cast<unsigned char>(text[i])) || value > limit) return 0;
        value = value * 10 + (text[i] - '0');
    }
    // Refuses "f0" and also leading zeros, as in "f07".
    if (text[prefix.size()] == '0') return 0;
    return value <= limit ? value : 0;
}

// "ctrl+q" -> 'q'; 0 when `text` is not `prefix` followed by one letter.
char letterAfter(const std::string& text, const std::string& prefix) {
    if (text.size() != prefix.size() + 1 || text.compare(0, prefix.size(), prefix) != 0) return 0;
    const char c = text.back();
    return (c >= 'a' && c <= 'z') ? c : 0;
}

}  // namespace

std::optional<Key> keyForCharacter(char character) {
    const uint8_t scan = scanCodeForCharacter(character);
    // CHARACTER_SCAN holds no 0, so a 0 here can only mean a character outside 0x20 to 0x7E.
    if (scan == 0) return std::nullopt;
    return Key{scan, static_cast<uint8_t>(character)};
}

std::optional<Key> keyForName(std::string_view name) {
    const std::string text = lower(name);
    for (const NamedKey& named : NAMED_KEYS)
        if (text == named.name) return named.key;
    if (const int f = numbered(text, "f", 10)) return Key{static_cast<uint8_t>(SCAN_F1 + f - 1), 0};
    if (const int f = numbered(text, "shift+f", 10))
        return Key{static_cast<uint8_t>(SCAN_SHIFT_F1 + f - 1), 0};
    // Ctrl with a letter gives the control codes 1 to 26: Ctrl+Q is 17, under the scan code of Q.
    if (const char c = letterAfter(text, "ctrl+"))
        return Key{scanCodeForCharacter(c), static_cast<uint8_t>(c - 'a' + 1)};
    if (const char c = letterAfter(text, "alt+")) return Key{scanCodeForCharacter(c), 0};
    if (text.size() == 3 && text[0] == 'k' && text[1] == 'p' && text[2] >= '0' && text[2] <= '9')
        return Key{KEYPAD_DIGIT_SCAN[text[2] - '0'], static_cast<uint8_t>(text[2])};
    return std::nullopt;
}

bool parseKeyScript(std::string_view script, std::vector<Key>& keys, std::string& error) {
    size_t i = 0;
    const auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (i < script.size()) {
        if (isSpace(script[i])) {
            ++i;
            continue;
        }
        const size_t start = i;
        // A quote that is the last character of the script does not open a text: it falls through
        // to the token code and types itself.
        if (script[i] == '"' && i + 1 < script.size()) {
            // A quoted text: typed character by character.
            std::vector<Key> typed;
            for (++i; i < script.size() && script[i] != '"'; ++i) {
                char c = script[i];
                if (c == '\\' && i + 1 < script.size()) {
                    // \" and \\ stand for themselves; any other escape is a mistake.
                    if (script[i + 1] != '"' && script[i + 1] != '\\') {
                        error = "unknown escape '\\" + std::string(1, script[i + 1]) +
                                "' in the text " + std::string(script.substr(start)) +
                                " (use \\\" or \\\\)";
                        return false;
                    }
                    c = script[++i];
                }
                const std::optional<Key> key = keyForCharacter(c);
                if (!key) {
                    error = "the text " + std::string(script.substr(start)) +
                            " holds a character no key types";
                    return false;
                }
                typed.push_back(*key);
            }
            if (i >= script.size()) {
                error = "the text " + std::string(script.substr(start)) + " has no closing quote";
                return false;
            }
            ++i;
            // Anything glued to the closing quote, as in "ab"c, is refused; the scan runs on to
            // the next white space so that the message shows the whole token.
            if (i < script.size() && !isSpace(script[i])) {
                while (i < script.size() && !isSpace(script[i])) ++i;
                error = "unknown key '" + std::string(script.substr(start, i - start)) + "'";
                return false;
            }
            // The keys of a text are added only once it is closed and properly separated; keys
            // from earlier tokens stay in `keys` even when a later one fails.
            keys.insert(keys.end(), typed.begin(), typed.end());
            continue;
        }
        while (i < script.size() && !isSpace(script[i])) ++i;
        const std::string_view token = script.substr(start, i - start);
        std::optional<Key> key = token.size() == 1 ? keyForCharacter(token[0]) : keyForName(token);
        if (!key) {
            error = "unknown key '" + std::string(token) + "'";
            return false;
        }
        keys.push_back(*key);
    }
    return true;
}

}  // namespace selfdoc
