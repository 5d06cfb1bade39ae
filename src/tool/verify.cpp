// selfdoc verify: says whether programs selfdoc built are whole.
#include <iostream>

#include "document/image_limits.h"
#include "tool/command_line.h"
#include "tool/commands.h"
#include "tool/program_check.h"

namespace selfdoc::tool {

// The line forms and exit statuses promised here are produced by runVerify, so the two must change
// together.
const char VERIFY_HELP[] =
    "usage: selfdoc verify PROGRAM...\n"
    "\n"
    "Says of each PROGRAM that selfdoc built (for any target: a Linux or Windows\n"
    "program, a DOS .EXE, a web page) whether it is whole, one line each:\n"
    "  PROGRAM: whole: a program for TARGET whose document has N lines\n"
    "  PROGRAM: damaged: KIND: what is missing or wrong; build it again\n"
    "It reads the file as the system that starts it does (a Linux program's\n"
    "segments, a Windows program's sections, the size a DOS program's MZ header\n"
    "names, a web page's parts and the viewer's program in it) and the document\n"
    "in it as the viewer does. A program cut short cannot say so itself: Linux\n"
    "kills one cut before its last page before any of its code runs (\"Segmentation\n"
    "fault\").\n"
    "\n"
    "Exit status: 0 when every PROGRAM is whole, 1 when one is not (or is no\n"
    "program selfdoc built, or cannot be read), 2 for a usage error.\n";

namespace {

// Above any program's size: the largest image (its text and a line table of
// 4 bytes a line) and 64 MiB for the stub, a sanitized build's included.
constexpr size_t PROGRAM_SIZE_LIMIT =
    size_t{HOSTED_MAX_TEXT_LENGTH} + 4 * (size_t{HOSTED_MAX_LINES} + 1) + (size_t{64} << 20);

}  // namespace

// Checks every program even after one fails. The status starts at EXIT_OK and can only move to
// EXIT_DOCUMENT, so a later whole program never hides an earlier bad one.
int runVerify(Arguments& arguments) {
    const std::optional<std::vector<std::string>> programs =
        readCommandOperands(arguments, VERIFY_HELP, [](const std::string&) { return false; });
    if (!programs) return EXIT_OK;
    int status = EXIT_OK;
    for (const std::string& program : *programs) {
        std::string contents;
        std::string error;
        // The limit bounds how much is held in memory, as the whole file is read before it is
        // checked. A file that fails here gets an error message in place of a verdict, and the
        // loop goes on to the next.
        if (!readFile(program, contents, error, PROGRAM_SIZE_LIMIT, "a program selfdoc builds")) {
            reportError(error);
            status = EXIT_DOCUMENT;
            continue;
        }
        const ProgramCheck check =
            checkProgram(std::vector<uint8_t>(contents.begin(), contents.end()));
        const std::string name = documentName(program);
        // This case must come before the plain one, since whole() is true in both and only this
        // one names what was left unchecked. It leaves the status alone, so a partial check still
        // counts as success.
        if (check.whole() && !check.unchecked.empty()) {
            std::cout << name << ": whole as far as this selfdoc can tell: " << check.kind
                      << " (not checked: " << check.unchecked << ")\n";
            continue;
        }
        if (check.whole()) {
            std::cout << name << ": whole: " << check.kind << " whose document has " << check.lines
                      << (check.lines == 1 ? " line" : " lines") << "\n";
            continue;
        }
        status = EXIT_DOCUMENT;
        // The order matters: an empty stub has a kind to print but no damage to report, and an
        // empty kind means the file was not recognised at all. Only what is left has both a kind
        // and a problem.
        if (check.emptyStub)
            std::cout << name << ": not a built program: a viewer stub (" << check.kind
                      << ") whose document slot is empty; selfdoc build fills a copy of it\n";
        else if (check.kind.empty())
            std::cout << name
                      << ": not a program selfdoc built (a Linux, Windows or DOS program or a "
                         "web page with a document)\n";
        else
            std::cout << name << ": damaged: " << check.kind << ": " << check.problem
                      << "; build it again\n";
    }
    return status;
}

}  // namespace selfdoc::tool
