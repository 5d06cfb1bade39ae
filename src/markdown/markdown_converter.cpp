/*
 * Converts in one streaming pass: the parser hands blocks to a sink, the sink passes them to the
 * layout, and the layout is given the writer that collects the markup. Parser, layout and writer
 * share one source index for places. Once parsing ends, the layout and then the writer are
 * finished, and the warnings of both stages are merged.
 */
#include "markdown/markdown_converter.h"

#include <algorithm>

#include "markdown/markdown_layout.h"
#include "markdown/markup_writer.h"

namespace selfdoc::markdown {

Conversion convertMarkdown(std::string_view source, int width, bool nearForms) {
    const SourceIndex index(source);
    MarkupWriter writer(index);
    // The headings are planned from the whole source beforehand, because layout begins before
    // parsing has reached the end.
    StreamingLayout layout(width, index, writer, planHeadings(source));
    // Each top-level block is laid out as md4c leaves it, then freed.
    struct ToLayout final : BlockSink {
        StreamingLayout& layout;
        explicit ToLayout(StreamingLayout& to) : layout(to) {}
        void block(const Block& block) override { layout.block(block); }
        void paragraphText(const Block& paragraph, const Cells& text, size_t count) override {
            layout.paragraphText(paragraph, text, count);
        }
    } toLayout(layout);
    ParsedMarkdown parsed = parseMarkdown(index, toLayout, nearForms);
    const Layout laidOut = layout.finish();
    Markup markup = writer.finish();
    Conversion conversion{std::move(markup.text), std::move(markup.map),
                          std::move(parsed.replacements), std::move(parsed.warnings)};
    conversion.placeSteps = index.steps();
    conversion.title = std::move(parsed.title);
    conversion.warnings.insert(conversion.warnings.end(), laidOut.warnings.begin(),
                               laidOut.warnings.end());
    // Parser warnings stand ahead of layout warnings here, and the stable sort keeps that order
    // for two at the same line and column.
    std::stable_sort(conversion.warnings.begin(), conversion.warnings.end(),
                     [](const ConversionWarning& a, const ConversionWarning& b) {
                         return a.place.line != b.place.line ? a.place.line < b.place.line
                                                             : a.place.column < b.place.column;
                     });
    return conversion;
}

}  // namespace selfdoc::markdown
