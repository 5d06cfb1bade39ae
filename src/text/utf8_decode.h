// Decoding one UTF-8 character, needing no library: the authoring tool's
// conversion and passes and the front program's plain-text view all read
// documents and names with it, so that they agree on what is UTF-8.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace selfdoc {

// Why the bytes at a place are not UTF-8.
enum class Utf8Error : uint8_t {
    none,
    strayContinuation,  // a continuation byte with no lead byte
    noSequence,         // a byte no sequence starts with (0xF8 to 0xFF)
    cutShort,           // a byte that is no continuation, or the end, inside a sequence
    overlong,           // a longer form than the code point needs
    surrogate,          // U+D800 to U+DFFF, which is no character
    beyondUnicode,      // a code point beyond U+10FFFF
};

// The length of the UTF-8 character at the start of `bytes` and its code
// point, or a length of 0 when the bytes there are not UTF-8. Then `error`
// says why, `errorLength` is how many bytes the error takes (the lead byte
// and the continuation bytes that follow it), after which decoding can go
// on, and for an overlong form, a surrogate or a code point beyond
// U+10FFFF `cp` is the value the bytes spell.
struct Utf8Character {
    char32_t cp = 0;
    size_t length = 0;
    Utf8Error error = Utf8Error::none;
    size_t errorLength = 0;
};

// The bytes of the sequence `lead` starts: 1 for ASCII, 2 to 4 for a lead
// byte (0xC0 to 0xF7, the overlong and too-large forms among them), 0 for
// a byte that starts none.
constexpr size_t utf8SequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead < 0xC0) return 0;
    if (lead < 0xE0) return 2;
    if (lead < 0xF0) return 3;
    if (lead < 0xF8) return 4;
    return 0;
}

constexpr Utf8Character decodeUtf8Character(const char* bytes, size_t size) {
    if (size == 0) return {0, 0, Utf8Error::cutShort, 0};
    const auto lead = static_cast<unsigned char>(bytes[0]);
    if (lead < 0x80) return {lead, 1};
    const size_t length = utf8SequenceLength(lead);
    if (length == 0)
        return {0, 0, lead < 0xC0 ? Utf8Error::strayContinuation : Utf8Error::noSequence, 1};
    constexpr char32_t LEAD_BITS[] = {0, 0, 0x1F, 0x0F, 0x07};
    constexpr char32_t SMALLEST[] = {0, 0, 0x80, 0x800, 0x10000};
    char32_t cp = lead & LEAD_BITS[length];
    for (size_t i = 1; i < length; ++i) {
        if (i >= size) return {0, 0, Utf8Error::cutShort, i};
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if ((byte & 0xC0) != 0x80) return {0, 0, Utf8Error::cutShort, i};
        cp = (cp << 6) | (byte & 0x3Fu);
    }
    if (cp < SMALLEST[length]) return {cp, 0, Utf8Error::overlong, length};
    if (cp >= 0xD800 && cp <= 0xDFFF) return {cp, 0, Utf8Error::surrogate, length};
    if (cp > 0x10FFFF) return {cp, 0, Utf8Error::beyondUnicode, length};
    return {cp, length};
}

}  // namespace selfdoc
