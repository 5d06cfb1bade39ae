/*
 * Unpacks the page's keys and passes on the viewer's end.
 */
#include "web/web_console.h"

#include "web/web_imports.h"

namespace selfdoc {

bool WebConsole::readKey(Key& key) {
    const int32_t packed = webReadKey();
    // 0x3B00 gives scan code 0x3B and character 0.
    key.scanCode = static_cast<uint8_t>((packed >> 8) & 0xFF);
    key.character = static_cast<uint8_t>(packed & 0xFF);
    return true;
}

void WebConsole::terminate() { webEnded(); }

}  // namespace selfdoc
