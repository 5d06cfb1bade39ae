// Words stored low byte first, as the document image, the MZ header, the
// stub's document slot and compiled terminfo entries all store them. The
// viewer core reads its image with these, so this header stays freestanding.
#pragma once

#include <stdint.h>

namespace selfdoc {

// The 16-bit word whose low byte is at `bytes`.
constexpr uint16_t readLittleEndian16(const uint8_t* bytes) {
    return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

// The 32-bit word whose lowest byte is at `bytes`.
constexpr uint32_t readLittleEndian32(const uint8_t* bytes) {
    return readLittleEndian16(bytes) | static_cast<uint32_t>(readLittleEndian16(bytes + 2)) << 16;
}

// Stores `value` at `bytes`, low byte first.
constexpr void writeLittleEndian16(uint8_t* bytes, uint16_t value) {
    bytes[0] = static_cast<uint8_t>(value & 0xFF);
    bytes[1] = static_cast<uint8_t>(value >> 8);
}

constexpr void writeLittleEndian32(uint8_t* bytes, uint32_t value) {
    writeLittleEndian16(bytes, static_cast<uint16_t>(value & 0xFFFF));
    writeLittleEndian16(bytes + 2, static_cast<uint16_t>(value >> 16));
}

}  // namespace selfdoc
