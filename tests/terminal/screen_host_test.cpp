// Which environments say that GNU screen is between the viewer and the
// reader, so that the viewer asks for no mouse reports (screen would hold
// Esc back for them): screen alone, nested with tmux either way, reached
// through sudo or ssh, and tmux alone whatever its TERM.
#include "terminal/screen_host.h"

#include <gtest/gtest.h>

namespace selfdoc {
namespace {

// Process 4242 runs, any other is gone.
bool only4242Runs(pid_t pid) { return pid == 4242; }

TEST(ScreenHost, TellsScreenFromTmux) {
    struct Case {
        const char* name;
        const char* sty;
        const char* tmux;
        const char* term;
        bool screen;
    };
    const char* const TMUX_PANE = "/tmp/tmux-1000/default,777,0";
    const Case cases[] = {
        {"a window of screen", "4242.pts-3.host", nullptr, "screen", true},
        {"screen with its TERM of the outer terminal", "4242.pts-3.host", nullptr,
         "screen.xterm-256color", true},
        {"screen whose term is set to xterm", "4242.pts-3.host", nullptr, "xterm", true},
        {"screen inside tmux (TMUX inherited)", "4242.pts-3.host", TMUX_PANE, "screen", true},
        {"tmux inside screen (STY inherited)", "4242.pts-3.host", TMUX_PANE, "tmux-256color", true},
        {"a tmux that outlived the screen it started in", "99.pts-3.host", TMUX_PANE, "screen",
         false},
        {"a gone screen's STY and a screen TERM", "99.pts-3.host", nullptr, "screen", true},
        {"an STY of another form", "my-session", nullptr, "xterm", true},
        {"screen through sudo or ssh (no STY)", nullptr, nullptr, "screen.linux", true},
        {"screen's 256-colour entry without STY", nullptr, nullptr, "screen-256color", true},
        {"tmux with its default TERM", nullptr, TMUX_PANE, "screen", false},
        {"tmux with a screen variant TERM", nullptr, TMUX_PANE, "screen-256color", false},
        {"tmux with tmux-256color", nullptr, TMUX_PANE, "tmux-256color", false},
        {"xterm", nullptr, nullptr, "xterm-256color", false},
        {"an empty STY and TMUX", "", "", "xterm", false},
        {"an empty TMUX", nullptr, "", "screen", true},
        {"no TERM", nullptr, nullptr, nullptr, false},
        {"a TERM that only starts like screen's", nullptr, nullptr, "screenplay", false},
        {"screen's name inside another TERM", nullptr, nullptr, "xterm-screen", false},
    };
    for (const Case& c : cases) {
        HostEnvironment host;
        host.sty = c.sty;
        host.tmux = c.tmux;
        host.term = c.term;
        EXPECT_EQ(behindGnuScreen(host, only4242Runs), c.screen) << c.name;
    }
}

}  // namespace
}  // namespace selfdoc
