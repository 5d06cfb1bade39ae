// Ends a filled stub's file after its document: the slot is the last thing
// the program loads, so the file needs none of the slot's unused bytes,
// and the loader fills the rest of the slot's memory with zeros.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

namespace selfdoc {

// Cuts `program` (an ELF or PE program whose slot starts at `slot` and
// holds `used` bytes from there) after those bytes, and sets the slot's
// segment (ELF) or section (PE, raw size rounded up to the file
// alignment) to end there in the file. A slot grown to `size` bytes from
// `slot` (more than the stub's own, for a larger document; 0 keeps it)
// grows its segment's memory (ELF p_memsz) or its section (PE VirtualSize,
// and the image's SizeOfImage) to hold it: the kernel maps the document
// from the file as it is read. An empty string on success, else why the
// program's layout does not allow it (the program is then unchanged).
std::string trimSlot(std::vector<uint8_t>& program, size_t slot, size_t used, size_t size = 0);

}  // namespace selfdoc
