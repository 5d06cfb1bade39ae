/*
 * Finds the single empty document slot in the stub, writes the image's length, the header text and
 * the image into it, and has trimSlot end the file after the image. The stub is a copy of its own,
 * so a failure at any step leaves the caller's bytes alone, and the program is handed over only
 * once every step has succeeded.
 */
#include "authoring/stub_writer.h"

#include <algorithm>
#include <optional>

#include "authoring/slot_trim.h"
#include "document/document_slot.h"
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
        // The size is tested first, so the two field reads stay inside the stub even for a marker
        // near its end.
        return stub.size() - at >= SLOT_IMAGE_OFFSET + SLOT_CAPACITY &&
               readLittleEndian32(&stub[at + SLOT_CAPACITY_OFFSET]) == SLOT_CAPACITY &&
               readLittleEndian32(&stub[at + SLOT_LENGTH_OFFSET]) == 0;
    };
    const auto begin = std::begin(SLOT_MARKER);
    const auto end = std::end(SLOT_MARKER);
    size_t markers = 0;
    std::optional<size_t> slot;
    // Each search resumes one byte after the last hit, so a marker that overlaps a false one is
    // still found.
    for (auto at = std::search(stub.begin(), stub.end(), begin, end); at != stub.end();
         at = std::search(at + 1, stub.end(), begin, end)) {
        // Counts the markers that are no slot as well, to tell a stub without any marker from one
        // whose slot has the wrong size or is already filled.
        ++markers;
        const size_t offset = static_cast<size_t>(at - stub.begin());
        if (!isSlot(offset)) continue;
        if (slot) return damaged("it has more than one document slot");
        slot = offset;
    }
    if (markers == 0) return damaged("it has no document slot");
    if (!slot) return damaged("its document slot does not have the expected size or is not empty");
    const uint32_t capacity = SLOT_CAPACITY;
    // An image of exactly the capacity still fits. This error lies with the document, so
    // stubDamaged stays false.
    if (image.size() > capacity) {
        result.error = "the document image needs " + withSeparators(image.size()) +
                       " bytes; the viewer holds at most " + withSeparators(capacity) +
                       ": split the document into two";
        return result;
    }
    writeLittleEndian32(&stub[*slot + SLOT_LENGTH_OFFSET], static_cast<uint32_t>(image.size()));
    std::copy(std::begin(header.bytes), std::end(header.bytes),
              stub.begin() + static_cast<std::ptrdiff_t>(*slot + SLOT_HEADER_OFFSET));
    std::copy(image.begin(), image.end(),
              stub.begin() + static_cast<std::ptrdiff_t>(*slot + SLOT_IMAGE_OFFSET));
    // The used length counts from the start of the slot, so it includes the fields and header
    // before the image.
    if (const std::string problem = trimSlot(stub, *slot, SLOT_IMAGE_OFFSET + image.size());
        !problem.empty()) {
        result.error = problem;
        result.stubDamaged = true;
        return result;
    }
    result.program = std::move(stub);
    return result;
}

}  // namespace selfdoc
