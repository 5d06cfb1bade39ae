// The Markdown conversion on arbitrary bytes: a width byte, then the
// Markdown. It must not crash (AddressSanitizer watches every read and
// write), its output must grow with the input, not with its nesting or its
// square, every place of its map must lie in the source, and, where the
// output is UTF-8, reading it back as a text document must change nothing:
// the converted text goes through the same character pass as the Markdown
// did, so building it gives the same program.
#include <stdint.h>

#include <string>
#include <string_view>

#include "authoring/typography_pass.h"
#include "fuzz/checking_console.h"
#include "markdown/markdown_converter.h"
#include "text/utf8_decode.h"

using namespace selfdoc;

namespace {

// Each input byte may become a line of margins (80 cells of three bytes)
// inside lists and quotes nested to the deepest level kept.
constexpr size_t OUTPUT_PER_BYTE = 400;
constexpr size_t OUTPUT_FIXED = 4096;

bool isUtf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        const Utf8Character c = decodeCharacter(text.substr(i));
        if (c.length == 0) return false;
        i += c.length;
    }
    return true;
}

int sourceLines(std::string_view source) {
    int lines = 1;
    for (const char c : source) lines += c == '\n';
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const int width = markdown::NARROWEST + data[0] % (markdown::WIDEST - markdown::NARROWEST + 1);
    const std::string_view source(reinterpret_cast<const char*>(data) + 1, size - 1);
    const markdown::Conversion conversion = markdown::convertMarkdown(source, width);
    const std::string& markup = conversion.markup;
    if (markup.size() > OUTPUT_FIXED + OUTPUT_PER_BYTE * source.size())
        fuzz::fail("the converted text grows faster than the input",
                   static_cast<long>(markup.size()), static_cast<long>(source.size()));
    if (conversion.placeSteps >
        2 * markdown::SourceIndex::STRIDE * (markup.size() + source.size() + 1))
        fuzz::fail("finding places walked more than the input and output allow",
                   static_cast<long>(conversion.placeSteps));
    int flattened = 0;
    for (const markdown::ConversionWarning& warning : conversion.warnings)
        flattened += warning.message.find("flattened") != std::string::npos;
    if (flattened > 1) fuzz::fail("nesting flattened with more than one warning", flattened);

    // Every character of the converted text maps into the source.
    const int lines = sourceLines(source);
    int line = 1;
    int column = 1;
    for (size_t i = 0; i < markup.size(); ++i) {
        if (markup[i] == '\n') {
            ++line, column = 1;
            continue;
        }
        if ((static_cast<uint8_t>(markup[i]) & 0xC0) == 0x80) continue;
        const SourcePlace place = conversion.map.find(line, column);
        if (place.line < 0 || place.line > lines || place.column < 0)
            fuzz::fail("a converted character maps outside the source", place.line, place.column);
        ++column;
    }
    if (!isUtf8(markup)) return 0;  // its errors are reported either way
    const TypographyPass again = convertTypography(markup);
    if (again.text != markup || !again.replacements.empty())
        fuzz::fail("the converted text changes when read as a text document");
    return 0;
}
