// selfdoc build: turns a text document into a standalone executable that
// shows it, by filling the document slot of a prebuilt viewer stub.
#include <sys/stat.h>
#include <unistd.h>

#include <iostream>

#include "authoring/output_file.h"
#include "authoring/stub_writer.h"
#include "tool/build_dos.h"
#include "tool/command_line.h"
#include "tool/commands.h"

namespace selfdoc::tool {

const char BUILD_HELP[] =
    "usage: selfdoc build DOCUMENT -o OUTPUT [--dos] [--banner TEXT] [--encoding utf-8|cp437]\n"
    "\n"
    "Writes OUTPUT, a standalone program that shows DOCUMENT full-screen in the\n"
    "terminal. Run without arguments it needs nothing else: no files, no settings.\n"
    "When its standard output is not a terminal it prints the document as plain text.\n"
    "\n"
    "  -o, --output OUTPUT  the program to write; it is replaced only when complete\n"
    "  --dos                write a DOS executable (NAME.EXE) instead, for DOSBox,\n"
    "                       FreeDOS or any DOS on a 386 or later\n"
    "  --banner TEXT        the header's banner line (default: the document's file name)\n"
    "  --encoding ENC       utf-8 (default) or cp437: how DOCUMENT is written\n"
    "\n"
    "Exit status: 0 success, 1 a document or file problem, 2 a usage error.\n";

namespace {

constexpr char STUB_NAME[] = "selfdoc-stub";

std::string ownFolder() {
    std::string path(4096, '\0');
    const ssize_t n = readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (n <= 0) return ".";
    path.resize(static_cast<size_t>(n));
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

// The stub sits beside selfdoc in a build tree and in lib/selfdoc of an
// installed prefix.
std::vector<std::string> stubCandidates() {
    const std::string folder = ownFolder();
    return {folder + "/" + STUB_NAME, folder + "/../lib/selfdoc/" + STUB_NAME};
}

}  // namespace

int runBuild(Arguments& arguments) {
    std::optional<std::string> output;
    bool dos = false;
    DocumentOptions options;
    const std::optional<std::string> document =
        readCommandLine(arguments, BUILD_HELP, [&](const std::string& option) {
            if (option == "-o" || option == "--output") {
                output = arguments.value(option);
            } else if (option == "--dos") {
                dos = true;
            } else {
                return takeDocumentOption(option, arguments, options);
            }
            return true;
        });
    if (!document) return EXIT_OK;
    if (!output) throw UsageError{"build: no OUTPUT given (use -o OUTPUT)"};
    if (*output == *document || sameFile(*output, *document))
        throw UsageError{"build: OUTPUT is the DOCUMENT itself; choose another name"};

    // A program its owner made read-only is not replaced behind their back.
    struct stat target{};
    if (stat(output->c_str(), &target) == 0 && S_ISREG(target.st_mode) &&
        (target.st_mode & 0222) == 0) {
        reportError(*output + " is read-only; make it writable or remove it to build it again");
        return EXIT_DOCUMENT;
    }

    // Read once: DOCUMENT may be a pipe, which a second read finds empty.
    std::optional<ReadDocument> converted = readDocument(*document, options);
    if (!converted) return EXIT_DOCUMENT;
    if (dos) return buildDosExecutable(*document, *output, *converted);
    std::optional<LoadedDocument> loaded = layoutDocument(*document, *converted);
    if (!loaded) return EXIT_DOCUMENT;

    std::string stub;
    std::string stubPath;
    std::string error;
    for (const std::string& candidate : stubCandidates()) {
        if (access(candidate.c_str(), F_OK) != 0) continue;
        stubPath = candidate;
        break;
    }
    if (stubPath.empty()) {
        reportError("cannot find the viewer stub " + std::string(STUB_NAME) + " (looked in " +
                    stubCandidates()[0] + " and " + stubCandidates()[1] + "); reinstall selfdoc");
        return EXIT_DOCUMENT;
    }
    if (!readFile(stubPath, stub, error)) {
        reportError(error);
        return EXIT_DOCUMENT;
    }
    StubResult program = fillStub(std::vector<uint8_t>(stub.begin(), stub.end()), loaded->image,
                                  loaded->header);
    if (!program.ok()) {
        reportError(program.stubDamaged
                        ? "the viewer stub " + stubPath + " is damaged: " + program.error +
                              "; reinstall selfdoc"
                        : *document + ": " + program.error);
        return EXIT_DOCUMENT;
    }
    if (!replaceFile(*output, program.program, true, error)) {
        reportError(error);
        return EXIT_DOCUMENT;
    }
    return EXIT_OK;
}

}  // namespace selfdoc::tool
