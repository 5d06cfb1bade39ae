#include "document/stub_document.h"

#include "document/document_slot.h"
#include "document/image_validator.h"
#include "document/little_endian.h"

namespace selfdoc {
namespace {

// The slot is data with a non-zero initializer, so its bytes are in the
// file where the builder can find and fill them. It has a section of its
// own, which each stub's link places at the end of the file's loaded part:
// the builder then cuts the file after the document, and the loader fills
// the rest of the slot with zeros. Writable, as the zeroed tail of a
// segment must be for every loader; nothing writes it.
__attribute__((used, section(SLOT_SECTION))) DocumentSlot documentSlot = {
    {'S', 'E', 'L', 'F', 'D', 'O', 'C', '-', 'S', 'L', 'O', 'T', '-', 'v', '1', '\n'},
    SLOT_CAPACITY,
    0,
    {},
    {},
};

uint32_t littleEndian(const uint32_t& stored) {
    return readLittleEndian32(reinterpret_cast<const uint8_t*>(&stored));
}

bool fail(StubDocument& document, const char* before, const char* detail = "",
          const char* after = "") {
    document.problem[0] = before;
    document.problem[1] = detail;
    document.problem[2] = after;
    return false;
}

}  // namespace

bool readStubDocument(StubDocument& document) {
    // The compiler must not assume the slot still holds what it was
    // compiled with: the builder has changed it since.
    const DocumentSlot* slot = &documentSlot;
    asm("" : "+r"(slot));
    const uint32_t length = littleEndian(slot->imageLength);
    if (length == 0)
        return fail(document, "this viewer holds no document; make one with selfdoc build");
    // The builder grows the slot, the last thing the program loads, to
    // hold a larger image, and says so in its capacity.
    if (length > littleEndian(slot->capacity))
        return fail(document, "this program's document slot is damaged; build it again");
    // The frame only: the stub opens the largest document without reading
    // it all, and DocumentImage reads within the text whatever the table
    // holds (selfdoc verify checks every line).
    const ImageCheck check = checkImageFrame(slot->image, length);
    if (check.unknownVersion != 0)
        return fail(document, "this program's document cannot be shown (", check.problem,
                    "); build it again with the selfdoc that made this viewer");
    if (!check.ok())
        return fail(document, "this program's document is damaged (", check.problem,
                    "); build it again");
    for (int i = 0; i < HEADER_LENGTH; ++i) document.header.bytes[i] = slot->header[i];
    document.image = slot->image;
    return true;
}

}  // namespace selfdoc
