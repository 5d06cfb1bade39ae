// A document as plain text on Windows, for standard output that is a pipe
// or a file: the same bytes as the terminal viewer writes on a POSIX
// system (see plain_text.h): each line as the viewer draws it from column
// 0 without the 80-column cut, glyphs in UTF-8, LF line ends, the end line
// left out. Freestanding: it needs no library beyond KERNEL32.
#pragma once

#include <stdint.h>

#include "document/document_image.h"

namespace selfdoc {

// Writes the text to `output` (a HANDLE); false with `error` set to the
// Windows error code when a write fails.
bool writePlainText(const DocumentImage& image, void* output, uint32_t& error);

}  // namespace selfdoc
