// selfdoc build: turns a text document into a standalone executable that
// shows it, by filling the document slot of a prebuilt viewer stub.
#include <sys/stat.h>
#include <unistd.h>

#include <iostream>

#include "authoring/output_file.h"
#include "authoring/stub_writer.h"
#include "tool/build_dos.h"
#include "tool/build_web.h"
#include "tool/command_line.h"
#include "tool/commands.h"
#include "tool/targets.h"

namespace selfdoc::tool {

const char BUILD_HELP[] =
    "usage: selfdoc build DOCUMENT -o OUTPUT [--target NAME | --dos] [--banner TEXT]\n"
    "                     [--encoding utf-8|cp437]\n"
    "       selfdoc build --list-targets\n"
    "\n"
    "Writes OUTPUT, a standalone program that shows DOCUMENT full-screen in the\n"
    "terminal. Run without arguments it needs nothing else: no files, no settings,\n"
    "no libraries. When its standard output is not a terminal it prints the\n"
    "document as plain text.\n"
    "\n"
    "  -o, --output OUTPUT  the program to write; it is replaced only when complete\n"
    "  --target NAME        the machine the program is for (default: this one):\n"
    "                       linux-x86_64, linux-aarch64, linux-armhf, linux-i686,\n"
    "                       windows-x86_64, dos, web; those installed are listed\n"
    "                       by --list-targets. dos writes a DOS executable\n"
    "                       (NAME.EXE) for DOSBox, FreeDOS or any DOS on a 386 or\n"
    "                       later; web one self-contained web page (NAME.html)\n"
    "                       for any browser, from a file or a web server, offline\n"
    "  --dos                the same as --target dos\n"
    "  --list-targets       print the installed targets, one a line, with the size\n"
    "                       of each one's viewer\n"
    "  --banner TEXT        the header's banner line (default: the document's file name)\n"
    "  --encoding ENC       utf-8 (default) or cp437: how DOCUMENT is written\n"
    "\n"
    "Exit status: 0 success, 1 a document or file problem, 2 a usage error.\n";

namespace {

// The target --target names, which must be installed; a usage error lists
// the installed ones otherwise.
const Target& chosenTarget(const std::string& name) {
    const Target* target = findTarget(name);
    if (target == nullptr)
        throw UsageError{"build: unknown target '" + name +
                         "'; the installed targets are: " + installedTargetNames()};
    if (!installedTarget(*target)) {
        const std::string installed = "; the installed targets are: " + installedTargetNames();
        if (target->kind == TargetKind::dosBuiltIn)
            throw UsageError{"build: " + std::string(dosUnavailableReason()) + installed};
        if (target->kind == TargetKind::webPage)
            throw UsageError{"build: " + std::string(webUnavailableReason()) + installed};
        std::string where;
        for (const std::string& candidate : stubCandidates(*target))
            where += (where.empty() ? " (no " : " nor ") + candidate;
        if (!where.empty()) where += ")";
        throw UsageError{"build: the target " + name + " is not installed" + where + installed};
    }
    return *target;
}

// Copies the target's stub and fills its document slot.
int buildFromStub(const Target& target, const std::string& document, const std::string& output,
                  const LoadedDocument& loaded) {
    const std::optional<InstalledTarget> installed = installedTarget(target);
    if (!installed) {
        const std::vector<std::string> candidates = stubCandidates(target);
        reportError("cannot find the viewer stub " + stubFileName(target) + " (looked in " +
                    candidates[0] + " and " + candidates[1] + "); reinstall selfdoc");
        return EXIT_DOCUMENT;
    }
    const std::string& stubPath = installed->stubPath;
    std::string stub;
    std::string error;
    if (!readFile(stubPath, stub, error)) {
        reportError(error);
        return EXIT_DOCUMENT;
    }
    std::vector<uint8_t> bytes(stub.begin(), stub.end());
    if (const std::string mismatch = stubMismatch(target, bytes); !mismatch.empty()) {
        reportError("the viewer stub " + stubPath + " cannot be used: " + mismatch +
                    "; reinstall selfdoc");
        return EXIT_DOCUMENT;
    }
    StubResult program = fillStub(std::move(bytes), loaded.image, loaded.header);
    if (!program.ok()) {
        reportError(program.stubDamaged ? "the viewer stub " + stubPath + " is damaged: " +
                                              program.error + "; reinstall selfdoc"
                                        : document + ": " + program.error);
        return EXIT_DOCUMENT;
    }
    if (!replaceFile(output, program.program, true, error)) {
        reportError(error);
        return EXIT_DOCUMENT;
    }
    return EXIT_OK;
}

}  // namespace

int runBuild(Arguments& arguments) {
    if (arguments.nextIs("--list-targets")) {
        arguments.take();
        if (!arguments.done()) throw UsageError{"build: --list-targets takes nothing else"};
        std::cout << targetListing();
        return EXIT_OK;
    }
    std::optional<std::string> output;
    std::optional<std::string> targetName;
    DocumentOptions options;
    const std::optional<std::string> document =
        readCommandLine(arguments, BUILD_HELP, [&](const std::string& option) {
            if (option == "-o" || option == "--output") {
                output = arguments.value(option);
            } else if (option == "--target" || option == "--dos") {
                const std::string name = option == "--dos" ? "dos" : arguments.value(option);
                if (targetName && *targetName != name)
                    throw UsageError{"build: two targets given (" + *targetName + " and " + name +
                                     ")"};
                targetName = name;
            } else if (option == "--list-targets") {
                throw UsageError{"build: --list-targets takes nothing else"};
            } else {
                return takeDocumentOption(option, arguments, options);
            }
            return true;
        });
    if (!document) return EXIT_OK;
    if (!output) throw UsageError{"build: no OUTPUT given (use -o OUTPUT)"};
    const Target& target = targetName ? chosenTarget(*targetName) : nativeTarget();
    if (*output == *document || sameFile(*output, *document))
        throw UsageError{"build: OUTPUT is the DOCUMENT itself; choose another name"};

    // A program its owner made read-only is not replaced behind their back.
    struct stat existing {};
    if (stat(output->c_str(), &existing) == 0 && S_ISREG(existing.st_mode) &&
        (existing.st_mode & 0222) == 0) {
        reportError(*output + " is read-only; make it writable or remove it to build it again");
        return EXIT_DOCUMENT;
    }

    // Read once: DOCUMENT may be a pipe, which a second read finds empty.
    std::optional<ReadDocument> converted = readDocument(*document, options);
    if (!converted) return EXIT_DOCUMENT;
    if (target.kind == TargetKind::dosBuiltIn)
        return buildDosExecutable(*document, *output, *converted);
    std::optional<LoadedDocument> loaded = layoutDocument(*document, *converted);
    if (!loaded) return EXIT_DOCUMENT;
    if (target.kind == TargetKind::webPage) return buildWebPage(*output, *loaded);
    return buildFromStub(target, *document, *output, *loaded);
}

}  // namespace selfdoc::tool
