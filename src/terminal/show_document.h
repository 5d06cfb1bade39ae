// The host program: shows a document in the terminal viewer, or as plain
// text where standard output is not a terminal. The viewer stub and
// `selfdoc view` are this program around a document of their own.
#pragma once

#include "document/document_image.h"
#include "document/header_text.h"
#include "posix/posix_files.h"

namespace selfdoc {

// Shows the document in the terminal viewer until Quit, or, when standard
// output is not a terminal, writes it there as plain text. Answers the
// exit status: 0, or 1 after printing why to standard error (prefixed by
// `program`). The write-out never writes to `source`, when given: the file
// the document was read from.
int showDocument(const DocumentImage& image, const HeaderText& header,
                 const char* program = "selfdoc", const FileIdentity* source = nullptr);

}  // namespace selfdoc
