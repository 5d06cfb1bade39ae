// The field editor: overwrite and insert, filler spaces, Del and Backspace,
// Home and End, Esc and Enter.
#include "field/input_field.h"

#include <gtest/gtest.h>

#include <string>

#include "support/posix_memory_console.h"
#include "support/session.h"

namespace selfdoc {
namespace {

// Holds one edit from start to finish: the slots, the editor state, an in-memory console and the
// answer. A test builds it, calls run() once, then reads the slots, the drawn bar and the cursor.
struct Edit {
    uint8_t capacity;
    InputField field{};
    FieldEditor editor;
    PosixMemoryConsole console;
    uint8_t answer = 0;

    explicit Edit(uint8_t fieldCapacity, const std::string& initial = "")
        : capacity(fieldCapacity) {
        // The initial text has to fit the slots. Slots after it stay NUL because field{} zeroes
        // them, and text() relies on that to find its end.
        for (size_t i = 0; i < initial.size(); ++i)
            field.slots[i] = static_cast<uint8_t>(initial[i]);
    }
    Edit& run(const std::string& script, bool insert = false) {
        // Set before every run, so an Ins key in the script toggles from this value, not from one
        // a test put in the editor earlier.
        editor.insertMode = insert ? 1 : 0;
        console.addKeys(testing::keys(script));
        // The bar starts here, at row 5, column 9. bar() and column() repeat these numbers, so all
        // three must change together.
        console.setCursor(5, 9);
        answer = editField(console, editor, field, capacity);
        return *this;
    }
    // The slots up to the first NUL.
    std::string text() const { return std::string(reinterpret_cast<const char*>(field.slots)); }
    std::string bar() const {
        std::string out;
        for (uint8_t c = 0; c < capacity; ++c) {
            const Cell& cell = console.screen().cell(5, static_cast<uint8_t>(9 + c));
            // A cell holding NUL is shown as '.', so a slot drawn raw cannot pass for a blank one.
            out += cell.character == 0 ? '.' : static_cast<char>(cell.character);
        }
        return out;
    }
    // Equals the capacity when the cursor stands just past the last slot: with 4 slots, screen
    // column 13 gives 4.
    int column() const { return console.screen().getCursor().column - 9; }
};

struct EditCase {
    uint8_t capacity;
    const char* initial;
    bool insert;
    const char* keys;
    const char* text;
    int column;  // slot index the cursor stands on afterwards, -1 when open
};

class FieldEditorTest : public ::testing::TestWithParam<EditCase> {};

TEST_P(FieldEditorTest, EditsTheSlots) {
    const EditCase& c = GetParam();
    Edit edit(c.capacity, c.initial);
    edit.run(c.keys, c.insert);
    EXPECT_EQ(edit.text(), c.text) << c.keys;
    if (c.column >= 0) {
        EXPECT_EQ(edit.column(), c.column) << c.keys;
    }
    EXPECT_EQ(edit.field.slots[c.capacity], 0);  // the terminator stays NUL
}

// In the first two rows the cursor goes from 3 back to 1. Overwriting there turns "abc" into
// "aXc", while inserting gives "aXbc". Right beyond the text fills slots with spaces, and Left
// takes trailing spaces back, even a typed one, but not those in front of the 7. Home and End both
// empty the field. On the keypad 8, 9 and 2 type digits, while 6, 4, 0 and the point act as keys.
INSTANTIATE_TEST_SUITE_P(
    Cases, FieldEditorTest,
    ::testing::Values(
        EditCase{63, "", false, "a b c Left Left X", "aXc", 2},
        EditCase{63, "", true, "a b c Left Left X", "aXbc", 2},
        EditCase{4, "1234", false, "Right Right Right Right 9", "1234", 4},
        EditCase{4, "1234", true, "9", "9123", 1},  // the last slot is pushed out
        EditCase{4, "1234", true, "Right Right Right 9", "1239", 4},
        EditCase{63, "", false, "Right Right 7", "  7", 3},
        EditCase{63, "", false, "Right Right 7 Left Left Left", "  7", 0},
        EditCase{63, "", false, "Right Right Left Left", "", 0},  // filler spaces taken back
        EditCase{4, "", false, "Right Right Right Right Right Right", "    ", 4},
        EditCase{63, "abc", false, "Backspace Left", "abc", 0},  // nothing on slot 0
        EditCase{4, "1234", false, "Right Right Right Right Del", "1234", 4},
        EditCase{4, "1234", false, "Right Right Right Right Backspace", "123", 3},
        EditCase{63, "", false, "a Space Left", "a", 1},
        EditCase{63, "abc", false, "Right Del", "ac", 1},
        EditCase{63, "abc", false, "Right Right Right Backspace Backspace", "a", 1},
        EditCase{63, "abc", false, "Home", "", -1}, EditCase{63, "abc", false, "End x", "x", -1},
        EditCase{63, "", false, "Tab Ctrl+A F1 Up", "", 0},
        EditCase{63, "", false, "KP8 KP9 KP2 KP- KP+", "892-+", 5},
        EditCase{63, "abc", false, "KP6 KP. KP4 KP0 x", "xac", 1},  // Right Del Left Ins
        EditCase{63, "kept", false, "X", "Xept", 1}));  // overwrite replaces only as far as typed

TEST(FieldEditorTest, EnterAnswersCrAndKeepsTheText) {
    Edit edit(63);
    edit.run("h i Enter");
    EXPECT_EQ(edit.answer, KEY_ENTER);
    EXPECT_EQ(edit.text(), "hi");
}

TEST(FieldEditorTest, EscAnswersEscWithEverySlotNul) {
    Edit edit(64, "old name");
    edit.run("a b Esc");
    EXPECT_EQ(edit.answer, KEY_ESC);
    // Index 64 is the terminator, so the loop includes it. The slots of "old name" that "a b"
    // never reached must be cleared too.
    for (int i = 0; i <= 64; ++i) EXPECT_EQ(edit.field.slots[i], 0) << i;
}

// Ctrl+M gives carriage return (13) and Ctrl+H gives backspace (8), so both have to act as Enter
// and Backspace do.
TEST(FieldEditorTest, CtrlKeysWithTheSameCharacterCodes) {
    Edit enter(63);
    enter.run("a Ctrl+M");
    EXPECT_EQ(enter.answer, KEY_ENTER);
    Edit backspace(63);
    backspace.run("a b Ctrl+H Enter");
    EXPECT_EQ(backspace.text(), "a");
}

TEST(FieldEditorTest, BarIsDrawnInBlackOnGrey) {
    Edit edit(4, "12");
    // With no keys at all, this proves that the bar is drawn before the first key is read.
    edit.run("");
    EXPECT_EQ(edit.bar(), "12  ");
    for (uint8_t c = 9; c < 13; ++c) EXPECT_EQ(edit.console.screen().cell(5, c).attribute, 0x70);
    // Column 13 is the first cell after the bar (9 + 4) and must keep the screen's default
    // attribute.
    EXPECT_EQ(edit.console.screen().cell(5, 13).attribute, 0x07);
}

TEST(FieldEditorTest, HomeRedrawsAnEmptyBarFromTheFirstColumn) {
    Edit edit(63);
    edit.run("a b c Home");
    EXPECT_EQ(edit.bar(), std::string(63, ' '));
    for (int i = 0; i < 63; ++i) EXPECT_EQ(edit.field.slots[i], 0);
}

TEST(FieldEditorTest, DelRedrawsTheBar) {
    Edit edit(8, "abc");
    edit.run("Right Del");
    // The c moves to slot 1 and its old cell must turn blank; without that the bar would read
    // "acc".
    EXPECT_EQ(edit.bar(), "ac      ");
}

TEST(FieldEditorTest, InsertModeIsSharedAndKept) {
    Edit edit(63);
    edit.run("Ins a Enter");
    EXPECT_EQ(edit.editor.insertMode, 1);
}

// Scripts without Enter or Esc end this way, which lets the table above inspect an edit that is
// still open.
TEST(FieldEditorTest, RunningOutOfKeysEndsTheEdit) {
    Edit edit(63);
    edit.run("a");
    EXPECT_EQ(edit.answer, INPUT_ENDED);
}

}  // namespace
}  // namespace selfdoc
