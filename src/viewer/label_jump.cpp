// F1 to F10: jump to the next mark for a label, wrapping to the start.
#include "viewer/commands.h"
#include "viewer/search_lines.h"

namespace selfdoc {
namespace {

// Finds the first mark "~#c" for the viewer's label character at or after
// `position` in its line; escaped tildes are passed over.
bool scanLabel(const Viewer& viewer, uint16_t position, uint16_t& found) {
    const DocumentImage& image = viewer.image;
    const uint8_t label = viewer.labelCharacter;
    for (;;) {
        uint8_t byte = image.byteAt(position);
        if (byte == CR) return false;
        if (byte != TILDE) {
            ++position;
            continue;
        }
        const uint16_t tilde = position;
        byte = image.byteAt(++position);
        if (byte == CR) return false;
        if (byte != '#') {
            ++position;  // "~~" or any other pair is passed over whole
            continue;
        }
        byte = image.byteAt(++position);
        if (byte == CR) return false;
        if (byte == label) {
            found = tilde;
            return true;
        }
        // Any other byte is examined afresh: it may start a new mark.
    }
}

}  // namespace

LoopPoint cmdJumpLabel(Viewer& viewer) {
    ViewState& view = viewer.view;
    const SearchResult result =
        searchLines(viewer, view.topLine, static_cast<int16_t>(view.columnOffset + 1), view.topLine,
                    Probe{scanLabel});
    if (result.found) {
        view.topLine = result.line;
        view.columnOffset =
            static_cast<int16_t>(result.position - viewer.image.lineStart(result.line));
    }
    return LoopPoint::redrawAll;
}

}  // namespace selfdoc
