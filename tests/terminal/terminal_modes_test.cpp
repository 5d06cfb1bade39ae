// The one table of the modes the viewer sets: what taking the terminal
// writes, and what each way of giving it back writes.
#include "terminal/terminal_modes.h"

#include <gtest/gtest.h>
#include <string.h>

#include <string>

namespace selfdoc {
namespace {

// Compares whole byte strings, so a missing, extra or misplaced sequence fails. describedWith
// builds the description that a TerminalModes is made from; setBytes and resetBytes each collect
// one direction in a fresh sink, so neither result holds bytes of the other.
class StringSink final : public ByteSink {
public:
    std::string bytes;

protected:
    void write(const char* data, size_t length) override { bytes.append(data, length); }
};

// Mouse reports in the SGR form, for the wheel; off in the reverse order.
#define WHEEL_ON "\x1b[?1000h\x1b[?1006h"
#define WHEEL_OFF "\x1b[?1006l\x1b[?1000l"

TerminalDescription describedWith(const char* transmit, const char* local) {
    TerminalDescription description;
    // The "%s" copies the string literally, and the size bound cuts one too long for its field but
    // still ends it with a null.
    snprintf(description.keypadTransmit, sizeof description.keypadTransmit, "%s", transmit);
    snprintf(description.keypadLocal, sizeof description.keypadLocal, "%s", local);
    return description;
}

std::string setBytes(const TerminalModes& modes) {
    StringSink out;
    modes.appendSet(out);
    return out.bytes;
}

std::string resetBytes(const TerminalModes& modes) {
    StringSink out;
    modes.appendReset(out);
    return out.bytes;
}

TEST(TerminalModes, SetInOrderAndResetInReverse) {
    struct Case {
        const char* name;
        const char* transmit;
        const char* local;
        const char* set;
        const char* reset;
    };
    // Set writes keypad, line wrap off (?7l), then wheel; reset undoes wheel, wrap, then keypad.
    // An empty keypad string adds no bytes.
    const Case cases[] = {
        {"xterm's keypad strings", "\x1b[?1h\x1b=", "\x1b[?1l\x1b>",
         "\x1b[?1h\x1b=\x1b[?7l" WHEEL_ON, WHEEL_OFF "\x1b[?7h\x1b[?1l\x1b>"},
        {"no keypad strings (the Linux console)", "", "", "\x1b[?7l" WHEEL_ON,
         WHEEL_OFF "\x1b[?7h"},
    };
    for (const Case& c : cases) {
        const TerminalModes modes(describedWith(c.transmit, c.local));
        EXPECT_EQ(setBytes(modes), c.set) << c.name;
        EXPECT_EQ(resetBytes(modes), c.reset) << c.name;
    }
}

TEST(TerminalModes, WithoutTheWheelNoMouseReportsAreAskedFor) {
    // The false drops the wheel sequences from both directions, so reset turns off nothing that
    // set did not turn on.
    const TerminalModes modes(describedWith("\x1b[?1h\x1b=", "\x1b[?1l\x1b>"), false);
    EXPECT_EQ(setBytes(modes), "\x1b[?1h\x1b=\x1b[?7l");
    EXPECT_EQ(resetBytes(modes), "\x1b[?7h\x1b[?1l\x1b>");
}

TEST(TerminalModes, TheDefaultTableHasNoKeypadStrings) {
    // The same bytes as the case with empty keypad strings above: wrap and wheel remain.
    EXPECT_EQ(setBytes(TerminalModes()), "\x1b[?7l" WHEEL_ON);
    EXPECT_EQ(resetBytes(TerminalModes()), WHEEL_OFF "\x1b[?7h");
}

}  // namespace
}  // namespace selfdoc
