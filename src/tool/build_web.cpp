#include "tool/build_web.h"

#include "authoring/output_file.h"
#include "authoring/web_assets.h"
#include "authoring/web_page_writer.h"

namespace selfdoc::tool {

int buildWebPage(const BuildJob& job) {
    const std::optional<LoadedDocument> loaded = layoutDocument(job.document, job.read);
    if (!loaded) return EXIT_DOCUMENT;
    const WebPageResult page = writeWebPage(loaded->image, loaded->header);
    if (!page.ok()) {
        reportError(page.assetsDamaged ? "the web page carried by selfdoc is damaged: " +
                                             page.error + "; reinstall selfdoc"
                                       : page.error);
        return EXIT_DOCUMENT;
    }
    std::string error;
    if (!replaceFile(job.output, std::vector<uint8_t>(page.page.begin(), page.page.end()), false,
                     error)) {
        reportError(error);
        return EXIT_DOCUMENT;
    }
    return EXIT_OK;
}

bool webTargetAvailable() { return true; }

const char* webUnavailableReason() { return ""; }

uint32_t webViewerSize() {
    // The page of an empty document, as build writes it: the assets are
    // stored compressed, so their sum says nothing of a page's size.
    const ImageResult empty = layoutImage({});
    const WebPageResult page = writeWebPage(empty.image, makeHeaderText(nullptr, 0));
    return page.ok() ? static_cast<uint32_t>(page.page.size()) : 0;
}

}  // namespace selfdoc::tool
