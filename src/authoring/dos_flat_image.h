// The DOS program's flat image, which selfdoc carries inside itself: the
// bytes from segment offset 0x100 up to where the document image goes.
// Generated at build time from the real-mode link.
#pragma once

#include <stdint.h>

namespace selfdoc {

extern const uint8_t DOS_FLAT_IMAGE[];
extern const uint32_t DOS_FLAT_IMAGE_SIZE;

}  // namespace selfdoc
