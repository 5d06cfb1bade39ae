// The key tables of a web page's script, made from the scan codes and the
// viewer's command table, so that the page sends the keys the viewer reads
// and its key bar names the commands the viewer has.
#pragma once

#include <string>

namespace selfdoc {

// A JSON object: "codes" (KeyboardEvent.code of the main keyboard's keys to
// scan code), "keypad" (the keypad's keys, Num Lock on), "moves"
// (KeyboardEvent.key of the cursor keys), "characters" (the scan code of
// each ASCII character 0x20 to 0x7E), "f1" and "shiftF1", "commands" (each
// command's name and key, [scan code, character], in the key bar's order)
// and "field" (Enter and Backspace, the keys the prompts need).
std::string pageKeyTables();

}  // namespace selfdoc
