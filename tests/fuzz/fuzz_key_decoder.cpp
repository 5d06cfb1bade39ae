// The terminal key decoder on arbitrary byte streams with timeouts at
// arbitrary points.
//
// Input, in FuzzedDataProvider order: the last byte holds flags (bit 0:
// bytes from 0x80 up are not UTF-8; bits 1-2: how many terminal key
// sequences follow, each ESC plus a short string and a key); then a byte
// choosing one of the known key sequences below; then the button, column,
// row and final of an SGR mouse report; the rest is the prefix stream, in
// which 0xFF 0xFF is the byte 0xFF and a lone 0xFF is a timeout.
//
// Checks, whatever the prefix left the decoder in the middle of:
// - a known sequence that starts with ESC, fed at once, comes out as its
//   keys (after at most one Esc key for an ESC the prefix left pending);
// - after a timeout nothing is pending, and any known sequence comes out
//   exactly as a fresh decoder gives it: its keys alone;
// - a mouse report is three Up keys for a wheel step up, three Down keys
//   for a step down, and no key at all otherwise;
// - no stream gives more keys than it has bytes.
#include <fuzzer/FuzzedDataProvider.h>
#include <stdint.h>
#include <stdio.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "console/key_names.h"
#include "fuzz/checking_console.h"
#include "terminal/key_decoder.h"

namespace {

using namespace selfdoc;
using selfdoc::fuzz::fail;

struct Known {
    const char* bytes;
    const char* name;  // key script name of the key it stands for
    int count = 1;     // how many of that key
};

// Sequences of xterm, VTE, rxvt and the Linux console, single bytes, and
// mouse reports.
constexpr Known KNOWN[] = {
    {"\x1b[A", "Up"},
    {"\x1b[B", "Down"},
    {"\x1b[C", "Right"},
    {"\x1b[D", "Left"},
    {"\x1bOA", "Up"},
    {"\x1bOD", "Left"},
    {"\x1b[H", "Home"},
    {"\x1b[F", "End"},
    {"\x1b[1~", "Home"},
    {"\x1b[4~", "End"},
    {"\x1b[5~", "PgUp"},
    {"\x1b[6~", "PgDn"},
    {"\x1b[2~", "Ins"},
    {"\x1b[3~", "Del"},
    {"\x1bOP", "F1"},
    {"\x1bOQ", "F2"},
    {"\x1bOR", "F3"},
    {"\x1bOS", "F4"},
    {"\x1b[15~", "F5"},
    {"\x1b[17~", "F6"},
    {"\x1b[18~", "F7"},
    {"\x1b[19~", "F8"},
    {"\x1b[20~", "F9"},
    {"\x1b[21~", "F10"},
    {"\x1b[23~", "F11"},
    {"\x1b[24~", "F12"},
    {"\x1b[[A", "F1"},
    {"\x1b[[E", "F5"},
    {"\x1b[1;2P", "Shift+F1"},
    {"\x1b[15;2~", "Shift+F5"},
    {"\x1b[25~", "Shift+F3"},
    {"\x1b[34~", "Shift+F10"},
    {"\r", "Enter"},
    {"\x7f", "Backspace"},
    {"\t", "Tab"},
    {"\x01", "Ctrl+A"},
    {"a", "a"},
    {"T", "T"},
    {" ", "Space"},
    {"\x1b[<64;10;5M", "Up", 3},
    {"\x1b[<65;80;25M", "Down", 3},
    {"\x1b[M`!!", "Up", 3},
    {"\x1b[Ma\xff\xff", "Down", 3},
    {"\x1b[<0;1;1M", "Esc", 0},
    {"\x1b[<64;1;1m", "Esc", 0},
    {"\x1b[M !!", "Esc", 0},
};
constexpr size_t KNOWN_COUNT = sizeof KNOWN / sizeof KNOWN[0];

Key keyNamed(const char* name) {
    const std::string_view text = name;
    const std::optional<Key> key = text.size() == 1 ? keyForCharacter(name[0]) : keyForName(name);
    if (!key) fail("the known sequences name an unknown key");
    return *key;
}

bool same(const Key& a, const Key& b) {
    return a.scanCode == b.scanCode && a.character == b.character;
}

// The keys `bytes` stands for: the key of the first terminal sequence
// equal to it (only those starting with ESC count), else the built-in ones.
// A terminal sequence equal to CSI M makes a report of mode 1000 alone that
// key and the bytes after it typed one by one.
std::vector<Key> expectedKeys(const Known& known, const std::vector<KeySequence>& terminalKeys) {
    const std::string bytes = known.bytes;
    if (bytes[0] == 0x1B)
        for (const KeySequence& sequence : terminalKeys) {
            const std::string own = sequence.bytes;
            if (own == bytes) return {sequence.key};
            if (own == "\x1b[M" && bytes.compare(0, own.size(), own) == 0) {
                std::vector<Key> keys{sequence.key};
                Key key;
                for (size_t i = own.size(); i < bytes.size(); ++i)
                    if (byteKey(static_cast<uint8_t>(bytes[i]), key)) keys.push_back(key);
                return keys;
            }
        }
    return std::vector<Key>(static_cast<size_t>(known.count), keyNamed(known.name));
}

bool sameKeys(const std::vector<Key>& a, const std::vector<Key>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), same);
}

