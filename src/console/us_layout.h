// The US keyboard layout: which main-keyboard key types each printable
// ASCII character. Needs no library.
#pragma once

#include <stdint.h>

namespace selfdoc {

// The scan code of the main-keyboard key that carries this letter or sign
// (either case), or 0.
uint8_t scanCodeForCharacter(char character);

}  // namespace selfdoc
