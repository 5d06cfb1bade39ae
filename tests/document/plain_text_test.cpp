// The plain text written when standard output is not a terminal.
#include "document/plain_text.h"

#include <gtest/gtest.h>

#include "authoring/image_writer.h"
#include "text/string_sink.h"

namespace selfdoc {
namespace {

// Sends the document through the authoring tool first, so the text under test comes from a real
// image with its characters already converted, and not from the UTF-8 source.
std::string plain(const std::string& document) {
    const ImageResult result = writeImage(document);
    EXPECT_TRUE(result.ok());
    StringSink text;
    appendPlainText(DocumentImage(result.image.data()), text);
    return text.bytes;
}

// A tilde goes together with the two hex digits after it, but before a single hex digit only the
// tilde goes: "~Ag" shows "Ag". Before any other character it stays.
TEST(PlainText, ShowsEachLineAsTheViewerDrawsItWithoutTheCut) {
    struct Case {
        const char* name;
        std::string document;
        std::string expected;
    };
    // The colour code stands after 100 visible characters, so it must still be hidden beyond
    // column 80, and the y after it still shown.
    const std::string longLine = std::string(100, 'x') + "~1Fy";
    const std::vector<Case> cases = {
        {"colour codes hidden", "~1FWhite on ~07blue\n", "White on blue\n"},
        {"label marks hidden", "~#1Section one\nx~#2y\n", "Section one\nxy\n"},
        {"a double tilde is one", "a~~b\n", "a~b\n"},
        {"a hex digit without its pair", "~Ag\n", "Ag\n"},
        {"a tilde before anything else", "~x and ~\n", "~x and ~\n"},
        {"a mark at the line's end", "end~#\n", "end\n"},
        {"no 80-column cut", longLine + "\n", std::string(100, 'x') + "y\n"},
        {"glyphs in UTF-8", "\xe2\x94\x80\xe2\x96\x91 caf\xc3\xa9\n",
         "\xe2\x94\x80\xe2\x96\x91 caf\xc3\xa9\n"},
        {"a tab shows its glyph", "a\tb\n",
         "a\xe2\x97\x8b"
         "b\n"},
        {"empty lines kept", "one\n\nthree\n", "one\n\nthree\n"},
        {"the end line is not shown", "only\n", "only\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(plain(c.document), c.expected) << c.name;
}

}  // namespace
}  // namespace selfdoc
