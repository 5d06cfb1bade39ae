#include "viewer/prompt.h"

namespace selfdoc {

void writeStatusPrompt(Console& console, const char* text) {
    console.teletype(CR);
    uint8_t written = 0;
    for (; text[written] != 0; ++written) console.teletype(static_cast<uint8_t>(text[written]));
    for (; written < SCREEN_COLUMNS - 1; ++written) console.teletype(' ');
}

}  // namespace selfdoc