// An SGR mouse report and the keys it stands for, told apart by the
// report's own figures rather than by the decoder's tables.
struct MouseReport {
    std::string bytes;
    std::vector<Key> keys;
};

MouseReport mouseReport(uint16_t button, uint16_t column, uint16_t row, bool press) {
    MouseReport report;
    report.bytes = "\x1b[<" + std::to_string(button) + ";" + std::to_string(column) + ";" +
                   std::to_string(row) + (press ? "M" : "m");
    const int wheel = button & ~(4 | 8 | 16);  // the modifiers cleared
    if (press && (wheel == 64 || wheel == 65))
        report.keys.assign(3, keyNamed(wheel == 64 ? "Up" : "Down"));
    return report;
}

struct Event {
    bool timeout;
    uint8_t byte;
};

std::vector<Event> events(const std::string& stream) {
    std::vector<Event> out;
    for (size_t i = 0; i < stream.size(); ++i) {
        const uint8_t byte = static_cast<uint8_t>(stream[i]);
        if (byte != 0xFF) {
            out.push_back(Event{false, byte});
        } else if (i + 1 < stream.size() && static_cast<uint8_t>(stream[i + 1]) == 0xFF) {
            out.push_back(Event{false, 0xFF});
            ++i;
        } else {
            out.push_back(Event{true, 0});
        }
    }
    return out;
}

// Moves the keys waiting in `queue` to the end of `keys`.
void takeAll(KeyQueue& queue, std::vector<Key>& keys) {
    Key key;
    while (queue.take(key)) keys.push_back(key);
}

// Feeds `bytes` at once; answers the keys.
std::vector<Key> feedAll(KeyDecoder& decoder, const std::string& bytes) {
    KeyQueue queue;
    decoder.feed(bytes.data(), bytes.size(), queue);
    std::vector<Key> keys;
    takeAll(queue, keys);
    return keys;
}

