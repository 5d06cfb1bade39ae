// What a document's name says of it, the same to the authoring tool and to
// the front program: whether the document is Markdown, and the banner it
// is shown with when none is given. Needs no library.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "document/header_text.h"
#include "text/cp437_bytes.h"

namespace selfdoc {

// Whether `path` names a Markdown document: it ends with .md or .markdown,
// in any case.
bool isMarkdownName(const char* path);

// The code page 437 byte a banner shows for the character `cp`: a line
// end as a space (a banner is one line), or -1 for a character code page
// 437 lacks.
constexpr int bannerByteOf(char32_t cp) { return cp == '\r' || cp == '\n' ? ' ' : cp437ByteOf(cp); }

// The banner a document is given when none is: the file name of `path`
// (of `size` bytes), or "stdin" for standard input (a path of -), each
// character as bannerByteOf stores it and "?" for one code page 437 lacks
// or for bytes that are not UTF-8 (a file name is no text its author typed
// for the banner), cut to the banner's length.
struct DefaultBanner {
    uint8_t bytes[BANNER_LENGTH];
    uint16_t length = 0;
    bool utf8 = true;  // whether the name is all UTF-8
};
DefaultBanner defaultBanner(const char* path, size_t size);

}  // namespace selfdoc
