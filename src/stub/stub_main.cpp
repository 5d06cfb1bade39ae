// The prebuilt viewer stub: shows the document image that `selfdoc build`
// put into its slot. It takes no arguments, reads no files and keeps no
// settings.
#include <stdio.h>

#include "document/image_validator.h"
#include "document/little_endian.h"
#include "host/show_document.h"
#include "stub/document_slot.h"

namespace {

// The slot is read-only data with a non-zero initializer, so its bytes
// are in the file where the builder can find and fill them.
__attribute__((used)) const selfdoc::DocumentSlot documentSlot = {
    {'S', 'E', 'L', 'F', 'D', 'O', 'C', '-', 'S', 'L', 'O', 'T', '-', 'v', '1', '\n'},
    selfdoc::SLOT_CAPACITY,
    0,
    {},
    {},
};

uint32_t littleEndian(const uint32_t& stored) {
    return selfdoc::readLittleEndian32(reinterpret_cast<const uint8_t*>(&stored));
}

}  // namespace

int main() {
    // The compiler must not assume the slot still holds what it was
    // compiled with: the builder has changed it since.
    const selfdoc::DocumentSlot* slot = &documentSlot;
    asm("" : "+r"(slot));
    const uint32_t length = littleEndian(slot->imageLength);
    if (length == 0) {
        fputs("selfdoc: this viewer holds no document; make one with selfdoc build\n", stderr);
        return 1;
    }
    if (length > littleEndian(slot->capacity) || length > selfdoc::SLOT_CAPACITY) {
        fputs("selfdoc: this program's document slot is damaged; build it again\n", stderr);
        return 1;
    }
    const selfdoc::ImageCheck check = selfdoc::validateImage(slot->image, length);
    if (!check.ok()) {
        fprintf(stderr, "selfdoc: this program's document is damaged (%s); build it again\n",
                check.problem);
        return 1;
    }
    selfdoc::HeaderText header;
    for (int i = 0; i < selfdoc::HEADER_LENGTH; ++i) header.bytes[i] = slot->header[i];
    return selfdoc::showDocument(selfdoc::DocumentImage(slot->image), header);
}
