// Makes a Windows document for the tests the way `selfdoc build` makes
// any program: the document loaded as build loads it, the stub's slot
// filled by fillStub, the result written by replaceFile.
//
//   fill_windows_stub STUB DOCUMENT -o OUTPUT [--banner TEXT] [--encoding ENC]
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "authoring/output_file.h"
#include "authoring/stub_writer.h"
#include "tool/command_line.h"

using namespace selfdoc::tool;

namespace {

constexpr char HELP[] =
    "usage: fill_windows_stub STUB DOCUMENT -o OUTPUT [--banner TEXT] [--encoding ENC]\n";

int fill(const std::string& stubPath, Arguments& arguments) {
    std::optional<std::string> output;
    DocumentOptions options;
    const std::optional<std::string> document =
        readCommandLine(arguments, HELP, [&](const std::string& option) {
            if (option == "-o") {
                output = arguments.value(option);
                return true;
            }
            return takeDocumentOption(option, arguments, options);
        });
    if (!document) return EXIT_OK;
    if (!output) throw UsageError{"fill_windows_stub: no OUTPUT given (use -o OUTPUT)"};
    const std::optional<LoadedDocument> loaded = loadDocument(*document, options);
    if (!loaded) return EXIT_DOCUMENT;
    std::string stub;
    std::string error;
    if (!readFile(stubPath, stub, error)) {
        reportError(error);
        return EXIT_DOCUMENT;
    }
    const selfdoc::StubResult program = selfdoc::fillStub(
        std::vector<uint8_t>(stub.begin(), stub.end()), loaded->image, loaded->header);
    if (!program.ok()) {
        reportError(stubPath + ": " + program.error);
        return EXIT_DOCUMENT;
    }
    if (!selfdoc::replaceFile(*output, program.program, true, error)) {
        reportError(error);
        return EXIT_DOCUMENT;
    }
    return EXIT_OK;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << HELP;
        return EXIT_USAGE;
    }
    try {
        Arguments arguments("fill_windows_stub", argc, argv, 2);
        return fill(argv[1], arguments);
    } catch (const UsageError& usage) {
        std::cerr << usage.message << "\n" << HELP;
        return EXIT_USAGE;
    }
}
