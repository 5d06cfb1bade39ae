/*
 * Turns a document's path into what its name alone tells: a test for the Markdown endings, and a
 * banner cut from the part after the last slash and decoded character by character.
 */
#include "document/document_name.h"

#include "text/utf8_decode.h"

namespace selfdoc {
namespace {

size_t lengthOf(const char* text) {
    size_t length = 0;
    while (text[length] != '\0') ++length;
    return length;
}

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether `text` (of `size` bytes) ends with `ending`, written in lower
// case, in any case.
bool endsWithFolded(const char* text, size_t size, const char* ending) {
    const size_t n = lengthOf(ending);
    // Without this, size - n below would wrap for a path shorter than the ending.
    if (size < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (lowerAscii(text[size - n + i]) != ending[i]) return false;
    return true;
}

}  // namespace

bool isMarkdownName(const char* path) {
    const size_t size = lengthOf(path);
    return endsWithFolded(path, size, ".md") || endsWithFolded(path, size, ".markdown");
}

DefaultBanner defaultBanner(const char* path, size_t size) {
    const char* name = "stdin";
    size_t length = 5;
    if (!(size == 1 && path[0] == '-')) {
        // Walks back to the last slash: "docs/a.md" (9 bytes) stops at start 5 and leaves 4 bytes;
        // a path ending in a slash leaves an empty banner.
        size_t start = size;
        while (start > 0 && path[start - 1] != '/') --start;
        name = path + start;
        length = size - start;
    }
    DefaultBanner banner;
    for (size_t at = 0; at < length;) {
        const Utf8Character c = decodeUtf8Character(name + at, length - at);
        int stored = '?';
        if (c.length == 0) {
            banner.utf8 = false;
            at += c.errorLength;
        } else {
            at += c.length;
            if (const int byte = bannerByteOf(c.cp); byte >= 0) stored = byte;
        }
        // A full banner doesn't end the loop, so utf8 still answers for the whole name.
        if (banner.length < BANNER_LENGTH)
            banner.bytes[banner.length++] = static_cast<uint8_t>(stored);
    }
    return banner;
}

}  // namespace selfdoc
