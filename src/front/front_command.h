// What the front program does with its command line: the one command it
// answers itself, `selfdoc view DOCUMENT` of a plain-text DOCUMENT, and the
// banner it shows; everything else is the tool's.
#pragma once

#include <stddef.h>

#include "document/document_name.h"
#include "document/header_text.h"

namespace selfdoc {

// Where the tool's program is, from the folder of the front's: beside it
// in a build tree, in lib/selfdoc beside its bin/ folder when installed.
constexpr char TOOL_BESIDE[] = "selfdoc-tool";
constexpr char TOOL_INSTALLED[] = "../lib/selfdoc/selfdoc-tool";

// The DOCUMENT of `selfdoc view DOCUMENT` (or `selfdoc view -- DOCUMENT`)
// when it names a file the front may show itself: no other argument or
// option, not standard input (-), not named as Markdown (isMarkdownName).
// Answers nullptr for every other command line.
const char* plainViewDocument(int argc, const char* const* argv);

// The header `selfdoc view` gives the document at `path` by default, as
// the tool gives it (document/document_name.h). Answers false for a name
// that is not UTF-8, which the front leaves to the tool.
bool fileNameHeader(const char* path, HeaderText& header);

// Writes into `out` (of `size` bytes) the folder of the program's file
// `program` and `tail` joined by a slash; answers false when they do not
// fit.
bool besideProgram(const char* program, const char* tail, char* out, size_t size);

}  // namespace selfdoc
