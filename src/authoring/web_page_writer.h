// Writes a document as one self-contained web page: the web program's
// module (compressed, in base64), the page's script and style, the banner
// as the title,
// and the document's text once, as readable HTML that also carries the
// markup, from which the page rebuilds the document image byte for byte.
// Without JavaScript the page shows that text; with it the text stays
// hidden for screen readers and the viewer shows the document.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "draw/drawing.h"

namespace selfdoc {

struct WebPageResult {
    std::string page;
    std::string error;
    // Whether the error lies with the page's parts selfdoc carries.
    bool assetsDamaged = false;

    bool ok() const { return error.empty(); }
};

// The page for `image` (a sound document image) and its header line.
WebPageResult writeWebPage(const std::vector<uint8_t>& image, const HeaderText& header);

// The document's text as the page holds it: each line as the viewer shows
// it, in UTF-8 and HTML-escaped, ended by LF; the bytes the line does not
// show (markup), and every NUL, stand at their place in hidden elements
// <i>...</i> as glyphs (a NUL as "&#0;").
std::string annotatedText(const std::vector<uint8_t>& image);

// What the on-screen key of each label is called: for F1 to F10 (labels
// "1" to "9" and "0") that the document has a mark for, the key's name and
// a short caption from the line of its first mark.
struct LabelKey {
    std::string key;      // "F1" ... "F10"
    std::string caption;  // UTF-8, may be empty
};
std::vector<LabelKey> labelKeys(const std::vector<uint8_t>& image);

std::string base64(const uint8_t* bytes, size_t length);

}  // namespace selfdoc
