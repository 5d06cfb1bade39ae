// selfdoc build: turns a text document into a standalone executable that
// shows it, by filling the document slot of a prebuilt viewer stub.
#include <sys/stat.h>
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
#include "tool/document_source.h"
#include "tool/targets.h"

namespace selfdoc::tool {

const char BUILD_HELP[] =
    "usage: selfdoc build DOCUMENT -o OUTPUT [--target NAME | --dos] [--quiet]\n"
    "                     [--strict] [--banner TEXT] [--from markdown|text]\n"
    "                     [--width N] [--encoding utf-8|cp437]\n"
    "       selfdoc build --list-targets\n"
    "\n"
    "Writes OUTPUT, a standalone program that shows DOCUMENT (- for standard input)\n"
    "full-screen in the terminal. Run without arguments it needs nothing else: no\n"
    "files, no settings, no libraries. When its standard output is not a terminal\n"
    "it prints the document as plain text.\n"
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
    "                       of the program each makes for an empty document (as\n"
    "                       the line on success gives it); a Linux or Windows\n"
    "                       program has that size whatever its document\n"
    "  --quiet              print nothing on success\n"
    "  --strict             fail on any warning: exit 1 and write nothing\n"
    "  --banner TEXT        the header's banner line (default: the document's file\n"
    "                       name); always UTF-8\n"
    "  --from FORMAT        markdown or text (selfdoc's markup); by default a\n"
    "                       DOCUMENT named NAME.md or NAME.markdown is Markdown\n"
    "  --width N            the cells Markdown is wrapped to, 20 to 80 (default 78)\n"
    "  --encoding ENC       utf-8 (default) or cp437: how DOCUMENT is written\n"
    "\n"
    "Every error and warning of selfdoc check goes to standard error in one pass,\n"
    "as a compiler prints them,\n"
    "  FILE:LINE:COL: error: message\n"
    "  FILE:LINE:COL: warning: message\n"
    "and so does a warning for an OUTPUT the target's system does not start by its\n"
    "name (dos: an 8.3 NAME.EXE; web: NAME.html or NAME.htm; windows-x86_64:\n"
    "NAME.exe). With an error a summary follows and nothing is written. On\n"
    "success one line goes to standard output, the size being OUTPUT's:\n"
    "  wrote OUTPUT (N lines, M bytes, target T)\n"
    "\n"
    "Exit status: 0 success, 1 a document or file problem (or a warning, with\n"
    "--strict), 2 a usage error.\n";

namespace {

// Far above any stub's size, a sanitized build's included.
constexpr size_t STUB_SIZE_LIMIT = 256u << 20;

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
    if (!readFile(stubPath, stub, error, STUB_SIZE_LIMIT, "a viewer stub")) {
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
                                        : documentName(document) + ": " + program.error);
        return EXIT_DOCUMENT;
    }
    if (!replaceFile(output, program.program, true, error)) {
        reportError(error);
        return EXIT_DOCUMENT;
    }
    return EXIT_OK;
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

bool endsWithCaseBlind(const std::string& name, const std::string& ending) {
    if (name.size() < ending.size()) return false;
    return std::equal(ending.begin(), ending.end(), name.end() - static_cast<long>(ending.size()),
                      [](char a, char b) {
                          return std::tolower(static_cast<unsigned char>(a)) ==
                                 std::tolower(static_cast<unsigned char>(b));
                      });
}

// What is wrong with OUTPUT's name for the target: a DOS program must have
// an 8.3 name ending in .EXE, a web page a name a browser opens as a page,
// a Windows program one that Windows starts. Empty when nothing is.
std::string outputNameWarning(const std::string& output, const Target& target) {
    const std::string fileName = baseName(output);
    switch (target.kind) {
        case TargetKind::dosBuiltIn:
            if (isDosProgramName(fileName)) return "";
            return output +
                   ": warning: not an 8.3 name ending in .EXE, so DOS cannot start it; name it "
                   "such as " +
                   dosProgramNameFor(fileName);
        case TargetKind::webPage:
            if (endsWithCaseBlind(fileName, ".html") || endsWithCaseBlind(fileName, ".htm"))
                return "";
            return output +
                   ": warning: not a name ending in .html or .htm, so a browser opening the file "
                   "may show its source instead of the page; name it such as " +
                   fileName.substr(0, fileName.find('.')) + ".html";
        case TargetKind::peStub:
            if (endsWithCaseBlind(fileName, ".exe")) return "";
            return output +
                   ": warning: not a name ending in .exe, so Windows does not start it as a "
                   "program; name it such as " +
                   fileName.substr(0, fileName.find('.')) + ".exe";
        case TargetKind::elfStub:
            return "";
    }
    return "";
}

const char* severityWord(Severity severity) {
    return severity == Severity::error ? "error" : "warning";
}

// Writes the program for `read`, the document at `document`, to `output`;
// answers the exit status.
int writeProgram(const std::string& document, const std::string& output, const Target& target,
                 const ReadDocument& read) {
    if (target.kind == TargetKind::dosBuiltIn) return buildDosExecutable(document, output, read);
    std::optional<LoadedDocument> loaded = layoutDocument(document, read);
    if (!loaded) return EXIT_DOCUMENT;
    if (target.kind == TargetKind::webPage) return buildWebPage(output, *loaded);
    return buildFromStub(target, document, output, *loaded);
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
    bool quiet = false;
    bool strict = false;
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
    const Target& target = targetName ? chosenTarget(*targetName) : nativeTarget();
    if (*output == *document || sameFile(*output, *document))
        throw UsageError{"build: OUTPUT is the DOCUMENT itself; choose another name"};
    // Every build copies a stub: one written over would break them all.
    for (const Target& known : knownTargets())
        for (const std::string& stub : stubCandidates(known))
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
    struct stat existing {};
    if (stat(output->c_str(), &existing) == 0 && S_ISREG(existing.st_mode) &&
        (existing.st_mode & 0222) == 0) {
        reportError(*output + " is read-only; make it writable or remove it to build it again");
        return EXIT_DOCUMENT;
    }

    // Read once: DOCUMENT may be a pipe, which a second read finds empty.
    std::string contents;
    std::string error;
    if (!readFile(*document, contents, error)) {
        reportError(error);
        return EXIT_DOCUMENT;
    }
    options.strict = strict;
    const PreparedDocument prepared = prepareDocument(contents, *document, options);
    // Every error and warning of the document in one pass, as check finds
    // them, and then the name's.
    CheckReport report = checkPrepared(prepared, options);
    // The DOS program's segment holds less than an image's limit: its
    // writer refuses a document too large with both figures.
    if (report.tooLarge && target.kind == TargetKind::dosBuiltIn)
        report.findings.erase(std::find_if(
            report.findings.begin(), report.findings.end(),
            [](const Finding& f) { return f.severity == Severity::error && f.line == 0; }));
    size_t errors = 0;
    size_t warnings = 0;
    for (const Finding& finding : report.findings) {
        if (finding.severity == Severity::note) continue;
        ++(finding.severity == Severity::error ? errors : warnings);
        std::cerr << placeInDocument(*document, finding.line, finding.column) << ": "
                  << severityWord(finding.severity) << ": " << finding.message << "\n";
    }
    if (const std::string warning = outputNameWarning(*output, target); !warning.empty()) {
        std::cerr << warning << "\n";
        ++warnings;
    }
    if (errors > 0 || (strict && warnings > 0)) {
        const auto counted = [](size_t n, const char* what) {
            return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
        };
        reportError("build: " + documentName(*document) + ": " + counted(errors, "error") + ", " +
                    counted(warnings, "warning") + (errors == 0 ? " with --strict" : "") + "; " +
                    *output + " not written");
        return EXIT_DOCUMENT;
    }
    ConvertedText lines = convertText(prepared.markup, options.encoding);
    if (!lines.ok()) {  // check has reported every error; this is a last guard
        reportDocumentError(*document, *lines.error);
        return EXIT_DOCUMENT;
    }
    const std::optional<ReadDocument> converted =
        ReadDocument{prepared.markup, std::move(lines.lines), documentHeader(*document, options)};
    const int status = writeProgram(*document, *output, target, *converted);
    if (status == EXIT_OK && !quiet) {
        struct stat written {};
        const uint64_t bytes =
            stat(output->c_str(), &written) == 0 ? static_cast<uint64_t>(written.st_size) : 0;
        std::cout << "wrote " << *output << " (" << converted->lines.size()
                  << (converted->lines.size() == 1 ? " line, " : " lines, ") << bytes
                  << " bytes, target " << target.name << ")\n";
    }
    return status;
}

}  // namespace selfdoc::tool
