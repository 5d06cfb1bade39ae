/*
 * Searches an open ELF file for the front's note, going from the file header to the program header
 * table and from there to each note segment. Reads are made at absolute offsets, so the
 * descriptor's own position plays no part. Sizes taken from the file are held against fixed
 * buffers before anything is read into them, and whatever does not fit or cannot be read in full
 * counts as not carrying the note.
 */
#include "front/front_note.h"

#include <string.h>
#include <unistd.h>

#include "document/little_endian.h"

namespace selfdoc {
namespace {

constexpr uint32_t PT_NOTE = 4;
// More than any program header table and note segment this reads needs:
// a program of its own kind has a handful of each.
constexpr size_t TABLE_ROOM = 4096;
constexpr size_t NOTES_ROOM = 4096;

bool readAt(int fd, uint8_t* into, size_t size, uint64_t offset) {
    size_t done = 0;
    while (done < size) {
        const ssize_t n = pread(fd, into + done, size - done, static_cast<off_t>(offset + done));
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

uint64_t read64(const uint8_t* bytes) {
    return readLittleEndian32(bytes) | static_cast<uint64_t>(readLittleEndian32(bytes + 4)) << 32;
}

// The notes of one segment, each walked by its sizes; answers whether the
// front's is among them.
bool holdsFrontNote(const uint8_t* notes, size_t size, uint64_t alignment) {
    const uint64_t pad = alignment == 8 ? 8 : 4;
    // Rounds up to a multiple of pad: with 4, 5 becomes 8 and 8 stays 8. The 64-bit type keeps a
    // size near the 32-bit limit from wrapping to a small one.
    const auto padded = [pad](uint64_t n) { return (n + pad - 1) / pad * pad; };
    size_t at = 0;
    // `at` never passes `size`, so the unsigned difference cannot wrap; 12 bytes are the three
    // words before the name.
    while (size - at >= 12) {
        const uint64_t name = readLittleEndian32(notes + at);
        const uint64_t description = readLittleEndian32(notes + at + 4);
        const uint64_t length = 12 + padded(name) + padded(description);
        if (length > size - at) return false;
        if (length == sizeof(FrontNote) && memcmp(notes + at, &FRONT_NOTE_CONTENTS, length) == 0)
            return true;
        at += static_cast<size_t>(length);
    }
    return false;
}

}  // namespace

bool carriesFrontNote(int fd) {
    uint8_t header[64];
    static constexpr uint8_t MAGIC[4] = {0x7F, 'E', 'L', 'F'};
    // 52 bytes are the whole 32-bit header; the 12 more of a 64-bit one are read only once the
    // class byte asks for them.
    if (!readAt(fd, header, 52, 0) || memcmp(header, MAGIC, 4) != 0 || header[5] != 1) return false;
    const bool wide = header[4] == 2;
    if (wide && !readAt(fd, header + 52, 12, 52)) return false;
    const uint64_t table = wide ? read64(header + 32) : readLittleEndian32(header + 28);
    const size_t entry = readLittleEndian16(header + (wide ? 54 : 42));
    const size_t count = readLittleEndian16(header + (wide ? 56 : 44));
    // The least entry size keeps every field read below inside its own entry, the last ending at
    // byte 56 or 32.
    if (entry < (wide ? 56u : 32u) || count == 0 || entry * count > TABLE_ROOM) return false;
    uint8_t headers[TABLE_ROOM];
    if (!readAt(fd, headers, entry * count, table)) return false;
    uint8_t notes[NOTES_ROOM];
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* program = headers + i * entry;
        if (readLittleEndian32(program) != PT_NOTE) continue;
        const uint64_t offset = wide ? read64(program + 8) : readLittleEndian32(program + 4);
        const uint64_t size = wide ? read64(program + 32) : readLittleEndian32(program + 16);
        const uint64_t alignment = wide ? read64(program + 48) : readLittleEndian32(program + 28);
        // A segment that is too big or unreadable is passed over, as a later one may still hold
        // the note.
        if (size > NOTES_ROOM || !readAt(fd, notes, static_cast<size_t>(size), offset)) continue;
        if (holdsFrontNote(notes, static_cast<size_t>(size), alignment)) return true;
    }
    return false;
}

}  // namespace selfdoc
