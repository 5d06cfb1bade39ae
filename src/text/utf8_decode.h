// Decoding one UTF-8 character, needing no library: the authoring tool's
// passes and the front program's plain-text view read documents with it.
#pragma once

#include <stddef.h>

namespace selfdoc {

// The length of the UTF-8 character at the start of `bytes` and its code
// point, or a length of 0 when the bytes there are not UTF-8 (a stray or
// missing continuation byte, an overlong form, a surrogate, a code point
// beyond U+10FFFF, or a sequence cut short by the end of `size`).
struct Utf8Character {
    char32_t cp = 0;
    size_t length = 0;
};

constexpr Utf8Character decodeUtf8Character(const char* bytes, size_t size) {
    if (size == 0) return {};
    const auto lead = static_cast<unsigned char>(bytes[0]);
    if (lead < 0x80) return {lead, 1};
    size_t length = 0;
    char32_t cp = 0;
    if (lead >= 0xC2 && lead < 0xE0) {
        length = 2, cp = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead < 0xF0) {
        length = 3, cp = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead < 0xF5) {
        length = 4, cp = lead & 0x07u;
    } else {
        return {};
    }
    if (size < length) return {};
    for (size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if ((byte & 0xC0) != 0x80) return {};
        cp = (cp << 6) | (byte & 0x3Fu);
    }
    if ((length == 3 && cp < 0x800) || (length == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
        return {};
    return {cp, length};
}

}  // namespace selfdoc
