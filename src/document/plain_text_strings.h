// The plain text of a document and its lines as strings, for hosted code
// (the web page writer, the tests); document/plain_text.h writes them to a
// byte sink without the C++ library.
#pragma once

#include <string>

#include "document/plain_text.h"
#include "text/string_sink.h"

namespace selfdoc {

// The bytes line `line` shows, from column 0, in code page 437.
inline std::string shownLine(const DocumentImage& image, DocumentImage::Line line) {
    StringSink shown;
    appendShownLine(image, line, shown);
    return shown.bytes;
}

// Every line but the end line, in UTF-8, each ended by LF.
inline std::string plainText(const DocumentImage& image) {
    StringSink text;
    appendPlainText(image, text);
    return text.bytes;
}

}  // namespace selfdoc
