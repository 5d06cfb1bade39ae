// selfdoc build: turns a text document into a standalone executable that
// shows it, by filling the document slot of a prebuilt viewer stub.
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

#include <iostream>

#include "authoring/document_check.h"
#include "authoring/output_file.h"
#include "authoring/stub_writer.h"
#include "tool/build_dos.h"
#include "tool/build_web.h"
#include "tool/command_line.h"
#include "tool/commands.h"

namespace selfdoc::tool {

const char BUILD_HELP[] =
    "usage: selfdoc build DOCUMENT -o OUTPUT [--dos | --target web] [--quiet]\n"
    "                     [--strict] [--banner TEXT] [--encoding utf-8|cp437]\n"
    "\n"
    "Writes OUTPUT, a standalone program that shows DOCUMENT (- for standard input)\n"
    "full-screen in the terminal. Run without arguments it needs nothing else: no\n"
    "files, no settings. When its standard output is not a terminal it prints the\n"
    "document as plain text.\n"
    "\n"
    "  -o, --output OUTPUT  the program to write; it is replaced only when complete\n"
    "  --dos                write a DOS executable (NAME.EXE) instead, for DOSBox,\n"
    "                       FreeDOS or any DOS on a 386 or later\n"
    "  --target web         write one self-contained web page (NAME.html) instead,\n"
    "                       for any browser, from a file or a web server, offline\n"
    "  --quiet              print nothing on success\n"
    "  --strict             fail on any warning: exit 1 and write nothing\n"
    "  --banner TEXT        the header's banner line (default: the document's file\n"
    "                       name); always UTF-8\n"
    "  --encoding ENC       utf-8 (default) or cp437: how DOCUMENT is written\n"
    "\n"
    "The warnings of selfdoc check go to standard error as a compiler prints them,\n"
    "  FILE:LINE:COL: warning: message\n"
    "and so does a warning for a DOS program not named NAME.EXE in 8.3 form. On\n"
    "success one line goes to standard output, the size being OUTPUT's:\n"
    "  wrote OUTPUT (N lines, M bytes, target T)\n"
    "\n"
    "Exit status: 0 success, 1 a document or file problem (or a warning, with\n"
    "--strict), 2 a usage error.\n";

namespace {

constexpr char STUB_NAME[] = "selfdoc-stub";
// Far above any stub's size, a sanitized build's included.
constexpr size_t STUB_SIZE_LIMIT = 256u << 20;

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

// What a build writes.
enum class Target { host, dos, web };

// The name of the target a program is built for: "dos", "web", or the
// system and processor of this machine as uname names them
// ("linux-x86_64"), which the viewer stub beside selfdoc was built for.
std::string targetName(Target target) {
    if (target == Target::dos) return "dos";
    if (target == Target::web) return WEB_TARGET;
    struct utsname machine{};
    if (uname(&machine) != 0) return "host";
    std::string name = std::string(machine.sysname) + "-" + machine.machine;
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name;
}

// A character DOS allows in a file name, as MS-DOS and FreeDOS take them.
bool isDosNameCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) ||
           std::string_view("!#$%&'()-@^_`{}~").find(c) != std::string_view::npos;
}

// DOS starts a program only by an 8.3 name, NAME.EXE with a NAME of 1 to 8
// characters DOS allows, in either case.
bool isDosProgramName(const std::string& fileName) {
    const size_t dot = fileName.find('.');
    if (dot == std::string::npos || dot == 0 || dot > 8) return false;
    std::string extension = fileName.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return extension == "EXE" &&
           std::all_of(fileName.begin(), fileName.begin() + static_cast<long>(dot),
                       isDosNameCharacter);
}

