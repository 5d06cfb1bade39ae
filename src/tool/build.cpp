// selfdoc build: turns a text document into a standalone executable that
// shows it. The command checks OUTPUT and prints the warnings; the chosen
// target's builder (targets.cpp) makes the program.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <iostream>

#include "authoring/document_check.h"
#include "authoring/output_file.h"
#include "tool/command_line.h"
#include "tool/commands.h"
#include "tool/document_source.h"
#include "tool/targets.h"

namespace selfdoc::tool {

// readCommandLine receives this text from runBuild. It states behaviour coded elsewhere, so a
// change there has to be made here too: the "wrote OUTPUT (N lines, M bytes, target T)" line is
// assembled at the end of runBuild, and the error and warning lines in reportFindings.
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
    "                       the line on success gives it); a document adds its\n"
    "                       bytes\n"
    "  --quiet              print nothing on success\n"
    "  --strict             every warning is an error (the document's, OUTPUT's\n"
    "                       name, a --banner cut): exit 1 and write nothing\n"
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

// The target --target names, which must be installed; a usage error lists
// the installed ones otherwise.
const Target& chosenTarget(const std::string& name) {
    // Two failures are kept apart: a name that findTarget does not know, and a known target that
    // is not installed here. Both end as a usage error with the installed names, but the second
    // can also say why.
    const Target* target = findTarget(name);
    if (target == nullptr)
        throw UsageError{"build: unknown target '" + name +
                         "'; the installed targets are: " + installedTargetNames()};
    if (!installedTarget(*target)) {
        const std::string installed = "; the installed targets are: " + installedTargetNames();
        // A target with `carried` set has no stub file to look for, so it gives its own reason.
        // Otherwise the message names the paths where a stub was looked for.
        if (target->carried != nullptr)
            throw UsageError{"build: " + std::string(target->carried->unavailableReason()) +
                             installed};
        std::string where;
        // Candidates a and b give " (no a nor b)". Without candidates `where` stays empty, and the
        // closing bracket is left out with the opening one.
        for (const std::string& candidate : stubCandidates(*target))
            where += (where.empty() ? " (no " : " nor ") + candidate;
        if (!where.empty()) where += ")";
        throw UsageError{"build: the target " + name + " is not installed" + where + installed};
    }
    return *target;
}

// A note would come out as "warning" here; reportFindings skips notes before it asks for the word.
const char* severityWord(Severity severity) {
    return severity == Severity::error ? "error" : "warning";
}

// Refuses as OUTPUT (a usage error) the DOCUMENT and selfdoc's own files:
// its stubs and its programs.
void refuseOwnFilesAsOutput(const std::string& output, const std::string& document) {
    // These refusals throw, so they end the command before DOCUMENT is read or OUTPUT touched.
    if (isDocumentsFile(output, document))
        throw UsageError{"build: OUTPUT is the DOCUMENT itself; choose another name"};
    // Every build copies a stub: one written over would break them all.
    for (const Target& known : knownTargets())
        for (const std::string& stub : stubCandidates(known))
            if (sameFile(output, stub))
                throw UsageError{"build: OUTPUT is selfdoc's viewer stub " + stub +
                                 ", which every build copies; choose another name"};
    for (const std::string& program : selfdocPrograms())
        if (sameFile(output, program))
            throw UsageError{"build: OUTPUT is selfdoc itself; choose another name"};
}

// Prints every error and warning of the document in `report`, and then
// those of the command line: OUTPUT's name, a --banner cut to the header
// (the banner left is the rest). With an error (every warning is one with
// --strict) a summary follows and the answer is false: nothing may be
// written.
bool reportFindings(const CheckReport& report, const std::string& document,
                    const std::string& output, const Target& target, DocumentOptions& options) {
    const bool strict = options.strict;
    size_t errors = 0;
    size_t warnings = 0;
    for (const Finding& finding : report.findings) {
        // Notes are left to selfdoc check: they neither stop a build nor enter the counts below.
        if (finding.severity == Severity::note) continue;
        // A finding marked dosOnly matters just to a target whose row numbers have four digits;
        // for others it is neither printed nor counted.
        if (finding.dosOnly && !target.fourDigitRows) continue;
        // The conditional yields the counter itself, not a copy, so the increment lands in
        // `errors` or `warnings`. `strict` is not consulted here: a document's warning counts as
        // an error if its finding already carries that severity, which is why options.strict has
        // to be set before checkPrepared runs.
        ++(finding.severity == Severity::error ? errors : warnings);
        std::cerr << placeInDocument(document, finding.line, finding.column) << ": "
                  << severityWord(finding.severity) << ": " << finding.message << "\n";
    }
    // Problems of the command line have no Finding, so --strict is applied here, both to the count
    // and to the wording.
    const auto commandWarning = [&](const std::string& where, const std::string& message) {
        ++(strict ? errors : warnings);
        std::cerr << where << (strict ? ": error: " : ": warning: ") << message
                  << (strict ? " (an error with --strict)" : "") << "\n";
    };
    // A target without an outputName function takes any name. The function sees just the last part
    // of the path, so the directories in OUTPUT do not matter to it.
    if (target.outputName != nullptr)
        if (const std::optional<std::string> problem = target.outputName(baseName(output)))
            commandWarning(output, *problem);
    // This changes the caller's options: the banner is shortened here, before runBuild passes the
    // same options to convertPrepared. An answer from bannerCut implies that a banner is set, so
    // it is dereferenced without a test.
    if (const std::optional<std::string> cut = bannerCut(options)) {
        commandWarning("selfdoc", *cut);
        options.banner->resize(BANNER_LENGTH);
    }
    // One error and two warnings end in "1 error, 2 warnings; OUTPUT not written". Warnings alone
    // do not get here, and the build goes on.
    if (errors > 0) {
        const auto counted = [](size_t n, const char* what) {
            return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
        };
        reportError("build: " + documentName(document) + ": " + counted(errors, "error") + ", " +
                    counted(warnings, "warning") + (strict ? " with --strict" : "") + "; " +
                    output + " not written");
        return false;
    }
    return true;
}

}  // namespace

