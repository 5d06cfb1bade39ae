// The eight movement commands and the rule that keeps the window full.
#include "viewer/commands.h"

namespace selfdoc {
namespace {

// The highest topLine that still fills the window: it puts the last line
// (lineCount - 2, the end line being never shown) on the window's last row.
constexpr int16_t lastFullWindowTop(int16_t lineCount) {
    return static_cast<int16_t>(lineCount - 1 - WINDOW_ROWS);
}

}  // namespace

void clampTop(Viewer& viewer) {
    int16_t& top = viewer.view.topLine;
    const int16_t lineCount = viewer.image.lineCount();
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
    int16_t& offset = viewer.view.columnOffset;
    offset = static_cast<int16_t>(offset - COLUMN_STEP);
    if (offset < 0) offset = 0;
    return LoopPoint::redrawAll;
}

LoopPoint cmdRight(Viewer& viewer) {
    int16_t& offset = viewer.view.columnOffset;
    // A label jump may leave a shift so large that 20 more would wrap the
    // 16-bit value; that too is past the limit.
    offset = static_cast<int16_t>(offset + COLUMN_STEP);
    if (offset >= MAX_COLUMN_OFFSET || offset < 0) offset = MAX_COLUMN_OFFSET;
    return LoopPoint::redrawAll;
}

LoopPoint cmdHome(Viewer& viewer) {
    viewer.view.columnOffset = 0;
    viewer.view.topLine = 0;
    return LoopPoint::restart;
}

LoopPoint cmdEnd(Viewer& viewer) {
    viewer.view.columnOffset = 0;
    viewer.view.topLine = lastFullWindowTop(viewer.image.lineCount());
    clampTop(viewer);
    return LoopPoint::redrawAll;
}

LoopPoint cmdPageUp(Viewer& viewer) {
    if (viewer.view.topLine == 0) return LoopPoint::awaitKey;
    viewer.view.topLine = static_cast<int16_t>(viewer.view.topLine - PAGE_STEP);
    clampTop(viewer);
    return LoopPoint::redrawAll;
}

LoopPoint cmdPageDown(Viewer& viewer) {
    viewer.view.topLine = static_cast<int16_t>(viewer.view.topLine + PAGE_STEP);
    clampTop(viewer);
    return LoopPoint::redrawAll;
}

LoopPoint cmdLineDown(Viewer& viewer) {
    const int16_t lineCount = viewer.image.lineCount();
    int16_t& top = viewer.view.topLine;
    if (lineCount <= WINDOW_ROWS || top >= lastFullWindowTop(lineCount))
        return LoopPoint::redrawStatus;
    ++top;
    viewer.screen.scrollTextUp();
    viewer.screen.drawTextRow(static_cast<int16_t>(top + WINDOW_ROWS - 1), WINDOW_ROWS);
    return LoopPoint::redrawStatus;
}

LoopPoint cmdLineUp(Viewer& viewer) {
    int16_t& top = viewer.view.topLine;
    if (top == 0) return LoopPoint::awaitKey;
    --top;
    viewer.screen.scrollTextDown();
    viewer.screen.drawTextRow(top, 1);
    return LoopPoint::redrawStatus;
}

}  // namespace selfdoc
