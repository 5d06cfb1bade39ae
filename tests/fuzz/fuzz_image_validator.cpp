// The image checks on arbitrary bytes, as a damaged document slot of a
// viewer stub would hand them over. The bytes sit in a heap block of exactly
// their size, so AddressSanitizer reports any read outside them. A stub
// checks only the image's frame (checkImageFrame), so that it never reads a
// large document whole; whatever the whole check (validateImage) accepts,
// the frame check accepts too. A refused image must come with a problem
// text; one the frame check accepts must be safe to show: the viewer runs over it on the checking
// console with a fixed key script that visits every line, with and without a sideways shift, and
// every command.
#include <stdint.h>
#include <stdio.h>

#include <string>
#include <string_view>
#include <vector>

#include "console/key_names.h"
#include "document/document_image.h"
#include "document/image_validator.h"
#include "draw/drawing.h"
#include "fuzz/checking_console.h"
#include "viewer/viewer.h"

namespace {

using namespace selfdoc;
using selfdoc::fuzz::fail;

void add(std::vector<Key>& keys, const char* name, int times = 1) {
    const std::string_view token = name;
    const std::optional<Key> key = token.size() == 1 ? keyForCharacter(name[0]) : keyForName(name);
    if (!key) fail("the key script names an unknown key");
    for (int i = 0; i < times; ++i) keys.push_back(*key);
}

void type(std::vector<Key>& keys, const std::string& text) {
    for (const char c : text) keys.push_back(*keyForCharacter(c));
}

// Every line is drawn by the page sweeps and the one-line moves; then each
// command runs at least once, the write-out into the scratch folder.
std::vector<Key> tourKeys(DocumentImage::Line lineCount) {
    std::vector<Key> keys;
    const int pages = lineCount / 22 + 2;
    add(keys, "PgDn", pages);
    add(keys, "End");
    add(keys, "PgUp", pages);
    add(keys, "Down", lineCount < 200 ? lineCount : 200);
    add(keys, "Up", 3);
    add(keys, "Right", 3);
    add(keys, "PgDn", pages);
    add(keys, "Down", 3);
    add(keys, "Up", 3);
    add(keys, "Home");
    for (int f = 1; f <= 10; ++f) add(keys, ("F" + std::to_string(f)).c_str(), 2);
    add(keys, "Left");
    add(keys, "F");
    type(keys, "e");
    add(keys, "Enter");
    add(keys, "C", 2);
    add(keys, "F");
    type(keys, "~");
    add(keys, "Enter");
    add(keys, "C");
    add(keys, "N");
    type(keys, std::to_string(lineCount));
    add(keys, "Enter");
    add(keys, "Up");
    add(keys, "Down");
    add(keys, "C");
    add(keys, "N");
    add(keys, "Home");
    type(keys, "2");
    add(keys, "Enter");
    add(keys, "T");
    type(keys, "out.txt");
    add(keys, "Enter");
    add(keys, "End");
    add(keys, "Esc");
    return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const selfdoc::fuzz::ExactBuffer bytes(data, size);
    const ImageCheck check = checkImageFrame(bytes.data(), bytes.size());
    if (validateImage(bytes.data(), bytes.size()).ok() && !check.ok()) {
        fprintf(stderr, "problem: %s\n", check.problem);
        fail("the frame check refuses an image the whole check accepts");
    }
    if (!check.ok()) {
        if (check.problem[0] == 0) fail("a refusal without a problem text");
        if (check.entry < -1) fail("a refusal names line-table entry %ld", check.entry);
        if (check.entry >= 0 &&
            (size < IMAGE_HEADER_SIZE || check.entry >= DocumentImage(bytes.data()).lineCount()))
            fail("a refusal names line-table entry %ld, which the image does not have",
                 check.entry);
        return 0;
    }

    const DocumentImage image(bytes.data());
    if (image.lineCount() < 1) fail("an image without an end line was accepted");
    static const std::string banner = "Fuzzed image";
    static const HeaderText header = makeHeaderText(reinterpret_cast<const uint8_t*>(banner.data()),
                                                    static_cast<uint16_t>(banner.size()));
    selfdoc::fuzz::CheckingConsole console(tourKeys(image.lineCount()));
    Viewer viewer(console, image, header);
    console.watch(&viewer);
    runViewer(viewer);
    if (console.keysRanOut()) fail("the tour ran out of keys before its Esc");
    console.checkQuit();
    return 0;
}
