// The front program's image of a plain-text document against the one the
// tool's own `view` makes, on arbitrary bytes. Wherever the front makes an image, the tool makes
// the same one, byte for byte, of the text in UTF-8 as written;
// wherever the tool makes one and the front does not, the text holds a CR
// (the front leaves every CR not right before an LF to the tool, which
// drops characters of nothing before it splits lines).
#include <stdint.h>

#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "document/text_image.h"
#include "fuzz/checking_console.h"
#include "tool/command_line.h"

using namespace selfdoc;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static auto storage = std::make_unique<TextImageStorage>();
    const std::string text(reinterpret_cast<const char*>(data), size);
    const size_t front = layoutTextImage(text.data(), text.size(), *storage);
    // The tool's own view of the text; the errors it prints of a text it
    // refuses are kept from the fuzzer's output.
    std::ostringstream errors;
    std::streambuf* const standardError = std::cerr.rdbuf(errors.rdbuf());
    const std::optional<tool::LoadedDocument> tool =
        tool::loadDocumentText("document.txt", text, tool::DocumentOptions{});
    std::cerr.rdbuf(standardError);
    if (front != 0) {
        if (!tool) fuzz::fail("the front made an image of a text the tool refuses");
        if (tool->image.size() != front)
            fuzz::fail("the front's image differs in size from the tool's",
                       static_cast<long>(front), static_cast<long>(tool->image.size()));
        for (size_t i = 0; i < front; ++i)
            if (storage->image[i] != tool->image[i])
                fuzz::fail("the front's image differs from the tool's at byte",
                           static_cast<long>(i));
    } else if (tool && text.find('\r') == std::string::npos) {
        fuzz::fail("the front left to the tool a text without a CR that the tool shows");
    }
    return 0;
}
