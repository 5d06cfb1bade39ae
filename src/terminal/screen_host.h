// Whether GNU screen is among the terminals between the viewer and the
// reader. Screen (4.09) holds a lone ESC back, with no timeout, until the
// next byte whenever its window has any mouse tracking mode on, and passes
// no wheel on without one: there the viewer asks for no mouse reports, and
// the wheel does nothing. tmux passes a pane's mouse modes on to its own
// terminal, so a screen outside a tmux holds ESC as well.
#pragma once

#include <sys/types.h>

namespace selfdoc {

// What the environment says of the terminals the viewer runs in.
struct HostEnvironment {
    const char* sty = nullptr;   // STY: screen's session, set in its windows
    const char* tmux = nullptr;  // TMUX: tmux's server, set in its panes
    const char* term = nullptr;  // TERM
};

// Whether a process runs (or runs as another user); false once it is gone.
using ProcessExists = bool (*)(pid_t pid);

// Screen sets STY in its windows, and tmux started in one inherits it: an
// STY whose screen process still runs says screen. An STY whose screen is
// gone (a tmux server that outlived the screen it started in) says
// nothing. Without STY, a TERM of screen's ("screen", "screen.xterm-
// 256color", "screen-256color") says screen, as after sudo or ssh, which
// drop STY, unless TMUX is set: tmux sets TERM to "screen" by default too.
bool behindGnuScreen(const HostEnvironment& host, ProcessExists exists);

// The same for this process: its environment, and kill(pid, 0).
bool behindGnuScreen();

}  // namespace selfdoc
