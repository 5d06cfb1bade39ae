// The eight movement commands and the rule that keeps the window full.
#include "viewer/commands.h"

namespace selfdoc {
namespace {

// The highest topLine that still fills the window: it puts the last line
// (lineCount - 2, the end line being never shown) on the window's last row.
LineIndex lastFullWindowTop(const Viewer& viewer) {
    return static_cast<LineIndex>(viewer.image.lineCount() - 1 - windowRows(viewer));
}

// A page is the window's height less one line, which stays in view.
LineIndex pageStep(const Viewer& viewer) { return static_cast<LineIndex>(windowRows(viewer) - 1); }

}  // namespace

void clampTop(Viewer& viewer) {
    LineIndex& top = viewer.state.view.topLine;
    const LineIndex lineCount = viewer.image.lineCount();
    if (top < 0) {
        top = 0;
        return;
    }
    if (lineCount <= windowRows(viewer)) {
        top = 0;
        return;
    }
    if (top > lastFullWindowTop(viewer)) top = lastFullWindowTop(viewer);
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
    viewer.state.view.topLine = lastFullWindowTop(viewer);
    clampTop(viewer);
    return LoopPoint::redrawAll;
}

LoopPoint cmdPageUp(Viewer& viewer) {
    if (viewer.state.view.topLine == 0) return LoopPoint::awaitKey;
    viewer.state.view.topLine =
        static_cast<LineIndex>(viewer.state.view.topLine - pageStep(viewer));
    clampTop(viewer);
    return LoopPoint::redrawAll;
}

LoopPoint cmdPageDown(Viewer& viewer) {
    viewer.state.view.topLine =
        static_cast<LineIndex>(viewer.state.view.topLine + pageStep(viewer));
    clampTop(viewer);
    return LoopPoint::redrawAll;
}

LoopPoint cmdLineDown(Viewer& viewer) {
    const LineIndex lineCount = viewer.image.lineCount();
    LineIndex& top = viewer.state.view.topLine;
    const uint8_t rows = windowRows(viewer);
    if (lineCount <= rows || top >= lastFullWindowTop(viewer)) return LoopPoint::redrawStatus;
    ++top;
    scrollTextUp(viewer);
    drawTextRow(viewer, static_cast<LineIndex>(top + rows - 1), rows);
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
