// Writes laid-out lines in selfdoc's markup: a colour code wherever the
// colour changes, "~~" for a tilde, the label marks at the start of their
// lines, and every line back in the text colour at its end, so that each
// line shows the same however the viewer reaches it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "authoring/source_map.h"
#include "markdown/markdown_layout.h"

namespace selfdoc::markdown {

struct Markup {
    std::string text;  // UTF-8, one line a laid-out line, each ended by LF
    SourceMap map;     // where each character of `text` comes from
};

// Writes each line as the layout hands it over.
class MarkupWriter final : public LineSink {
public:
    explicit MarkupWriter(const SourceIndex& source);
    ~MarkupWriter();
    void line(const OutLine& line) override;
    Markup finish();

private:
    class LineWriter;
    Markup markup_;
    std::unique_ptr<LineWriter> writer_;
    bool first_ = true;
};

}  // namespace selfdoc::markdown
