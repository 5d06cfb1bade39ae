// Whole viewer sessions on the checking console: the document and the key
// script both come from the input.
//
// Input, in FuzzedDataProvider order: the last byte holds flags (bit 0: the
// two bytes before it, little-endian, are the origin the image is laid out
// for); the input then starts with the document text, ended by a backslash
// and any other byte ("\\" stands for one backslash); the bytes after it are
// the keys, one byte each: a printable ASCII byte types that character (so
// T, F, C and N are their commands), 0x0D is Enter, 0x1B Esc, 0x08
// Backspace, 0x09 Tab, and the other bytes name the other keys of the key
// script syntax (see keyTable below).
//
// The document's lines are the text split at LF with every CR dropped, so
// every input makes a document. The image lies in a heap block of exactly
// its size; the checking console stops the run at any cell outside the
// screen, any view state or field out of range, status digits that disagree
// with the view, and any file written outside its scratch folder.
#include <fuzzer/FuzzedDataProvider.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "authoring/image_writer.h"
#include "console/key_names.h"
#include "draw/drawing.h"
#include "fuzz/checking_console.h"
#include "viewer/viewer.h"

namespace {

using namespace selfdoc;
using selfdoc::fuzz::fail;

constexpr size_t MAX_DOCUMENT = 16384;

// The named keys, placed so that the control bytes that mean a key in a
// terminal (Enter, Esc, Tab, Backspace) name that key.
std::vector<Key> namedKeys() {
    std::vector<std::string> names = {
        "Up",        "Down", "Left", "Right", "Home",  "End",   "PgUp", "PgDn",  //  0- 7
        "Backspace", "Tab",  "Ins",  "Del",   "Space", "Enter", "F1",   "F2",    //  8-15
        "F3",        "F4",   "F5",   "F6",    "F7",    "F8",    "F9",   "F10",   // 16-23
        "F11",       "F12",  "KP.",  "Esc",   "KP-",   "KP+",   "KP0",  "KP1",   // 24-31
    };
    for (char d = '2'; d <= '9'; ++d) names.push_back(std::string("KP") + d);
    for (int f = 1; f <= 10; ++f) names.push_back("Shift+F" + std::to_string(f));
    for (char c = 'A'; c <= 'Z'; ++c) names.push_back(std::string("Ctrl+") + c);
    for (char c = 'A'; c <= 'Z'; ++c) names.push_back(std::string("Alt+") + c);
    std::vector<Key> keys;
    for (const std::string& name : names) {
        const std::optional<Key> key = keyForName(name);
        if (!key) fail("the key table names an unknown key");
        keys.push_back(*key);
    }
    return keys;
}

Key keyForByte(uint8_t byte) {
    static const std::vector<Key> named = namedKeys();
    if (byte >= 0x20 && byte <= 0x7E) return *keyForCharacter(static_cast<char>(byte));
    if (byte < 0x20) return named[byte];
    return named[(byte - 0x7F + 32) % named.size()];
}

std::vector<std::vector<uint8_t>> documentLines(const std::string& text) {
    std::vector<std::vector<uint8_t>> lines(1);
    for (const char c : text) {
        if (c == '\n')
            lines.emplace_back();
        else if (c != '\r')
            lines.back().push_back(static_cast<uint8_t>(c));
    }
    if (lines.back().empty()) lines.pop_back();
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const uint8_t flags = input.ConsumeIntegral<uint8_t>();
    uint16_t origin = DEFAULT_ORIGIN;
    if ((flags & 1) != 0) origin = input.ConsumeIntegral<uint16_t>();
    const std::string text = input.ConsumeRandomLengthString(MAX_DOCUMENT);
    const std::vector<uint8_t> keyBytes = input.ConsumeRemainingBytes<uint8_t>();

    const std::vector<std::vector<uint8_t>> lines = documentLines(text);
    ImageResult laidOut = layoutImage(lines, origin);
    if (!laidOut.ok()) laidOut = layoutImage(lines);
    if (!laidOut.ok()) return 0;
    const selfdoc::fuzz::ExactBuffer bytes(laidOut.image.data(), laidOut.image.size());
    const DocumentImage image(bytes.data());

    std::vector<Key> keys;
    keys.reserve(keyBytes.size());
    for (const uint8_t byte : keyBytes) keys.push_back(keyForByte(byte));

    static const std::string banner = "Fuzzed session";
    static const HeaderText header = makeHeaderText(reinterpret_cast<const uint8_t*>(banner.data()),
                                                    static_cast<uint16_t>(banner.size()));
    selfdoc::fuzz::CheckingConsole console(std::move(keys));
    Viewer viewer(console, image, header);
    console.watch(&viewer);
    runViewer(viewer);
    if (!console.keysRanOut()) console.checkQuit();
    return 0;
}
