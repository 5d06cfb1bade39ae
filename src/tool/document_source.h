// What the commands read a DOCUMENT as: selfdoc's own markup, or Markdown
// converted to it; in either, the typography code page 437 lacks converted
// to its near forms. Diagnostics of the result name the author's file.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "authoring/document_check.h"
#include "authoring/source_map.h"
#include "tool/command_line.h"

namespace selfdoc::tool {

// How a DOCUMENT is written: --from, or else its name's ending (.md,
// .markdown).
SourceFormat sourceFormat(const std::string& path, const DocumentOptions& options);

struct PreparedDocument {
    std::string markup;             // the document in selfdoc's markup
    SourceMap map;                  // where its characters are in the file (empty: where they are)
    std::vector<Finding> findings;  // of the conversion, at places in the file
    std::string title;              // a Markdown front matter's: the banner when none is given
};

// Converts the contents of the DOCUMENT at `path`. A Markdown document in
// code page 437 is a usage error.
PreparedDocument prepareDocument(const std::string& contents, const std::string& path,
                                 const DocumentOptions& options);

// `check` of a prepared document: every finding at its place in the file,
// the conversion's among them, in the order of the file; with --strict
// every warning an error.
CheckReport checkPrepared(const PreparedDocument& document, const DocumentOptions& options);

// --strict, the same for every command: every warning is an error, its
// message saying so. Notes stay notes.
void applyStrict(std::vector<Finding>& findings, bool strict);

// Where `place` of the converted text is in the file.
SourcePlace placeInSource(const PreparedDocument& document, int line, int column);

// The prepared document of the DOCUMENT at `path` in code page 437, with
// its header line; on a line that cannot be stored prints
// "selfdoc: FILE:LINE:COL: message" (the place in the file) and answers
// nothing.
std::optional<ReadDocument> convertPrepared(const std::string& path,
                                            const PreparedDocument& prepared,
                                            const DocumentOptions& options);

}  // namespace selfdoc::tool
