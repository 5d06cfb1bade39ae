// What selfdoc carries to write a web page: the web program's module and
// the page's template, its scripts (the viewer's and the one that runs
// while it loads) and its style. Generated at build time.
#pragma once

#include <stdint.h>

namespace selfdoc {

struct WebAsset {
    const uint8_t* bytes;
    uint32_t size;
};

extern const WebAsset WEB_MODULE;
extern const WebAsset WEB_PAGE;
extern const WebAsset WEB_SCRIPT;
extern const WebAsset WEB_STYLE;
extern const WebAsset WEB_LOADING;

}  // namespace selfdoc
