#include "terminal/screen_host.h"

#include <errno.h>
#include <signal.h>
#include <stdlib.h>

namespace selfdoc {
namespace {

bool set(const char* value) { return value != nullptr && value[0] != 0; }

// The screen process of an STY ("12345.pts-0.host"): its leading number,
// 0 when it has none.
pid_t stySessionProcess(const char* sty) {
    long pid = 0;
    const char* c = sty;
    for (; *c >= '0' && *c <= '9'; ++c) {
        pid = pid * 10 + (*c - '0');
        if (pid > 0x7FFFFFFF) return 0;
    }
    return *c == '.' ? static_cast<pid_t>(pid) : 0;
}

// "screen" alone or followed by a variant ("screen.linux", "screen-bce").
bool isScreenTerm(const char* term) {
    static constexpr char SCREEN[] = "screen";
    for (size_t i = 0; i + 1 < sizeof SCREEN; ++i)
        if (term[i] != SCREEN[i]) return false;
    const char next = term[sizeof SCREEN - 1];
    return next == 0 || next == '.' || next == '-';
}

bool processExists(pid_t pid) { return kill(pid, 0) == 0 || errno == EPERM; }

}  // namespace

bool behindGnuScreen(const HostEnvironment& host, ProcessExists exists) {
    if (set(host.sty)) {
        const pid_t screen = stySessionProcess(host.sty);
        // An STY of another form is taken at its word.
        if (screen <= 0 || exists(screen)) return true;
    }
    return !set(host.tmux) && set(host.term) && isScreenTerm(host.term);
}

bool behindGnuScreen() {
    HostEnvironment host;
    host.sty = getenv("STY");
    host.tmux = getenv("TMUX");
    host.term = getenv("TERM");
    return behindGnuScreen(host, processExists);
}

}  // namespace selfdoc
