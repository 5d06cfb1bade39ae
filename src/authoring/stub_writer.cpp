/*
 * Turns a stub with one empty document slot into a finished program held in memory. It first
 * searches the whole stub for the slot, then checks the image's size, writes the slot's fields and
 * header, has trimSlot fit the stub's end to the image, and copies the image in last. The program
 * is set only on success, so a result with an error carries no bytes.
 */
#include "authoring/stub_writer.h"

#include <algorithm>
#include <optional>

#include "authoring/slot_trim.h"
#include "document/document_slot.h"
#include "document/image_limits.h"
#include "document/little_endian.h"
#include "text/number_text.h"

namespace selfdoc {

StubResult fillStub(std::vector<uint8_t> stub, const std::vector<uint8_t>& image,
                    const HeaderText& header) {
    StubResult result;
    const auto damaged = [&result](const char* problem) {
        result.error = problem;
        result.stubDamaged = true;
        return result;
    };
    // The marker may also stand in the stub's debugging data; only a marker
    // followed by an empty slot's fields is the slot itself.
    const auto isSlot = [&stub](size_t at) {
        // The size test must come first: it keeps both field reads inside the stub when a marker
        // stands near its end.
        return stub.size() - at >= SLOT_IMAGE_OFFSET + SLOT_CAPACITY &&
               readLittleEndian32(&stub[at + SLOT_CAPACITY_OFFSET]) == SLOT_CAPACITY &&
               readLittleEndian32(&stub[at + SLOT_LENGTH_OFFSET]) == 0;
    };
    const auto begin = std::begin(SLOT_MARKER);
    const auto end = std::end(SLOT_MARKER);
    // Counts rejected markers too, which tells a stub without a marker from one whose slot is
    // unusable.
    size_t markers = 0;
    std::optional<size_t> slot;
    for (auto at = std::search(stub.begin(), stub.end(), begin, end); at != stub.end();
         at = std::search(at + 1, stub.end(), begin, end)) {
        ++markers;
        const size_t offset = static_cast<size_t>(at - stub.begin());
        if (!isSlot(offset)) continue;
        if (slot) return damaged("it has more than one document slot");
        slot = offset;
    }
    if (markers == 0) return damaged("it has no document slot");
    if (!slot) return damaged("its document slot does not have the expected size or is not empty");
    // A larger image grows the slot, the last thing the program loads: its
    // segment or section then ends after the image (trimSlot).
    const uint64_t limit = uint64_t{HOSTED_MAX_TEXT_LENGTH} + 4 * (uint64_t{HOSTED_MAX_LINES} + 1) +
                           IMAGE_HEADER_SIZE + IMAGE_CLOSING_MARK_SIZE;
    if (image.size() > limit) {
        // stubDamaged stays false here, since the document is at fault.
        result.error = "the document image needs " + withSeparators(image.size()) +
                       " bytes; the viewer holds at most " + withSeparators(limit) +
                       ": split the document into two";
        return result;
    }
    // The capacity never shrinks: an image 10 bytes over SLOT_CAPACITY raises it by 10, a smaller
    // one leaves it unchanged.
    const auto capacity = static_cast<uint32_t>(std::max<size_t>(SLOT_CAPACITY, image.size()));
    writeLittleEndian32(&stub[*slot + SLOT_CAPACITY_OFFSET], capacity);
    writeLittleEndian32(&stub[*slot + SLOT_LENGTH_OFFSET], static_cast<uint32_t>(image.size()));
    std::copy(std::begin(header.bytes), std::end(header.bytes),
              stub.begin() + static_cast<std::ptrdiff_t>(*slot + SLOT_HEADER_OFFSET));
    if (const std::string problem =
            trimSlot(stub, *slot, SLOT_IMAGE_OFFSET + image.size(), SLOT_IMAGE_OFFSET + capacity);
        !problem.empty()) {
        result.error = problem;
        result.stubDamaged = true;
        return result;
    }
    // This copy cannot lengthen the vector, so it has to follow trimSlot, which settles where the
    // stub ends.
    std::copy(image.begin(), image.end(),
              stub.begin() + static_cast<std::ptrdiff_t>(*slot + SLOT_IMAGE_OFFSET));
    result.program = std::move(stub);
    return result;
}

}  // namespace selfdoc
