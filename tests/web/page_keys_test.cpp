/*
 * Checks the tables that `pageKeyTables` returns as text against the viewer's own command table
 * and scan codes. The tests search that text for exact fragments instead of parsing it, so its
 * spacing and the order of its entries matter to them.
 */
#include "authoring/page_keys.h"

#include <gtest/gtest.h>

#include <string>

#include "console/scan_codes.h"
#include "viewer/viewer.h"

namespace selfdoc {
namespace {

// Every row of the viewer's command table has its button, under its own
// scan code, once.
TEST(PageKeys, EveryCommandHasItsKey) {
    const std::string tables = pageKeyTables();
    const size_t commands = tables.find("\"commands\":[");
    ASSERT_NE(commands, std::string::npos);
    // Cuts the list off at "field", so that a match in a later table cannot stand in for a missing
    // button.
    const std::string list = tables.substr(commands, tables.find("\"field\"") - commands);
    for (uint8_t index = 0; index < COMMAND_KEY_COUNT; ++index) {
        // The bracket and the comma fence the number in: code 3 looks for `[3,` and so does not
        // match `[33,`.
        const std::string key = "\",[" + std::to_string(commandKeys[index].scanCode) + ",";
        const size_t at = list.find(key);
        EXPECT_NE(at, std::string::npos)
            << "no button for scan code " << int(commandKeys[index].scanCode);
        EXPECT_EQ(list.find(key, at + 1), std::string::npos) << "two buttons for " << key;
    }
}

// `entry` must reach right up to the number, with any opening bracket included, because the number
// is read from the character after it.
struct CodeCase {
    const char* entry;
    unsigned scan;
};

// KeyboardEvent codes and keys by the scan codes the viewer reads.
TEST(PageKeys, CodesAreTheScanCodes) {
    const std::string tables = pageKeyTables();
    const CodeCase cases[] = {
        {"\"KeyF\":", SCAN_LETTER_F},
        {"\"KeyT\":", SCAN_LETTER_T},
        {"\"Digit1\":", 0x02},
        {"\"Escape\":", SCAN_ESC},
        {"\"Slash\":", 0x35},
        {"\"IntlBackslash\":", SCAN_102ND},
        {"\"PageDown\":", SCAN_PGDN},
        {"\"Numpad7\":", SCAN_HOME},
        {"\"NumpadDecimal\":", SCAN_DEL},
        {"\"f1\":", SCAN_F1},
        {"\"shiftF1\":", SCAN_SHIFT_F1},
        {"\"Find\",[", SCAN_LETTER_F},
        {"\"Esc\",[", SCAN_ESC},
        {"\"Enter\":[", SCAN_ENTER},
    };
    for (const CodeCase& c : cases) {
        const size_t at = tables.find(c.entry);
        ASSERT_NE(at, std::string::npos) << c.entry;
        // `stoul` stops at the first character that is not a digit, so only the first number of a
        // list is compared.
        EXPECT_EQ(std::stoul(tables.substr(at + std::string(c.entry).size())), c.scan) << c.entry;
    }
    // 33 is the scan code and 102 the character code of "f".
    EXPECT_NE(tables.find("\"Find\",[33,102]"), std::string::npos) << "Find types f";
    EXPECT_NE(tables.find("\"characters\":[57,2,40,"), std::string::npos) << "space ! \"";
}

}  // namespace
}  // namespace selfdoc
