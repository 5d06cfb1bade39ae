/*
 * Keeps the table of everything programs can be built for and answers questions about its rows:
 * which are installed, where their stubs lie, whether a document fits. A row gets its viewer
 * either from a stub file, searched for relative to the running program's own folder, or from
 * functions that report on a carried viewer. installedTarget decides between the two, and the
 * list, the names and the printed listing all go through it. Callers get pointers and references
 * into the table itself, which is constant and lasts as long as the program.
 */
#include "tool/targets.h"

#include <sys/stat.h>

#include <cstdio>

#include "authoring/image_writer.h"
#include "posix/own_file.h"
#include "text/number_text.h"
#include "tool/build_dos.h"
#include "tool/build_stub.h"
#include "tool/build_web.h"

namespace selfdoc::tool {
namespace {

const CarriedViewer DOS_VIEWER{dosTargetAvailable, dosViewerSize, dosUnavailableReason};
const CarriedViewer WEB_VIEWER{webTargetAvailable, webViewerSize, webUnavailableReason};

// The web page keeps its image in the browser's memory, which holds less
// than the hosted image's limit.
std::optional<std::string> webDocumentRefusal(const ReadDocument& document) {
    const std::optional<ImageError> refusal =
        imageRefusal(document.lines, WEB_MAX_TEXT_LENGTH, "the web page");
    if (!refusal) return std::nullopt;
    return refusal->message;
}

// Designated initializers must follow the order of the fields in Target, and a field left out
// keeps its default there. The order of the rows is the order of every list made from them.
const std::vector<Target> TARGETS = {
    {.name = "linux-x86_64",
     .summary = "Linux on x86-64, a static program",
     .stubFile = "stub-linux-x86_64",
     .stub = linuxElf(EM_X86_64),
     .build = buildFromStub},
    {.name = "linux-aarch64",
     .summary = "Linux on 64-bit ARM, a static program",
     .stubFile = "stub-linux-aarch64",
     .stub = linuxElf(EM_AARCH64),
     .build = buildFromStub},
    {.name = "linux-armhf",
     .summary = "Linux on 32-bit ARM (hard float), a static program",
     .stubFile = "stub-linux-armhf",
     .stub = linuxElf(EM_ARM),
     .build = buildFromStub},
    {.name = "linux-i686",
     .summary = "Linux on 32-bit x86, a static program",
     .stubFile = "stub-linux-i686",
     .stub = linuxElf(EM_386),
     .build = buildFromStub},
    {.name = "windows-x86_64",
     .summary = "a Windows console program",
     .stubFile = "stub-windows-x86_64.exe",
     .stub = windowsPe(PE_MACHINE_AMD64),
     .outputName = windowsNameProblem,
     .build = buildFromStub},
    {.name = "dos",
     .summary = "a DOS executable (NAME.EXE) for a 386 or later",
     .carried = &DOS_VIEWER,
     .outputName = dosNameProblem,
     .ownSizeLimit = true,
     .text = TextForm::cp437,
     .fourDigitRows = true,
     .refuses = dosDocumentRefusal,
     .build = buildDosExecutable},
    {.name = WEB_TARGET,
     .summary = "one web page (NAME.html) for any browser",
     .carried = &WEB_VIEWER,
     .outputName = webNameProblem,
     .refuses = webDocumentRefusal,
     .build = buildWebPage},
};

#if defined(__x86_64__)
// This must spell the name of a row exactly: nativeTarget dereferences what findTarget answers
// without a test for null.
constexpr char NATIVE_TARGET[] = "linux-x86_64";
#elif defined(__aarch64__)
constexpr char NATIVE_TARGET[] = "linux-aarch64";
#elif defined(__arm__)
constexpr char NATIVE_TARGET[] = "linux-armhf";
#elif defined(__i386__)
constexpr char NATIVE_TARGET[] = "linux-i686";
#else
#error "selfdoc has no target for the machine it is compiled for"
#endif

// This program's file: as /proc gives it, or where there is no /proc by
// the path it was started by (posix/own_file.h); empty when neither tells.
std::string ownFile() {
    char path[4096];
    int error = 0;
    return findOwnFile(nullptr, path, sizeof path, error) ? path : "";
}

std::string ownFolder() {
    const std::string path = ownFile();
    const size_t slash = path.find_last_of('/');
    // "/usr/bin/selfdoc" gives "/usr/bin". A path without a slash, the empty one included, gives
    // the current folder. "/selfdoc" gives an empty string, which still works because callers
    // append "/" and a name.
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

}  // namespace

const std::vector<Target>& knownTargets() { return TARGETS; }

const Target* findTarget(const std::string& name) {
    for (const Target& target : TARGETS)
        if (name == target.name) return &target;
    // An unknown name is an ordinary answer here, so callers that pass a user's word must test for
    // null.
    return nullptr;
}

const Target& nativeTarget() { return *findTarget(NATIVE_TARGET); }

std::string stubFileName(const Target& target) {
    return target.stubFile == nullptr ? "" : target.stubFile;
}

std::vector<std::string> stubCandidates(const Target& target) {
    const std::string name = stubFileName(target);
    if (name.empty()) return {};
    const std::string folder = ownFolder();
    // For a program in /usr/bin these are /usr/bin/stub-linux-x86_64 and
    // /usr/bin/../lib/selfdoc/stub-linux-x86_64. Neither is known to exist yet; installedTarget
    // tries them in turn.
    return {folder + "/" + name, folder + "/../lib/selfdoc/" + name};
}

std::vector<std::string> selfdocPrograms() {
    const std::string folder = ownFolder();
    // From /usr/lib/selfdoc the second path leads to /usr/bin/selfdoc. The paths are not looked up
    // or compared, so one may name no file and two may name the same file.
    std::vector<std::string> programs = {folder + "/selfdoc", folder + "/../../bin/selfdoc"};
    if (const std::string self = ownFile(); !self.empty()) programs.insert(programs.begin(), self);
    return programs;
}

std::optional<InstalledTarget> installedTarget(const Target& target) {
    // A carried viewer is settled here without looking at the disk, and its empty path is what
    // later tells it from a stub.
    if (const CarriedViewer* carried = target.carried) {
        if (!carried->available()) return std::nullopt;
        return InstalledTarget{&target, "", carried->size()};
    }
    for (const std::string& candidate : stubCandidates(target)) {
        struct stat info {};
        // stat follows symbolic links, so a link to a regular file counts, while a folder of that
        // name is passed over. The header is not read here; stubMismatch judges the contents.
        if (stat(candidate.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        return InstalledTarget{&target, candidate, static_cast<uint64_t>(info.st_size)};
    }
    return std::nullopt;
}

std::vector<InstalledTarget> installedTargets() {
    std::vector<InstalledTarget> installed;
    for (const Target& target : TARGETS)
        if (std::optional<InstalledTarget> found = installedTarget(target))
            installed.push_back(*found);
    return installed;
}

std::string installedTargetNames() {
    std::string names;
    for (const InstalledTarget& installed : installedTargets()) {
        if (!names.empty()) names += ", ";
        names += installed.target->name;
    }
    return names.empty() ? "none" : names;
}

std::string targetListing() {
    std::string out;
    for (const InstalledTarget& installed : installedTargets()) {
        const Target& target = *installed.target;
        // Besides the summary a line takes up to 77 characters, counting the default's note and
        // the newline, so a summary may have 82. A longer one could be cut by snprintf and lose
        // its newline.
        char line[160];
        // Every figure is the program of an empty document, as build
        // writes it: a document adds its bytes.
        uint64_t size = installed.size;
        // A stub's file size stands in when the size of its empty program cannot be worked out; a
        // carried viewer's size is used as it is.
        if (!installed.stubPath.empty())
            size = emptyProgramSize(installed.stubPath).value_or(installed.size);
        snprintf(line, sizeof line, "%-15s %9s bytes  %s%s%s\n", target.name,
                 withSeparators(size).c_str(), target.summary, ", empty; a document adds to it",
                 &target == &nativeTarget() ? " (the default)" : "");
        out += line;
    }
    return out;
}

std::optional<std::string> documentRefusal(const Target& target, const ReadDocument& document) {
    // A target's own rule replaces the general one instead of adding to it, so it must cover
    // whatever the image's limits would have caught.
    if (target.refuses != nullptr) return target.refuses(document);
    const std::optional<ImageError> refusal = imageRefusal(document.lines);
    if (!refusal) return std::nullopt;
    return refusal->message;
}

std::string stubMismatch(const Target& target, const std::vector<uint8_t>& stub) {
    // A row without a check, such as one with a carried viewer, has no stub to fit and so no
    // mismatch.
    if (target.stub.mismatch == nullptr) return "";
    return target.stub.mismatch(target.stub, stub, target.name);
}

}  // namespace selfdoc::tool
