// F1 to F10: jump to the next mark for a label, wrapping to the start.
#include "viewer/commands.h"
#include "viewer/search_lines.h"

namespace selfdoc {
namespace {

// Finds the first mark "~#c" for the label character `label` at or after
// `position` in its line and answers the position of its tilde, or
// NOT_FOUND; escaped tildes are passed over.
TextPosition scanLabel(const Viewer& viewer, uint8_t label, TextPosition position) {
    const ProgramImage& image = viewer.image;
    for (;;) {
        uint8_t byte = image.byteAt(position);
        if (byte == CR) return NOT_FOUND;
        if (byte != TILDE) {
            ++position;
            continue;
        }
        const TextPosition tilde = position;
        byte = image.byteAt(++position);
        if (byte == CR) return NOT_FOUND;
        if (byte != '#') {
            ++position;  // "~~" or any other pair is passed over whole
            continue;
        }
        byte = image.byteAt(++position);
        if (byte == CR) return NOT_FOUND;
        if (byte == label) return tilde;
        // Any other byte is examined afresh: it may start a new mark.
    }
}

}  // namespace

LoopPoint cmdJumpLabel(Viewer& viewer, uint8_t label) {
    const ViewState& view = viewer.state.view;
    searchLines(viewer, view.topLine, static_cast<LineIndex>(view.columnOffset + 1),
                Probe{scanLabel, label});
    return LoopPoint::redrawAll;
}

}  // namespace selfdoc
