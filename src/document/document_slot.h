// The slot a prebuilt viewer stub reserves in its data for one
// document image and its header line. `selfdoc build` copies the stub and
// fills the slot; the stub shows whatever the slot holds.
#pragma once

#include <stdint.h>

#include "document/header_text.h"

namespace selfdoc {

// Sixteen bytes that occur once in a stub: where its slot begins.
constexpr char SLOT_MARKER[16] = {'S', 'E', 'L', 'F', 'D', 'O', 'C', '-',
                                  'S', 'L', 'O', 'T', '-', 'v', '1', '\n'};
// The slot's section in the stub's program (a PE name has at most 8 bytes).
#define SLOT_SECTION ".slot"
// Room for the largest image a 64 KiB segment can hold, and some to spare.
constexpr uint32_t SLOT_CAPACITY = 66 * 1024;

struct DocumentSlot {
    char marker[16];
    uint32_t capacity;     // little-endian; SLOT_CAPACITY
    uint32_t imageLength;  // little-endian; 0 while the slot is empty
    uint8_t header[HEADER_LENGTH];
    uint8_t image[SLOT_CAPACITY];
};

// Offsets of the fields from the marker's first byte, as the builder
// patches them in the stub's file.
constexpr uint32_t SLOT_CAPACITY_OFFSET = 16;
constexpr uint32_t SLOT_LENGTH_OFFSET = 20;
constexpr uint32_t SLOT_HEADER_OFFSET = 24;
constexpr uint32_t SLOT_IMAGE_OFFSET = SLOT_HEADER_OFFSET + HEADER_LENGTH;

static_assert(sizeof(DocumentSlot) == SLOT_IMAGE_OFFSET + SLOT_CAPACITY);

}  // namespace selfdoc
