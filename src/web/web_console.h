// The console of the web program: the screen kept in memory, which the
// page draws from, keys from the page's script and the web file services.
// Freestanding: it runs in WebAssembly with no library.
#pragma once

#include "console/hosted_console.h"
#include "web/web_files.h"

namespace selfdoc {

// Pairs the in-memory screen with the page's keys and file services.
class WebConsole final : public HostedConsole {
public:
    explicit WebConsole(WebFiles& files) : HostedConsole(files) {}

    // The page always has another key to give, however long it waits.
    bool readKey(Key& key) override;
    void terminate() override;
};

}  // namespace selfdoc
