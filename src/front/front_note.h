// The mark the front program carries and its tool lacks: an ELF note
// (owner "selfdoc", type FRONT_NOTE_TYPE). Before it runs a file as its
// tool the front reads that file's notes, so that a copy of the front
// installed as selfdoc-tool is refused instead of run: it would run the
// front again, and that one the same, without end. A note is found by
// reading the program headers and the note segments (a few hundred bytes
// at the file's start), whatever the file is called or where it lies.
#pragma once

#include <stdint.h>

namespace selfdoc {

// An ELF note as it stands in a file of this machine (every target is
// little-endian): sizes, type, the owner's name and the description, each
// padded to four bytes.
struct FrontNote {
    uint32_t nameSize;
    uint32_t descriptionSize;
    uint32_t type;
    char name[8];
    char description[8];
};

// A type of selfdoc's own: the owner's name says whose types they are.
constexpr uint32_t FRONT_NOTE_TYPE = 1;
constexpr FrontNote FRONT_NOTE_CONTENTS = {8, 8, FRONT_NOTE_TYPE, "selfdoc", "front"};

// Whether the ELF program open as `fd` (32-bit or 64-bit, little-endian)
// carries the front's note in a note segment. False for any other file,
// and for one that cannot be read.
bool carriesFrontNote(int fd);

}  // namespace selfdoc
