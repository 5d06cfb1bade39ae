/*
 * Joins an MZ header, a prebuilt viewer image and a document's segment image into one DOS
 * executable, and checks such executables or finds the document inside them. The viewer's opening
 * is checked and the remaining room computed before the document is laid out, because the
 * document's position depends on the viewer's length. Building and checking share the same size
 * arithmetic and opening test, so a change to the layout has to be made on both sides. Offsets
 * named "segment" count from DOS_ORIGIN at the load module's first byte, not from the start of the
 * file.
 */
#include "authoring/mz_writer.h"

#include "authoring/dos_flat_image.h"
#include "authoring/output_file.h"
#include "document/image_validator.h"
#include "document/little_endian.h"
#include "text/number_text.h"

namespace selfdoc {
namespace {

// The opcode is followed by a 16-bit displacement, counted from the instruction after the
// three-byte call.
constexpr uint8_t CALL_NEAR = 0xE8;
constexpr uint8_t INT_OPCODE = 0xCD;
constexpr uint8_t END_PROGRAM = 0x20;
constexpr uint32_t PAGE_SIZE = 512;
// MZ headers give their own size and the memory allocations in these 16-byte units, while the file
// size is given in pages.
constexpr uint32_t PARAGRAPH = 16;
// The smallest flat image: the opening call and INT 20h, the space lines
// and the header line.
constexpr uint32_t MIN_FLAT_SIZE =
    DOS_SPACE_LINES_OFFSET + DOS_SPACE_LINES_SIZE + DOS_HEADER_TEXT_SIZE;
// The highest segment offset the document image may reach.
constexpr uint32_t IMAGE_LIMIT = SEGMENT_SIZE - DOS_STACK_RESERVE;

// MZ header fields, byte offsets.
constexpr uint32_t MZ_LAST_PAGE_BYTES = 0x02;
constexpr uint32_t MZ_PAGES = 0x04;
constexpr uint32_t MZ_RELOCATIONS = 0x06;
constexpr uint32_t MZ_HEADER_PARAGRAPHS = 0x08;
constexpr uint32_t MZ_MIN_ALLOCATION = 0x0A;
constexpr uint32_t MZ_MAX_ALLOCATION = 0x0C;
constexpr uint32_t MZ_SS = 0x0E;
constexpr uint32_t MZ_SP = 0x10;
constexpr uint32_t MZ_CHECKSUM = 0x12;
constexpr uint32_t MZ_IP = 0x14;
constexpr uint32_t MZ_CS = 0x16;
constexpr uint32_t MZ_RELOCATION_TABLE = 0x18;
constexpr uint32_t MZ_OVERLAY = 0x1A;
constexpr uint32_t MZ_FIELDS_END = 0x1C;

// Does no bounds check: the caller must know that both `at` and `at + 1` lie inside `bytes`.
uint16_t wordAt(std::span<const uint8_t> bytes, size_t at) {
    return readLittleEndian16(bytes.data() + at);
}

void putWord(std::vector<uint8_t>& bytes, size_t at, uint16_t value) {
    writeLittleEndian16(bytes.data() + at, value);
}

// The header fields that follow from the load module's size.
struct SizeFields {
    // Zero means that the last page is full, not that it is empty.
    uint16_t lastPageBytes;
    // A partly filled last page counts as a whole one.
    uint16_t pages;
    // Paragraphs needed beyond the load module itself, so that module and extra memory together
    // make DOS_SEGMENT_PARAGRAPHS.
    uint16_t minAllocation;
};

// The page fields cover header and module, the allocation only the module. A file of 1024 bytes
// gives 0 and 2 pages, one of 1025 gives 1 and 3; a module of 1000 bytes takes 63 paragraphs. Both
// callers hold the module below the stack reserve first, which keeps the narrowing casts from
// losing bits.
SizeFields sizeFields(uint32_t moduleSize) {
    const uint32_t fileSize = MZ_HEADER_SIZE + moduleSize;
    const uint32_t moduleParagraphs = (moduleSize + PARAGRAPH - 1) / PARAGRAPH;
    return SizeFields{static_cast<uint16_t>(fileSize % PAGE_SIZE),
                      static_cast<uint16_t>((fileSize + PAGE_SIZE - 1) / PAGE_SIZE),
                      static_cast<uint16_t>(DOS_SEGMENT_PARAGRAPHS - moduleParagraphs)};
}

// Starts from zeros, so the bytes after the last field stay zero, as checkDosExecutable demands.
// Code and stack share one start segment, and with no relocations the table offset merely points
// at the header's end.
std::vector<uint8_t> mzHeader(uint32_t moduleSize) {
    std::vector<uint8_t> header(MZ_HEADER_SIZE, 0);
    header[0] = 'M';
    header[1] = 'Z';
    const SizeFields sizes = sizeFields(moduleSize);
    putWord(header, MZ_LAST_PAGE_BYTES, sizes.lastPageBytes);
    putWord(header, MZ_PAGES, sizes.pages);
    putWord(header, MZ_RELOCATIONS, 0);
    putWord(header, MZ_HEADER_PARAGRAPHS, MZ_HEADER_SIZE / PARAGRAPH);
    putWord(header, MZ_MIN_ALLOCATION, sizes.minAllocation);
    putWord(header, MZ_MAX_ALLOCATION, DOS_MAX_ALLOCATION);
    putWord(header, MZ_SS, DOS_START_SEGMENT);
    putWord(header, MZ_SP, DOS_STACK_POINTER);
    putWord(header, MZ_CHECKSUM, 0);
    putWord(header, MZ_IP, DOS_ORIGIN);
    putWord(header, MZ_CS, DOS_START_SEGMENT);
    putWord(header, MZ_RELOCATION_TABLE, MZ_HEADER_SIZE);
    putWord(header, MZ_OVERLAY, 0);
    return header;
}

// What is wrong with the opening of a load module, or nothing.
std::optional<std::string> checkOpening(std::span<const uint8_t> module) {
    // Has to come first: the tests below index the fixed opening without looking at the size
    // again.
    if (module.size() < MIN_FLAT_SIZE)
        return "it is " + withSeparators(module.size()) + " bytes long, shorter than the " +
               withSeparators(MIN_FLAT_SIZE) + " of the fixed opening and header line";
    if (module[0] != CALL_NEAR) return "it does not open with a near call (byte 0xE8 at 0x0100)";
    // The mask wraps the sum as the processor wraps IP, so a backward call works out too:
    // displacement 0x0200 leads to 0x0303, and 0xFFFD back to 0x0100.
    const uint32_t target = (DOS_ORIGIN + 3 + wordAt(module, 1)) & 0xFFFF;
    // The target must lie past the space lines. The upper bound is the end of whatever was passed
    // in: the bare viewer in dosCapacity, but viewer and document together in checkDosExecutable.
    if (target < DOS_ORIGIN + DOS_SPACE_LINES_OFFSET + DOS_SPACE_LINES_SIZE ||
        target >= DOS_ORIGIN + module.size())
        return "its opening call goes to " + hexWord(target) + ", outside the viewer's code";
    // The call's return address is 0x0103, so a plain return from the viewer lands on this
    // instruction and ends the program.
    if (module[3] != INT_OPCODE || module[4] != END_PROGRAM)
        return "the opening call is not followed by INT 20h (bytes CD 20 at 0x0103)";
    const std::vector<uint8_t> lines = dosSpaceLines();
    for (size_t i = 0; i < lines.size(); ++i)
        if (module[DOS_SPACE_LINES_OFFSET + i] != lines[i])
            return "the space lines after INT 20h differ at segment offset " +
                   hexWord(static_cast<uint32_t>(DOS_ORIGIN + DOS_SPACE_LINES_OFFSET + i));
    return std::nullopt;
}

}  // namespace

std::vector<uint8_t> dosSpaceLines() {
    std::vector<uint8_t> lines;
    for (uint8_t length : DOS_SPACE_LINE_LENGTHS) {
        lines.insert(lines.end(), length, ' ');
        lines.push_back(CR);
        lines.push_back(LF);
    }
    // Closes the block without a CR LF of its own, and is compared by checkOpening like the other
    // bytes.
    lines.push_back(0x1A);
    return lines;
}

// On failure `problem` says why, worded to follow "it" as the subject; on success it is left as it
// was.
std::optional<DosCapacity> dosCapacity(std::span<const uint8_t> flatImage, std::string& problem) {
    if (std::optional<std::string> wrong = checkOpening(flatImage)) {
        problem = *wrong;
        return std::nullopt;
    }
    const uint32_t imageHeader = DOS_ORIGIN + static_cast<uint32_t>(flatImage.size());
    // Even a document without lines needs the image header, the end line and that line's table
    // entry. Requiring room for these also keeps the subtraction below from wrapping.
    const uint64_t emptyDocument = measureImage({}).bytes();
    if (imageHeader + emptyDocument > IMAGE_LIMIT) {
        problem = "it is " + withSeparators(flatImage.size()) +
                  " bytes long and leaves no room for a document";
        return std::nullopt;
    }
    return DosCapacity{imageHeader, IMAGE_LIMIT - imageHeader};
}

DosExecutable layoutDosExecutable(std::span<const uint8_t> flatImage,
                                  const std::vector<std::vector<uint8_t>>& lines,
                                  const HeaderText& header) {
    DosExecutable result;
    std::string problem;
    const std::optional<DosCapacity> capacity = dosCapacity(flatImage, problem);
    if (!capacity) {
        result.error = ImageError{"the DOS viewer image is damaged: " + problem, 0, 0};
        result.flatImageDamaged = true;
        return result;
    }
    // Measured before the layout, so that the refusal can say by how many bytes the document must
    // shrink.
    const uint64_t imageSize = measureImage(lines).bytes();
    if (imageSize > capacity->largestImage) {
        result.error = ImageError{
            "the document is too large for DOS: its image (text, line ends, end line and line "
            "table) takes " +
                withSeparators(imageSize) +
                " bytes, but the 64 KiB segment has room "
                "for " +
                withSeparators(capacity->largestImage) +
                " beside the viewer and its stack; "
                "shorten it by " +
                withSeparators(imageSize - capacity->largestImage) +
                " bytes or split it into two documents",
            0, 0};
        return result;
    }
    // The image stores positions within the segment, so it must be laid out for the exact place it
    // will occupy behind this viewer. The capacity test has already kept the sum within 16 bits.
    const auto origin =
        static_cast<uint16_t>(capacity->imageHeaderOffset + SEGMENT_IMAGE_HEADER_SIZE);
    // Size is settled by now, but a line holding a CR or LF byte is still refused here.
    ImageResult image = layoutSegmentImage(lines, origin);
    if (!image.ok()) {
        result.error = image.error;
        return result;
    }

    const uint32_t moduleSize = static_cast<uint32_t>(flatImage.size() + image.image.size());
    std::vector<uint8_t>& bytes = result.bytes;
    bytes = mzHeader(moduleSize);
    bytes.insert(bytes.end(), flatImage.begin(), flatImage.end());
    // The viewer's last bytes are the slot for the header line. It is found from the current end,
    // so this must happen before the document image is appended.
    const size_t headerText = bytes.size() - DOS_HEADER_TEXT_SIZE;
    for (uint32_t i = 0; i < DOS_HEADER_TEXT_SIZE; ++i) bytes[headerText + i] = header.bytes[i];
    bytes.insert(bytes.end(), image.image.begin(), image.image.end());
    return result;
}

// Text that cannot be converted is reported with its line and column before the viewer is looked
// at.
DosExecutable layoutDosExecutable(std::span<const uint8_t> flatImage, std::string_view input,
                                  Encoding encoding, const HeaderText& header) {
    const ConvertedText converted = convertText(input, encoding);
    if (!converted.ok()) {
        DosExecutable result;
        result.error = converted.error;
        return result;
    }
    return layoutDosExecutable(flatImage, converted.lines, header);
}

std::span<const uint8_t> dosFlatImage() { return {DOS_FLAT_IMAGE, DOS_FLAT_IMAGE_SIZE}; }

// The offset in the answer is a segment offset: subtract DOS_ORIGIN and add MZ_HEADER_SIZE for the
// position in the file.
std::optional<DosDocumentLocation> locateDosDocument(std::span<const uint8_t> bytes) {
    if (bytes.size() < MZ_HEADER_SIZE) return std::nullopt;
    const std::span<const uint8_t> module = bytes.subspan(MZ_HEADER_SIZE);
    const uint32_t end = DOS_ORIGIN + static_cast<uint32_t>(module.size());
    if (end > IMAGE_LIMIT) return std::nullopt;
    // The image's header words name its text and its table, and the table
    // closes the load module; the first place where they agree and the
    // image checks out is the document.
    for (uint32_t at = MIN_FLAT_SIZE; at + SEGMENT_IMAGE_HEADER_SIZE <= module.size(); ++at) {
        const uint32_t offset = DOS_ORIGIN + at;
        const uint32_t textLength = wordAt(module, at);
        const uint32_t lineCount = wordAt(module, at + 2);
        const uint32_t tableOffset = wordAt(module, at + 4);
        // Both sums are made in 32 bits, so one past 0xFFFF cannot wrap into a false match. A
        // table at 0x1000 with 3 entries must end at 0x1006. These cheap tests spare the full
        // validation at most positions.
        if (tableOffset != offset + SEGMENT_IMAGE_HEADER_SIZE + textLength) continue;
        if (tableOffset + 2 * lineCount != end) continue;
        const std::span<const uint8_t> image = module.subspan(at);
        if (!validateSegmentImage(image.data(), image.size()).ok()) continue;
        return DosDocumentLocation{offset, static_cast<uint32_t>(image.size())};
    }
    return std::nullopt;
}

// Answers the first problem found, or nothing. Of the viewer only the fixed opening is compared,
// so its remaining code may differ from the built-in one.
std::optional<std::string> checkDosExecutable(std::span<const uint8_t> bytes) {
    if (bytes.size() < MZ_HEADER_SIZE)
        return "it is " + withSeparators(bytes.size()) + " bytes long, shorter than an MZ header";
    if (bytes[0] != 'M' || bytes[1] != 'Z') return "it does not start with \"MZ\"";
    const uint32_t moduleSize = static_cast<uint32_t>(bytes.size() - MZ_HEADER_SIZE);
    // The top of the segment is the stack's: a module reaching into it would
    // have its own end overwritten as the program runs.
    if (DOS_ORIGIN + moduleSize > IMAGE_LIMIT)
        return "its load module of " + withSeparators(moduleSize) +
               " bytes ends at segment offset " + hexWord(DOS_ORIGIN + moduleSize) + ", past " +
               hexWord(IMAGE_LIMIT) + " where the " + withSeparators(DOS_STACK_RESERVE) +
               " bytes kept for the stack begin";
    // The expected values are computed from the actual file length, so a truncated or lengthened
    // file shows up as a field mismatch.
    const SizeFields sizes = sizeFields(moduleSize);
    struct Field {
        uint32_t offset;
        const char* name;
        uint32_t expected;
    };
    const Field fields[] = {
        {MZ_LAST_PAGE_BYTES, "bytes in the last page", sizes.lastPageBytes},
        {MZ_PAGES, "page count", sizes.pages},
        {MZ_RELOCATIONS, "relocation count", 0},
        {MZ_HEADER_PARAGRAPHS, "header size in paragraphs", MZ_HEADER_SIZE / PARAGRAPH},
        {MZ_MIN_ALLOCATION, "minimum extra allocation", sizes.minAllocation},
        {MZ_MAX_ALLOCATION, "maximum extra allocation", DOS_MAX_ALLOCATION},
        {MZ_SS, "initial SS", DOS_START_SEGMENT},
        {MZ_SP, "initial SP", DOS_STACK_POINTER},
        {MZ_CHECKSUM, "checksum", 0},
        {MZ_IP, "initial IP", DOS_ORIGIN},
        {MZ_CS, "initial CS", DOS_START_SEGMENT},
        {MZ_RELOCATION_TABLE, "relocation table offset", MZ_HEADER_SIZE},
        {MZ_OVERLAY, "overlay number", 0},
    };
    for (const Field& field : fields) {
        const uint16_t found = wordAt(bytes, field.offset);
        if (found != field.expected)
            return "its MZ header's " + std::string(field.name) + " (at byte " +
                   hexWord(field.offset) + ") is " + hexWord(found) + " where this layout needs " +
                   hexWord(field.expected);
    }
    for (uint32_t at = MZ_FIELDS_END; at < MZ_HEADER_SIZE; ++at)
        if (bytes[at] != 0) return "its MZ header has a non-zero byte at " + hexWord(at);
    if (std::optional<std::string> wrong = checkOpening(bytes.subspan(MZ_HEADER_SIZE)))
        return "its load module is not a selfdoc viewer: " + *wrong;
    if (!locateDosDocument(bytes)) return "no sound document image closes its load module";
    return std::nullopt;
}

// A refused document or damaged viewer returns before `path` is touched; trouble with the file
// itself is reported apart, in `fileError`.
DosWriteResult writeDosExecutable(const std::string& path,
                                  const std::vector<std::vector<uint8_t>>& lines,
                                  const HeaderText& header) {
    DosWriteResult result;
    const DosExecutable executable = layoutDosExecutable(dosFlatImage(), lines, header);
    if (!executable.ok()) {
        result.documentError = executable.error;
        result.flatImageDamaged = executable.flatImageDamaged;
        return result;
    }
    replaceFile(path, executable.bytes, false, result.fileError);
    return result;
}

}  // namespace selfdoc
