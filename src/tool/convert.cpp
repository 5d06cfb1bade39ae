// selfdoc convert: writes a Markdown document in selfdoc's own markup, for
// its author to fine-tune; building either gives the same program.
#include <iostream>

#include "authoring/output_file.h"
#include "tool/command_line.h"
#include "tool/commands.h"
#include "tool/document_source.h"
#include "tool/targets.h"

namespace selfdoc::tool {

// Nothing ties this text to the code: the options listed must be kept in step with the callback in
// runConvert, and the range and default of --width with takeDocumentOption and
// DEFAULT_MARKDOWN_WIDTH.
const char CONVERT_HELP[] =
    "usage: selfdoc convert DOCUMENT -o OUTPUT [--from markdown|text] [--width N]\n"
    "                       [--strict]\n"
    "\n"
    "Writes DOCUMENT (- for standard input) in selfdoc's markup to OUTPUT (- for\n"
    "standard output): Markdown (NAME.md, NAME.markdown, or --from markdown) laid\n"
    "out as selfdoc build lays it out, every character kept as written (a build\n"
    "for DOS shows the ones code page 437 lacks in their near forms, -- for an em\n"
    "dash, ... for an ellipsis).\n"
    "selfdoc build of OUTPUT makes the same program as selfdoc build of DOCUMENT.\n"
    "\n"
    "  -o, --output OUTPUT  the text to write; it is replaced only when complete\n"
    "  --from FORMAT        markdown or text, whatever the name says\n"
    "  --width N            the cells Markdown is wrapped to, 20 to 80 (default 78)\n"
    "  --strict             fail on any warning, as build and check do: every\n"
    "                       warning is an error, and nothing is written\n"
    "\n"
    "Every error and warning selfdoc check finds goes to standard error, as build\n"
    "prints them (FILE:LINE:COL: warning: ...), at the lines of DOCUMENT. A result\n"
    "no installed target can build (an error, or too large for every target's\n"
    "program) is not written: the message says why.\n"
    "Exit status: 0 success, 1 a document or file problem (or a warning, with\n"
    "--strict), 2 a usage error.\n";

namespace {

// 1 gives "1 error", while 0 and 2 give "0 errors" and "2 errors"; it suits only nouns whose
// plural adds a plain s.
std::string counted(size_t count, const char* what) {
    return std::to_string(count) + " " + what + (count == 1 ? "" : "s");
}

// Prints every error and warning check finds in the converted document, as
// build does, and answers whether some installed target can build it:
// a result no target can build is no result. The image's own "too large"
// is left to the targets' table, since their limits may differ.
bool buildable(const std::string& document, const std::string& output,
               const PreparedDocument& prepared, const DocumentOptions& options) {
    // The report already has its places in DOCUMENT's own lines and, with --strict, its warnings
    // raised to errors, so the loop below can go by severity alone.
    CheckReport report = checkPrepared(prepared, options);
    if (report.tooLarge)
        std::erase_if(report.findings, [](const Finding& f) {
            return f.severity == Severity::error && f.line == 0;
        });
    size_t errors = 0;
    for (const Finding& finding : report.findings) {
        if (finding.severity == Severity::note) continue;
        if (finding.severity == Severity::error) ++errors;
        std::cerr << placeInDocument(document, finding.line, finding.column)
                  << (finding.severity == Severity::error ? ": error: " : ": warning: ")
                  << finding.message << "\n";
    }
    // Tested only after the loop, so the author sees the whole list in one run and not just the
    // first error.
    if (errors > 0) {
        reportError("convert: " + documentName(document) + ": " + counted(errors, "error") +
                    (options.strict ? " with --strict" : "") + ", which no target can build; " +
                    output + " not written");
        return false;
    }
    const std::optional<ReadDocument> converted = convertPrepared(document, prepared, options);
    // convertPrepared has printed its own message by now.
    if (!converted) return false;
    std::string refusals;
    for (const InstalledTarget& installed : installedTargets()) {
        const std::optional<std::string> refusal = documentRefusal(*installed.target, *converted);
        // One accepting target is enough; refusals gathered from targets asked before it are
        // dropped unprinted.
        if (!refusal) return true;
        refusals +=
            std::string(refusals.empty() ? "" : "; ") + installed.target->name + ": " + *refusal;
    }
    // Each refusal adds at least its target's name, so refusals is empty here only when there was
    // no target to ask. Several are joined as "a: reason; b: reason".
    reportError("convert: " + documentName(document) +
                ": no installed target can build the converted document (" +
                (refusals.empty() ? std::string("none is installed") : refusals) + "); " + output +
                " not written");
    return false;
}

}  // namespace

int runConvert(Arguments& arguments) {
    std::optional<std::string> output;
    DocumentOptions options;
    // --banner and --encoding reach the last branch and are refused as unknown, so
    // options.encoding and options.form keep their UTF-8 defaults. prepareDocument relies on these
    // to keep characters as written, and it hands back a text document unchanged.
    const std::optional<std::string> document =
        readCommandLine(arguments, CONVERT_HELP, [&](const std::string& option) {
            if (option == "-o" || option == "--output") {
                output = arguments.value(option);
            } else if (option == "--strict") {
                options.strict = true;
            } else if (option == "--from" || option == "--width") {
                return takeDocumentOption(option, arguments, options);
            } else {
                return false;
            }
            return true;
        });
    // Nothing means the help was printed, which is a success. This has to come before the OUTPUT
    // checks, or "convert --help" would end as a usage error.
    if (!document) return EXIT_OK;
    if (!output)
        throw UsageError{
            "convert: no OUTPUT given (use -o OUTPUT, or -o - for standard "
            "output)"};
    if (output->empty()) throw UsageError{"convert: OUTPUT is an empty name"};
    // Settled before any work, because replaceFile would otherwise put the markup in place of the
    // author's source. "-" is exempt: as OUTPUT it means standard output.
    if (*output != STANDARD_INPUT && isDocumentsFile(*output, *document))
        throw UsageError{"convert: OUTPUT is the DOCUMENT itself; choose another name"};
    // Checked first, as build checks it: a refused OUTPUT costs no work.
    if (*output != STANDARD_INPUT) {
        if (const std::optional<std::string> problem = outputProblem(*output)) {
            reportError(*problem);
            return EXIT_DOCUMENT;
        }
    }

    std::string contents;
    std::string error;
    if (!readFile(*document, contents, error)) {
        reportError(error);
        return EXIT_DOCUMENT;
    }
    const PreparedDocument prepared = prepareDocument(contents, *document, options);
    // Swapping with an empty temporary lets go of the buffer, which clear() need not do. contents
    // is empty from here on.
    std::string().swap(contents);  // the prepared text stands for it now
    // The gate for both kinds of output: neither standard output nor the file gets any markup
    // until a target has accepted the document.
    if (!buildable(*document, *output, prepared, options)) return EXIT_DOCUMENT;
    if (*output == STANDARD_INPUT) {
        std::cout << prepared.markup;
        return EXIT_OK;
    }
    // Receives the complete markup in one call, after the checks; error is reused for its message.
    if (!replaceFile(*output, std::vector<uint8_t>(prepared.markup.begin(), prepared.markup.end()),
                     false, error)) {
        reportError(error);
        return EXIT_DOCUMENT;
    }
    return EXIT_OK;
}

}  // namespace selfdoc::tool
