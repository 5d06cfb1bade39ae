// The eight movement commands and the rule that keeps the window full.
#include "viewer/commands.h"

namespace selfdoc {
namespace {

// The highest topLine that still fills the window: it puts the last line
// (lineCount - 2, the end line being never shown) on the window's last row.
constexpr LineIndex lastFullWindowTop(LineIndex lineCount) {
    return static_cast<LineIndex>(lineCount - 1 - WINDOW_ROWS);
}

}  // namespace

void clampTop(Viewer& viewer) {
    LineIndex& top = viewer.state.view.topLine;
    const LineIndex lineCount = viewer.image.lineCount();
    if (top < 0) {
        top = 0;
        return;
    }
    if (lineCount <= WINDOW_ROWS) {
        top = 0;
        return;
    }
    if (top > lastFullWindowTop(lineCount)) top = lastFullWindowTop(lineCount);
}

LoopPoint cmdLeft(Viewer& viewer) {
    LineIndex& offset = viewer.state.view.columnOffset;
    offset = static_cast<LineIndex>(offset - COLUMN_STEP);
    if (offset < 0) offset = 0;
    return LoopPoint::redrawAll;
}

LoopPoint cmdRight(Viewer& viewer) {
    LineIndex& offset = viewer.state.view.columnOffset;
    // A label jump may leave a shift so large that 20 more would wrap the
    // line type's value; that too is past the limit.
    offset = static_cast<LineIndex>(offset + COLUMN_STEP);
    if (offset >= MAX_COLUMN_OFFSET || offset < 0) offset = MAX_COLUMN_OFFSET;
    return LoopPoint::redrawAll;
}

LoopPoint cmdHome(Viewer& viewer) {
    viewer.state.view.columnOffset = 0;
    viewer.state.view.topLine = 0;
    return LoopPoint::restart;
}

LoopPoint cmdEnd(Viewer& viewer) {
    viewer.state.view.columnOffset = 0;
    viewer.state.view.topLine = lastFullWindowTop(viewer.image.lineCount());
    clampTop(viewer);
    return LoopPoint::redrawAll;
}

LoopPoint cmdPageUp(Viewer& viewer) {
    if (viewer.state.view.topLine == 0) return LoopPoint::awaitKey;
    viewer.state.view.topLine = static_cast<LineIndex>(viewer.state.view.topLine - PAGE_STEP);
    clampTop(viewer);
    return LoopPoint::redrawAll;
}

LoopPoint cmdPageDown(Viewer& viewer) {
    viewer.state.view.topLine = static_cast<LineIndex>(viewer.state.view.topLine + PAGE_STEP);
    clampTop(viewer);
    return LoopPoint::redrawAll;
}

LoopPoint cmdLineDown(Viewer& viewer) {
    const LineIndex lineCount = viewer.image.lineCount();
    LineIndex& top = viewer.state.view.topLine;
    if (lineCount <= WINDOW_ROWS || top >= lastFullWindowTop(lineCount))
        return LoopPoint::redrawStatus;
    ++top;
    scrollTextUp(viewer);
    drawTextRow(viewer, static_cast<LineIndex>(top + WINDOW_ROWS - 1), WINDOW_ROWS);
    return LoopPoint::redrawStatus;
}

LoopPoint cmdLineUp(Viewer& viewer) {
    LineIndex& top = viewer.state.view.topLine;
    if (top == 0) return LoopPoint::awaitKey;
    --top;
    scrollTextDown(viewer);
    drawTextRow(viewer, top, 1);
    return LoopPoint::redrawStatus;
}

}  // namespace selfdoc
