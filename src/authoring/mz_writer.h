// Lays out the DOS executable of a document: a 64-byte MZ header and the
// load module, which is the prebuilt flat image of the viewer (origin 0x100
// of one 64 KiB segment) with the header line filled in, followed by the
// document image placed for that segment.
#pragma once

#include <stdint.h>

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "authoring/image_writer.h"
#include "document/header_text.h"

namespace selfdoc {

// The fixed layout of the executable and its load module.
constexpr uint32_t MZ_HEADER_SIZE = 64;
constexpr uint16_t DOS_ORIGIN = 0x0100;         // segment offset of the load module
constexpr uint16_t DOS_START_SEGMENT = 0xFFF0;  // CS and SS, relative to the load segment
constexpr uint16_t DOS_STACK_POINTER = 0xFFFE;
constexpr uint16_t DOS_MAX_ALLOCATION = 0xFFFF;
constexpr uint32_t DOS_SEGMENT_PARAGRAPHS = 0x1000;  // load module and extra memory: 64 KiB
// The load module opens with "call" (E8 and a 16-bit displacement) and
// INT 20h, then the space lines: 36, 33, 48, 47, 53, 33 and 47 spaces,
// each closed by CR LF, and 0x1A.
constexpr uint32_t DOS_SPACE_LINES_OFFSET = 5;
constexpr uint32_t DOS_SPACE_LINES_SIZE = 312;
constexpr uint8_t DOS_SPACE_LINE_LENGTHS[7] = {36, 33, 48, 47, 53, 33, 47};
// The flat image ends with the 80-byte header line; the document image
// header follows it at once.
constexpr uint32_t DOS_HEADER_TEXT_SIZE = HEADER_LENGTH;
// Bytes kept free below the top of the segment for the stack: the deepest
// use the emulator measures over every test script with a wide margin for
// the BIOS, DOS and the hardware interrupts, which run on the same stack.
constexpr uint32_t DOS_STACK_RESERVE = 1024;

// The space lines as they stand in the load module.
std::vector<uint8_t> dosSpaceLines();

// Figures of a flat image: where the document image header goes and how
// large a document image can be.
struct DosCapacity {
    uint32_t imageHeaderOffset;  // segment offset of the document image header
    uint32_t largestImage;       // bytes of header, text and line table that fit
};

// Answers the figures of `flatImage`, or a description of what is wrong
// with it in `problem`.
std::optional<DosCapacity> dosCapacity(std::span<const uint8_t> flatImage, std::string& problem);

struct DosExecutable {
    std::vector<uint8_t> bytes;       // the .EXE file
    std::optional<ImageError> error;  // set when the document cannot be built
    bool flatImageDamaged = false;    // the error is the flat image's, not the document's

    bool ok() const { return !error; }
};

// Builds the executable from a flat image and the document's lines, as
// convertText makes them. Refuses a document that does not fit between the
// image's start and the stack, naming its size and the largest that fits.
DosExecutable layoutDosExecutable(std::span<const uint8_t> flatImage,
                                  const std::vector<std::vector<uint8_t>>& lines,
                                  const HeaderText& header);
// The same from the document's source text, converted first.
DosExecutable layoutDosExecutable(std::span<const uint8_t> flatImage, std::string_view input,
                                  Encoding encoding, const HeaderText& header);

// The flat image selfdoc carries.
std::span<const uint8_t> dosFlatImage();

// Checks that `bytes` is an executable laid out as layoutDosExecutable
// lays it out: the MZ header field by field, the opening call and INT 20h,
// the space lines and a sound document image at the end of the load
// module. Answers nothing when it is, else what is wrong.
std::optional<std::string> checkDosExecutable(std::span<const uint8_t> bytes);

// Where checkDosExecutable found the document image in a sound executable.
struct DosDocumentLocation {
    uint32_t imageHeaderOffset;  // segment offset of the document image header
    uint32_t imageSize;          // header, text and line table
};
std::optional<DosDocumentLocation> locateDosDocument(std::span<const uint8_t> bytes);

struct DosWriteResult {
    // The document cannot be built: why, and where in its lines when the
    // problem is a place in them (line and column 0 when it is not).
    std::optional<ImageError> documentError;
    bool flatImageDamaged = false;  // the document error is the carried image's
    // The executable cannot be written: why, naming the file.
    std::string fileError;

    bool ok() const { return !documentError && fileError.empty(); }
};

// Builds the executable with the carried flat image and writes it to
// `path`: first to a temporary file in the same folder, renamed over
// `path` only when complete, so that any old file there stays whole on
// failure.
DosWriteResult writeDosExecutable(const std::string& path,
                                  const std::vector<std::vector<uint8_t>>& lines,
                                  const HeaderText& header);

}  // namespace selfdoc