// Feeds the events; answers the keys. Checks that a timeout leaves
// nothing pending and that no more keys come out than bytes went in.
std::vector<Key> run(KeyDecoder& decoder, const std::vector<Event>& stream) {
    std::vector<Key> keys;
    KeyQueue queue;
    size_t bytes = 0;
    for (const Event& event : stream) {
        if (event.timeout) {
            const bool wasPending = decoder.pending();
            const size_t before = keys.size();
            decoder.timeout(queue);
            takeAll(queue, keys);
            if (decoder.pending()) fail("bytes are still pending after a timeout");
            if (!wasPending && keys.size() != before)
                fail("a timeout with nothing pending gave a key");
        } else {
            decoder.feed(event.byte, queue);
            takeAll(queue, keys);
            ++bytes;
        }
        if (keys.size() > bytes)
            fail("%ld keys came from %ld bytes", static_cast<long>(keys.size()),
                 static_cast<long>(bytes));
    }
    return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const uint8_t flags = input.ConsumeIntegral<uint8_t>();
    const bool utf8 = (flags & 1) == 0;
    std::vector<KeySequence> terminalKeys;
    for (int i = 0; i < ((flags >> 1) & 3); ++i) {
        KeySequence sequence{};
        const std::string bytes = "\x1b" + input.ConsumeRandomLengthString(6);
        // The decoder keeps a sequence up to its first NUL, as terminfo does.
        snprintf(sequence.bytes, sizeof sequence.bytes, "%s", bytes.c_str());
        sequence.key.scanCode = input.ConsumeIntegral<uint8_t>();
        sequence.key.character = input.ConsumeIntegral<uint8_t>();
        terminalKeys.push_back(sequence);
    }
    const Known& known = KNOWN[input.ConsumeIntegral<uint8_t>() % KNOWN_COUNT];
    const uint16_t button = input.ConsumeIntegral<uint16_t>();
    const uint16_t column = input.ConsumeIntegral<uint16_t>();
    const uint16_t row = input.ConsumeIntegral<uint16_t>();
    const bool press = input.ConsumeBool();
    const std::string prefix = input.ConsumeRemainingBytesAsString();
    const std::vector<Event> prefixEvents = events(prefix);
    const std::vector<Key> expected = expectedKeys(known, terminalKeys);
    const std::string bytes = known.bytes;

    // The parser of complete sequences on arbitrary text.
    Key parsed{};
    (void)builtInKey(prefix.data(), prefix.size(), parsed);

    // A fresh decoder gives the known sequence's key alone.
    {
        KeyDecoder decoder(terminalKeys.data(), terminalKeys.size(), utf8);
        const std::vector<Key> keys = feedAll(decoder, bytes);
        if (!sameKeys(keys, expected) || decoder.pending())
            fail("a fresh decoder gives %ld keys for known sequence %ld",
                 static_cast<long>(keys.size()), static_cast<long>(&known - KNOWN));
    }
    // After the prefix and a timeout the decoder starts afresh.
    {
        KeyDecoder decoder(terminalKeys.data(), terminalKeys.size(), utf8);
        std::vector<Event> stream = prefixEvents;
        stream.push_back(Event{true, 0});
        run(decoder, stream);
        const std::vector<Key> keys = feedAll(decoder, bytes);
        if (!sameKeys(keys, expected) || decoder.pending())
            fail("after a timeout, known sequence %ld gives %ld keys",
                 static_cast<long>(&known - KNOWN), static_cast<long>(keys.size()));
        // The terminal's own strings here are too short to be a report.
        const MouseReport report = mouseReport(button, column, row, press);
        const std::vector<Key> reportKeys = feedAll(decoder, report.bytes);
        if (!sameKeys(reportKeys, report.keys) || decoder.pending())
            fail("mouse report of button %ld gives %ld keys, want %ld", static_cast<long>(button),
                 static_cast<long>(reportKeys.size()), static_cast<long>(report.keys.size()));
    }
    // Without the timeout, an ESC sequence still cuts off whatever the
    // prefix began and comes out whole.
    if (bytes[0] == 0x1B) {
        KeyDecoder decoder(terminalKeys.data(), terminalKeys.size(), utf8);
        run(decoder, prefixEvents);
        std::vector<Key> keys = feedAll(decoder, bytes);
        // At most one Esc for an ESC the prefix left pending, then the keys.
        if (keys.size() == expected.size() + 1 && same(keys[0], keyNamed("Esc")))
            keys.erase(keys.begin());
        const bool whole = sameKeys(keys, expected);
        if (!whole || decoder.pending())
            fail("after the prefix, known sequence %ld gives %ld keys, not its own",
                 static_cast<long>(&known - KNOWN), static_cast<long>(keys.size()));
    }
    return 0;
}
