// The DOS executable checker, and the emulated PC of dosreplay, on arbitrary
// bytes taken as a .EXE file (the seed corpus holds real executables for the
// fuzzer to damage). The bytes sit in a heap block of exactly their size, so
// AddressSanitizer reports any read outside them.
//
// A refusal must come with a message. An accepted file must hold a document
// image that locateDosDocument finds, that lies inside the file and closes
// its load module, that is laid out for the segment offset it sits at, that
// validateSegmentImage accepts, and that leaves the stack its reserve below the top
// of the segment. An accepted file then runs in the emulator with a short
// key script: whatever its code does, the run must end (the program ends,
// the keys run out, or the harness stops it with a reason) without the
// harness itself failing.
#include <errno.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "authoring/dos_flat_image.h"
#include "authoring/mz_writer.h"
#include "console/key_names.h"
#include "document/document_image.h"
#include "document/image_validator.h"
#include "document/little_endian.h"
#include "dos_machine.h"
#include "fuzz/checking_console.h"

// mz_writer.cpp refers to the flat image selfdoc carries, which only the
// g++ build makes (the real-mode link needs g++). The checker and the
// harness never use it, so this target links an empty one.
namespace selfdoc {
extern const uint8_t DOS_FLAT_IMAGE[] = {0};
extern const uint32_t DOS_FLAT_IMAGE_SIZE = 0;
}  // namespace selfdoc

namespace {

using namespace selfdoc;
using selfdoc::fuzz::fail;

// The folder file names are confined to while the emulator runs, or empty
// outside a run. The emulated program names its files itself, and damaged
// code names any it likes ("/etc/passwd", "../x"), which the harness takes
// relative to RunOptions::directory exactly as typed. This target is linked
// with --wrap=fopen, so every fopen of the harness comes here, and one
// outside the folder is refused as DOS refuses an access (EACCES).
std::string confinedTo;

}  // namespace

extern "C" FILE* __real_fopen(const char* path, const char* mode);

extern "C" FILE* __wrap_fopen(const char* path, const char* mode) {
    if (!confinedTo.empty()) {
        const std::string prefix = confinedTo + "/";
        const std::string name = strncmp(path, prefix.c_str(), prefix.size()) == 0
                                     ? std::string(path + prefix.size())
                                     : std::string();
        if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) {
            errno = EACCES;
            return nullptr;
        }
    }
    return __real_fopen(path, mode);
}

// Unicorn 2.0 never frees the bitmap it allocates in
// tb_invalidate_phys_page_fast when the emulated program writes to a page
// that holds translated code, as damaged code does; uc_close leaves it.
// That leak is the engine's, not the harness's.
extern "C" const char* __lsan_default_suppressions() { return "leak:libunicorn.so\n"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }

namespace {

// Keys that make the emulated viewer draw, move, search and go to a line,
// then quit; a damaged program may stop at any of them.
const std::vector<Key>& keyScript() {
    static const std::vector<Key> keys = [] {
        std::vector<Key> parsed;
        std::string error;
        if (!parseKeyScript("PgDn End Up Right Left Home F e Enter N 1 Enter Esc", parsed, error))
            fail("the key script does not parse");
        return parsed;
    }();
    return keys;
}

// Wall time the emulator may run one input. The genuine viewer waits for
// its first key within milliseconds; damaged code that loops is stopped.
constexpr uint32_t RUN_MILLISECONDS = 250;

void checkAccepted(std::span<const uint8_t> bytes) {
    const std::optional<DosDocumentLocation> location = locateDosDocument(bytes);
    if (!location)
        fail("checkDosExecutable accepted a file where locateDosDocument finds no document");
    const size_t moduleSize = bytes.size() - MZ_HEADER_SIZE;
    const uint32_t offset = location->imageHeaderOffset;
    if (offset < DOS_ORIGIN + DOS_SPACE_LINES_OFFSET + DOS_SPACE_LINES_SIZE + DOS_HEADER_TEXT_SIZE)
        fail("the document image header at segment offset %ld overlaps the fixed opening", offset);
    const size_t at = offset - DOS_ORIGIN;  // index in the load module
    if (at + location->imageSize != moduleSize)
        fail(
            "the document image at module byte %ld of %ld bytes does not close the %ld-byte load "
            "module",
            static_cast<long>(at), location->imageSize, static_cast<long>(moduleSize));
    if (location->imageSize < SEGMENT_IMAGE_HEADER_SIZE)
        fail("the located document image is %ld bytes, shorter than its header",
             location->imageSize);
    const uint8_t* image = bytes.data() + MZ_HEADER_SIZE + at;
    if (!validateSegmentImage(image, location->imageSize).ok())
        fail("the located document image is refused by validateSegmentImage");
    // The viewer addresses the text by segment offset: the image must be
    // laid out for the place it is loaded at, its first text byte's segment
    // position being the line table's offset less the text's length.
    const uint16_t origin =
        static_cast<uint16_t>(readLittleEndian16(image + 4) - readLittleEndian16(image));
    if (origin != offset + SEGMENT_IMAGE_HEADER_SIZE)
        fail("the document image is laid out for origin %ld but its text sits at %ld", origin,
             offset + SEGMENT_IMAGE_HEADER_SIZE);
    // The stack grows down from the top of the segment over whatever lies
    // there; the builder keeps DOS_STACK_RESERVE bytes free for it.
    if (offset + location->imageSize > SEGMENT_SIZE - DOS_STACK_RESERVE)
        fail(
            "an accepted executable's document image ends at segment offset %ld, inside the "
            "%ld bytes kept for the stack",
            offset + location->imageSize, DOS_STACK_RESERVE);
}

void runInEmulator(std::span<const uint8_t> bytes) {
    const std::string& folder = selfdoc::fuzz::ScratchFolder::instance().path();
    dosreplay::RunOptions options;
    options.keys = keyScript();
    options.directory = folder;
    options.timeoutMilliseconds = RUN_MILLISECONDS;
    confinedTo = folder;
    const dosreplay::RunResult result = dosreplay::runExecutable(bytes, options);
    confinedTo.clear();
    selfdoc::fuzz::ScratchFolder::instance().empty();

    if (result.keysRead > options.keys.size())
        fail("the harness handed out %ld keys of a %ld-key script",
             static_cast<long>(result.keysRead), static_cast<long>(options.keys.size()));
    switch (result.end) {
        case dosreplay::RunEnd::terminated:
        case dosreplay::RunEnd::keysRanOut:
            if (!result.error.empty()) fail("a run that ended normally carries an error");
            break;
        case dosreplay::RunEnd::failed:
            if (result.error.empty()) fail("a failed run without a reason");
            if (result.error.rfind("not an executable this harness runs", 0) == 0)
                fail("the harness refused an executable checkDosExecutable accepts");
            break;
        default:
            fail("the run ended in an unknown way (%ld)", static_cast<long>(result.end));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const selfdoc::fuzz::ExactBuffer buffer(data, size);
    const std::span<const uint8_t> bytes(buffer.data(), buffer.size());
    const std::optional<std::string> problem = checkDosExecutable(bytes);
    if (problem) {
        if (problem->empty()) fail("a refusal without a message");
        return 0;
    }
    checkAccepted(bytes);
    runInEmulator(bytes);
    return 0;
}
