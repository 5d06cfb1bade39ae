// A document as plain text, for standard output that is not a terminal or
// a console (the terminal program and the Windows one write the same
// bytes): each line as the viewer draws it from column 0 (markup hidden,
// "~~" as one tilde) but without the 80-column cut, in UTF-8, LF
// line ends, the end line left out. Needs no library: the viewer stubs
// build it without the C++ one.
#pragma once

#include "document/document_image.h"
#include "text/byte_sink.h"

namespace selfdoc {

// Appends the bytes line `line` shows, from column 0, as stored (UTF-8).
void appendShownLine(const DocumentImage& image, DocumentImage::Line line, ByteSink& out);

// Appends every line but the end line, in UTF-8, each ended by LF.
void appendPlainText(const DocumentImage& image, ByteSink& out);

}  // namespace selfdoc
