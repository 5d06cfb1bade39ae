// The view state: which line is on top, the sideways shift and the current
// attribute. Drawing reads it; commands change it.
#pragma once

#include <stdint.h>

namespace selfdoc {

constexpr uint8_t DEFAULT_ATTRIBUTE = 0x07;

// All zeros until runViewer sets the attribute to DEFAULT_ATTRIBUTE. Its
// lines and shift are counted in the line type of the program's image
// (program/program_objects.h names it ViewState).
template <class Image>
struct ViewStateOf {
    typename Image::Line topLine = 0;
    typename Image::Line columnOffset = 0;
    uint8_t attribute = 0;
};

}  // namespace selfdoc
