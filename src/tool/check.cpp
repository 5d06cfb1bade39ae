// selfdoc check: lints a document for its author and prints what the
// viewer will make of it.
#include <iostream>

#include "authoring/document_check.h"
#include "text/cp437.h"
#include "text/number_text.h"
#include "tool/command_line.h"
#include "tool/commands.h"
#include "tool/document_source.h"
#include "tool/targets.h"

namespace selfdoc::tool {

// runCheck hands this text to readCommandOperands. The layout it promises is produced by
// printReport, which writes findings to standard output, whereas build sends its own to standard
// error; a change to either has to be matched here.
const char CHECK_HELP[] =
    "usage: selfdoc check DOCUMENT... [--target NAME] [--strict]\n"
    "                     [--from markdown|text] [--width N] [--encoding utf-8|cp437]\n"
    "\n"
    "Reads each DOCUMENT (- for standard input) as the viewer will draw it and\n"
    "reports, one finding a line,\n"
    "  FILE:LINE:COL: error|warning|note: message\n"
    "on standard output, followed by a summary: the number of lines, the bytes of\n"
    "text the image stores (line ends and end line included) and every label mark\n"
    "with the function key that jumps to it.\n"
    "\n"
    "A DOCUMENT named NAME.md or NAME.markdown (or read with --from markdown) is\n"
    "Markdown, checked as it converts (selfdoc convert), at its own lines.\n"
    "\n"
    "A document is checked for the program `selfdoc build --target NAME` makes\n"
    "(any target but dos shows every character as itself; the DOS program only\n"
    "code page 437); without --target, for every target but dos.\n"
    "\n"
    "Errors stop `selfdoc build`: invalid UTF-8, a CR that does not end a line, a\n"
    "document too large for an image; for dos, characters with no code page 437\n"
    "form (the message names the nearest ones).\n"
    "Warnings are things the viewer shows otherwise than the text suggests:\n"
    "  - a line wider than 80 cells (colour codes and label marks take none,\n"
    "    \"~~\" takes one); the viewer cuts it\n"
    "  - a tilde before a single hex digit and a non-hex byte: the tilde is dropped\n"
    "  - \"~#\" at a line's end, with no label character\n"
    "  - a label mark no function key reaches (F1-F9 reach 1-9, F10 reaches 0)\n"
    "  - a TAB, which shows as a glyph and is not expanded\n"
    "  - for dos, a character code page 437 lacks that is shown in a near form\n"
    "    (-- for an em dash, \" for curly quotes, ... for an ellipsis): one warning\n"
    "    a character, at its first place, with how often it occurs\n"
    "  - a colour code whose foreground is its background: the text after it is\n"
    "    invisible until the next code\n"
    "  - a tilde and two hex digits in prose that read as a number or a word\n"
    "    (\"~10 minutes\"): they are a colour code, which the reader does not see\n"
    "  - Markdown: HTML left out, sections past the tenth (no function key),\n"
    "    selfdoc's markup (\"~1F\", \"~#5\") typed in prose, which shows as typed\n"
    "  - more than 9,999 lines: the DOS program's Row and Go to line have four\n"
    "    digits (the other targets take as many as the document has lines)\n"
    "Notes: a document without an opening colour code, a label mark that is not\n"
    "at the start of its line.\n"
    "\n"
    "  --target NAME     check for that target's program (selfdoc build\n"
    "                    --list-targets names them)\n"
    "  --strict          every warning is an error, as for build and convert\n"
    "  --from FORMAT     markdown or text (selfdoc's markup), whatever the name says\n"
    "  --width N         the cells Markdown is wrapped to, 20 to 80 (default 78)\n"
    "  --encoding ENC    utf-8 (default) or cp437: how DOCUMENT is written\n"
    "\n"
    "Problems with the command itself go to standard error, starting \"selfdoc:\".\n"
    "Exit status: 0 with no errors (warnings and notes do not fail, unless --strict\n"
    "makes the warnings errors), 1 with errors in any DOCUMENT or when one cannot be\n"
    "read, 2 for a usage error.\n";

namespace {

// There is no default case, so a compiler can warn when a new Severity is not handled. The return
// after the switch covers a value outside the enumerators.
const char* severityName(Severity severity) {
    switch (severity) {
        case Severity::error:
            return "error";
        case Severity::warning:
            return "warning";
        case Severity::note:
            return "note";
    }
    return "note";
}

// Just adds an "s", for 0 as well: "0 lines", "1 line", "2 lines". It fits only words with a
// regular plural.
std::string counted(size_t count, const std::string& singular) {
    return std::to_string(count) + " " + singular + (count == 1 ? "" : "s");
}

// Prints the findings in the report's order, then the size, the label marks and the totals. Unlike
// build's reportFindings it filters nothing: notes and findings marked dosOnly are shown as well.
void printReport(const std::string& document, const CheckReport& report) {
    const std::string path = documentName(document);
    for (const Finding& finding : report.findings) {
        std::cout << placeInDocument(document, finding.line, finding.column) << ": "
                  << severityName(finding.severity) << ": " << finding.message << "\n";
    }
    std::cout << path << ": " << counted(report.lineCount, "line");
    // Both branches finish the line begun with the line count. An empty textLength means that no
    // image could be laid out, which is different from a length of 0.
    if (report.textLength)
        std::cout << ", " << withSeparators(*report.textLength)
                  << " bytes of text (line ends and end line included)\n";
    else
        std::cout << "; no image could be made (see the errors above)\n";
    if (report.labels.empty()) std::cout << path << ": no label marks\n";
    for (const LabelMark& mark : report.labels) {
        // Key 0 stands for a mark that no function key reaches and prints "no key"; key 10 prints
        // "F10".
        const int key = mark.key;
        std::cout << path << ": label \"" << cp437GlyphUtf8(mark.character) << "\" ("
                  << (key ? "F" + std::to_string(key) : std::string("no key")) << ") on line "
                  << mark.line << "\n";
    }
    // The totals are counted from the findings by severity, so a warning that --strict has made an
    // error appears among the errors.
    std::cout << path << ": " << counted(report.count(Severity::error), "error") << ", "
              << counted(report.count(Severity::warning), "warning") << ", "
              << counted(report.count(Severity::note), "note") << "\n";
}

}  // namespace

// Parses the options once, then takes each document through reading, preparing, checking and
// printing on its own. The options apply to all the documents, wherever they stand on the command
// line, since the loop starts after parsing ends.
int runCheck(Arguments& arguments) {
    DocumentOptions options;
    const std::optional<std::vector<std::string>> documents =
        readCommandOperands(arguments, CHECK_HELP, [&](const std::string& option) {
            if (option == "--strict") {
                options.strict = true;
                return true;
            }
            if (option == "--target") {
                const std::string name = arguments.value(option);
                const Target* target = findTarget(name);
                // The target need only be known, not installed as for build: checking uses nothing
                // of it but its form of text. If --target is repeated, the last one counts.
                if (target == nullptr)
                    throw UsageError{"check: unknown target '" + name +
                                     "'; selfdoc build --list-targets names them"};
                options.form = target->text;
                return true;
            }
            // takeDocumentOption also serves build, which has a banner; check has no use for one.
            // The test comes first, so --banner is answered as not taken, without its value being
            // consumed.
            return option != "--banner" && takeDocumentOption(option, arguments, options);
        });
    // No list means the command is already finished, which counts as success.
    if (!documents) return EXIT_OK;

    // Moves from EXIT_OK to EXIT_DOCUMENT at the first failure and is never set back, so one bad
    // document among several decides the exit status.
    int status = EXIT_OK;
    for (const std::string& document : *documents) {
        std::string contents;
        std::string error;
        if (!readFile(document, contents, error)) {
            reportError(error);
            status = EXIT_DOCUMENT;
            // An unreadable document does not stop the run; the ones after it are still checked.
            continue;
        }
        const PreparedDocument prepared = prepareDocument(contents, document, options);
        // Swapping frees the buffer at once, where clear() could keep it, so the raw text is not
        // held during the check.
        std::string().swap(contents);  // the prepared text stands for it now
        const CheckReport report = checkPrepared(prepared, options);
        printReport(document, report);
        // Looks at errors alone. --strict works through the options given to checkPrepared, not
        // through a test here, so the severities in the report must already reflect it.
        if (report.count(Severity::error) != 0) status = EXIT_DOCUMENT;
    }
    return status;
}

}  // namespace selfdoc::tool