// An 8.3 name for `fileName`: its first part, in the characters DOS
// allows, capitals, at most 8 of them, and .EXE.
std::string dosProgramNameFor(const std::string& fileName) {
    std::string name;
    for (const char c : fileName.substr(0, fileName.find('.'))) {
        if (name.size() == 8) break;
        if (isDosNameCharacter(c))
            name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return (name.empty() ? "DOCUMENT" : name) + ".EXE";
}

// The warnings of a build, as `selfdoc check` and a compiler print them.
std::vector<std::string> buildWarnings(const std::string& document, const std::string& output,
                                       Target target, const ReadDocument& read,
                                       const DocumentOptions& options) {
    std::vector<std::string> warnings;
    const CheckReport report = checkDocument(read.source, options.encoding);
    for (const Finding& finding : report.findings)
        if (finding.severity == Severity::warning)
            warnings.push_back(placeInDocument(document, finding.line, finding.column) +
                               ": warning: " + finding.message);
    const std::string fileName = baseName(output);
    if (target == Target::dos && !isDosProgramName(fileName))
        warnings.push_back(output + ": warning: not an 8.3 name ending in .EXE, so DOS cannot "
                                    "start it; name it such as " + dosProgramNameFor(fileName));
    return warnings;
}

// Writes the program for `read`, the document at `document`, to `output`;
// answers the exit status.
int writeProgram(const std::string& document, const std::string& output, Target target,
                 const ReadDocument& read) {
    if (target == Target::dos) return buildDosExecutable(document, output, read);
    std::optional<LoadedDocument> loaded = layoutDocument(document, read);
    if (!loaded) return EXIT_DOCUMENT;
    if (target == Target::web) return buildWebPage(output, *loaded);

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
    if (!readFile(stubPath, stub, error, STUB_SIZE_LIMIT, "a viewer stub")) {
        reportError(error);
        return EXIT_DOCUMENT;
    }
    StubResult program = fillStub(std::vector<uint8_t>(stub.begin(), stub.end()), loaded->image,
                                  loaded->header);
    if (!program.ok()) {
        reportError(program.stubDamaged
                        ? "the viewer stub " + stubPath + " is damaged: " + program.error +
                              "; reinstall selfdoc"
                        : documentName(document) + ": " + program.error);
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
    std::optional<std::string> output;
    bool dos = false;
    std::optional<std::string> targetOption;
    bool quiet = false;
    bool strict = false;
    DocumentOptions options;
    const std::optional<std::string> document =
        readCommandLine(arguments, BUILD_HELP, [&](const std::string& option) {
            if (option == "-o" || option == "--output") {
                output = arguments.value(option);
            } else if (option == "--dos") {
                dos = true;
            } else if (option == "--target") {
                targetOption = arguments.value(option);
                if (*targetOption != WEB_TARGET)
                    throw UsageError{"build: unknown target '" + *targetOption + "' (known: web)"};
            } else if (option == "--quiet") {
                quiet = true;
            } else if (option == "--strict") {
                strict = true;
            } else {
                return takeDocumentOption(option, arguments, options);
            }
            return true;
        });
    if (!document) return EXIT_OK;
    if (!output) throw UsageError{"build: no OUTPUT given (use -o OUTPUT)"};
    if (output->empty()) throw UsageError{"build: OUTPUT is an empty name"};
    if (*output == STANDARD_INPUT)
        throw UsageError{"build: OUTPUT cannot be standard output (-); give a file name"};
    if (dos && targetOption) throw UsageError{"build: --dos and --target exclude each other"};
    const Target target = dos ? Target::dos : targetOption ? Target::web : Target::host;
    if (*output == *document || sameFile(*output, *document))
        throw UsageError{"build: OUTPUT is the DOCUMENT itself; choose another name"};
    // Every build copies the stub: one written over would break them all.
    for (const std::string& stub : stubCandidates())
        if (sameFile(*output, stub))
            throw UsageError{"build: OUTPUT is selfdoc's viewer stub " + stub +
                             ", which every build copies; choose another name"};
    if (sameFile(*output, "/proc/self/exe"))
        throw UsageError{"build: OUTPUT is selfdoc itself; choose another name"};
    if (const std::optional<std::string> problem = outputProblem(*output)) {
        reportError(*problem);
        return EXIT_DOCUMENT;
    }

    // A program its owner made read-only is not replaced behind their back.
    struct stat existing{};
    if (stat(output->c_str(), &existing) == 0 && S_ISREG(existing.st_mode) &&
        (existing.st_mode & 0222) == 0) {
        reportError(*output + " is read-only; make it writable or remove it to build it again");
        return EXIT_DOCUMENT;
    }

    // Read once: DOCUMENT may be a pipe, which a second read finds empty.
    std::optional<ReadDocument> converted = readDocument(*document, options);
    if (!converted) return EXIT_DOCUMENT;
    const std::vector<std::string> warnings =
        buildWarnings(*document, *output, target, *converted, options);
    for (const std::string& warning : warnings) std::cerr << warning << "\n";
    if (strict && !warnings.empty()) {
        reportError("build: " + std::to_string(warnings.size()) +
                    (warnings.size() == 1 ? " warning" : " warnings") + " with --strict; " +
                    *output + " not written");
        return EXIT_DOCUMENT;
    }
    const int status = writeProgram(*document, *output, target, *converted);
    if (status == EXIT_OK && !quiet) {
        struct stat written{};
        const uint64_t bytes =
            stat(output->c_str(), &written) == 0 ? static_cast<uint64_t>(written.st_size) : 0;
        std::cout << "wrote " << *output << " (" << converted->lines.size()
                  << (converted->lines.size() == 1 ? " line, " : " lines, ") << bytes
                  << " bytes, target " << targetName(target) << ")\n";
    }
    return status;
}

}  // namespace selfdoc::tool
