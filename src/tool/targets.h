// The targets `selfdoc build --target NAME` makes programs for. Each is a
// row of the table in targets.cpp holding all that differs between them:
// its name, how its stub is found and recognised (or the viewer selfdoc
// carries for it), the rule for its programs' file names and the builder
// that makes them. A new target is one more row.
#pragma once

#include <stdint.h>

#include <optional>
#include <string>
#include <vector>

#include "tool/command_line.h"
#include "tool/output_names.h"
#include "tool/stub_header.h"

namespace selfdoc::tool {

struct Target;

// What a builder makes a program of: the document read from `document`
// (messages name it), to be written to `output` for `target`.
struct BuildJob {
    const Target& target;
    const std::string& document;
    const std::string& output;
    // The builder may let go of its lines once it has laid out its image.
    ReadDocument& read;
};

// Writes the program of a job; answers the exit status.
using Builder = int (*)(const BuildJob& job);

// Why a target's programs cannot hold a document (too large for where its
// viewer keeps it); nothing when they can.
using DocumentRefusal = std::optional<std::string> (*)(const ReadDocument& document);

// A viewer selfdoc carries in itself rather than copying a stub: whether
// this build has it, the size of what it puts into a program, and why it
// is missing, with how to get it.
struct CarriedViewer {
    bool (*available)();
    uint32_t (*size)();
    const char* (*unavailableReason)();
};

struct Target {
    const char* name;
    const char* summary;
    // The prebuilt stub the programs are copies of, and what its header
    // must say; no file for a target whose viewer selfdoc carries.
    const char* stubFile = nullptr;
    StubHeader stub{};
    const CarriedViewer* carried = nullptr;
    // What is wrong with a program's file name there; none: any name does.
    OutputNameRule outputName = nullptr;
    // The builder refuses a document too large for its program with
    // figures of its own (the DOS segment holds less than an image may),
    // so the image's own "too large" finding is left to it.
    bool ownSizeLimit = false;
    // How its image stores the text (the DOS program's: code page 437).
    TextForm text = TextForm::utf8;
    // Its status line shows four digits of Row and its Go to line takes four
    // (the DOS program's): check's finding of more lines is for it.
    bool fourDigitRows = false;
    // Why its programs cannot hold a document; none: the image's own limit.
    DocumentRefusal refuses = nullptr;
    Builder build = nullptr;
};

// Every target selfdoc knows, installed or not.
const std::vector<Target>& knownTargets();
const Target* findTarget(const std::string& name);
// The target of the machine selfdoc runs on: the default of `build`.
const Target& nativeTarget();

// The file name of a target's stub ("stub-linux-x86_64"); empty for a
// target without one.
std::string stubFileName(const Target& target);
// Where the stub is looked for, in order: beside selfdoc (a build tree),
// then in lib/selfdoc beside its bin/ folder (an installed prefix).
std::vector<std::string> stubCandidates(const Target& target);
// The files that are selfdoc itself: this program, and the front program
// `selfdoc` that runs it, beside it (a build tree) or in the bin/ folder of
// its prefix (installed in lib/selfdoc).
std::vector<std::string> selfdocPrograms();

struct InstalledTarget {
    const Target* target;
    std::string stubPath;  // empty for a viewer selfdoc carries
    uint64_t size;         // of the stub, or of the viewer selfdoc carries
};

// The target when selfdoc can make programs for it: its stub found, or
// its viewer carried.
std::optional<InstalledTarget> installedTarget(const Target& target);
// Every installed target, in the table's order.
std::vector<InstalledTarget> installedTargets();
// The installed targets' names, comma-separated, or "none".
std::string installedTargetNames();
// One line a target: its name, its viewer's size, and what it is.
std::string targetListing();

// Why `target`'s programs cannot hold `document`: its own refusal, or
// else the image's; nothing when it can.
std::optional<std::string> documentRefusal(const Target& target, const ReadDocument& document);

// What is wrong with `stub` as the stub of `target`: not an executable of
// the target's format, or one for another machine or system; empty when
// it fits.
std::string stubMismatch(const Target& target, const std::vector<uint8_t>& stub);

}  // namespace selfdoc::tool
