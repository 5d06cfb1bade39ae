// Writes laid-out lines in selfdoc's markup: a colour code wherever the
// colour changes, "~~" for a tilde, the label marks at the start of their
// lines, and every line back in the text colour at its end, so that each
// line shows the same however the viewer reaches it.
#pragma once

#include <memory>
#include <optional>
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
    void markInsertion() override;
    void insert(const std::vector<OutLine>& lines) override;
    Markup finish();

private:
    class LineWriter;
    const SourceIndex& source_;
    Markup markup_;
    std::unique_ptr<LineWriter> writer_;
    bool first_ = true;
    // The place marked for insert(): the text and map lines before it and
    // the writer's state there. The line after it is held, not written:
    // how it starts depends on the line before it, inserted later.
    struct Mark {
        size_t text = 0;
        size_t line = 0;
        bool first = false;
        bool resetNext = false;
    };
    std::optional<Mark> mark_;
    bool holdNext_ = false;
    std::optional<OutLine> held_;
};

}  // namespace selfdoc::markdown
