// The modes the viewer sets on a terminal while it shows a document, each
// written once as the bytes that set it and the bytes that put it back.
// Taking the terminal sets them in order; giving it back (Quit, a signal,
// Ctrl+Z, the crash handler's restore) resets them in the reverse order.
// The viewer never uses the alternate screen: the document stays on the
// terminal when it ends. Fixed storage only.
#pragma once

#include <stdint.h>

#include "terminal/terminal_keys.h"
#include "text/byte_sink.h"

namespace selfdoc {

enum class TerminalMode : uint8_t {
    // Keys send the strings of the terminal's description: its cursor keys
    // and keypad in application mode (terminfo smkx and rmkx).
    keypadTransmit,
    // Automatic margins off (DECAWM): writing the bottom-right cell does
    // not scroll the screen.
    marginsOff,
    // Mouse reports (mode 1000) in the SGR form (mode 1006), for the wheel:
    // the key decoder takes a wheel step as arrow keys and swallows the
    // rest. A reader holds Shift to select text, as in other full-screen
    // programs. Left out where the terminal would hold Esc back for them
    // (screen_host.h).
    wheelReports,
    count
};

class TerminalModes {
public:
    static constexpr size_t MAX_MODE_STRING = MAX_KEYPAD_STRING;

    // The keypad strings come from the terminal's description; a terminal
    // without them (the Linux console) gets none. Without `wheel` the
    // wheel's mouse reports are not asked for.
    explicit TerminalModes(const TerminalDescription& description = {}, bool wheel = true);

    // Appends the bytes that set every mode, in the table's order.
    void appendSet(ByteSink& out) const;
    // Appends the bytes that reset every mode, in the reverse order.
    void appendReset(ByteSink& out) const;

private:
    struct Pair {
        char set[MAX_MODE_STRING + 1];
        char reset[MAX_MODE_STRING + 1];
    };
    static constexpr size_t COUNT = static_cast<size_t>(TerminalMode::count);

    Pair pairs_[COUNT]{};
};

}  // namespace selfdoc
