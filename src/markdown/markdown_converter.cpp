#include "markdown/markdown_converter.h"

#include <algorithm>

#include "markdown/markdown_layout.h"
#include "markdown/markup_writer.h"

namespace selfdoc::markdown {

Conversion convertMarkdown(std::string_view source, int width) {
    const SourceIndex index(source);
    ParsedMarkdown parsed = parseMarkdown(index);
    MarkupWriter writer(index);
    Layout layout = layOut(*parsed.document, width, index, writer);
    Markup markup = writer.finish();
    Conversion conversion{std::move(markup.text), std::move(markup.map),
                          std::move(parsed.replacements), std::move(parsed.warnings)};
    conversion.placeSteps = index.steps();
    conversion.title = std::move(parsed.title);
    conversion.warnings.insert(conversion.warnings.end(), layout.warnings.begin(),
                               layout.warnings.end());
    std::stable_sort(conversion.warnings.begin(), conversion.warnings.end(),
                     [](const ConversionWarning& a, const ConversionWarning& b) {
                         return a.place.line != b.place.line ? a.place.line < b.place.line
                                                             : a.place.column < b.place.column;
                     });
    return conversion;
}

}  // namespace selfdoc::markdown