// Works in stages, each needing the one before: parse the options, settle the target, check
// OUTPUT, read and prepare DOCUMENT, report its findings, convert it, and hand it to the target's
// builder. Misuse of the command leaves as a thrown UsageError; problems with files or the
// document are reported and returned as EXIT_DOCUMENT.
int runBuild(Arguments& arguments) {
    // Handled ahead of readCommandLine because it needs neither DOCUMENT nor OUTPUT. It counts
    // just as the first argument; met later, among other options, it is a usage error.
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
                // Naming the same target twice is accepted, two different ones are not: "--dos
                // --target dos" passes, "--dos --target web" is refused.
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
                // What remains may be an option that build shares with other commands. The answer
                // tells readCommandLine whether the option was taken.
                return takeDocumentOption(option, arguments, options);
            }
            return true;
        });
    // An empty answer means the command is already finished, not that it failed, so this test has
    // to come before the one for a missing OUTPUT.
    if (!document) return EXIT_OK;
    if (!output) throw UsageError{"build: no OUTPUT given (use -o OUTPUT)"};
    if (output->empty()) throw UsageError{"build: OUTPUT is an empty name"};
    if (*output == STANDARD_INPUT)
        throw UsageError{"build: OUTPUT cannot be standard output (-); give a file name"};
    // The default target does not pass through chosenTarget, so its installation is not tested
    // here. When its stub is missing, buildFromStub reports that later.
    const Target& target = targetName ? chosenTarget(*targetName) : nativeTarget();
    refuseOwnFilesAsOutput(*output, *document);
    // OUTPUT is examined before DOCUMENT is read, so a bad name is reported without first
    // consuming standard input.
    if (const std::optional<std::string> problem = outputProblem(*output)) {
        reportError(*problem);
        return EXIT_DOCUMENT;
    }

    // Read once: DOCUMENT may be a pipe, which a second read finds empty.
    std::string contents;
    std::string error;
    if (!readFile(*document, contents, error)) {
        reportError(error);
        return EXIT_DOCUMENT;
    }
    // Both fields must be set before the three calls below that take `options`: preparing,
    // checking and converting have to agree on strictness and on the target's form of text.
    options.strict = strict;
    options.form = target.text;
    PreparedDocument prepared = prepareDocument(contents, *document, options);
    std::string().swap(contents);  // the prepared text stands for it now
    // Every error and warning of the document in one pass, as check finds
    // them, and then the name's.
    CheckReport report = checkPrepared(prepared, options);
    // The DOS program's segment holds less than an image's limit: its
    // writer refuses a document too large with both figures.
    if (report.tooLarge && target.ownSizeLimit) {
        const auto tooLarge = std::find_if(
            report.findings.begin(), report.findings.end(),
            [](const Finding& f) { return f.severity == Severity::error && f.line == 0; });
        if (tooLarge != report.findings.end()) report.findings.erase(tooLarge);
    }
    if (!reportFindings(report, *document, *output, target, options)) return EXIT_DOCUMENT;
    // check has reported every error; converting again is a last guard.
    std::optional<ReadDocument> converted = convertPrepared(*document, prepared, options);
    if (!converted) return EXIT_DOCUMENT;
    prepared = PreparedDocument{};  // the converted lines stand for it now
    // Counted before the builder runs, since a builder may empty the lines: buildFromStub swaps
    // them away once its image is laid out.
    const size_t lineCount = converted->lines.size();
    const int status = target.build(BuildJob{target, *document, *output, *converted});
    if (status == EXIT_OK && !quiet) {
        struct stat written {};
        // The size is that of the file on disk. If stat fails the line shows 0 bytes, and the
        // build still counts as a success.
        const uint64_t bytes =
            stat(output->c_str(), &written) == 0 ? static_cast<uint64_t>(written.st_size) : 0;
        std::cout << "wrote " << *output << " (" << lineCount
                  << (lineCount == 1 ? " line, " : " lines, ") << bytes << " bytes, target "
                  << target.name << ")\n";
    }
    // The builder's status is passed on unchanged, so a target whose program is not carried can
    // still end in EXIT_USAGE here.
    return status;
}

}  // namespace selfdoc::tool
