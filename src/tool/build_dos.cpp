#include "tool/build_dos.h"

#include "authoring/mz_writer.h"

namespace selfdoc::tool {

int buildDosExecutable(const std::string& document, const std::string& output,
                       const DocumentOptions& options, const LoadedDocument& loaded) {
    std::string text;
    std::string error;
    if (!readFile(document, text, error)) {
        reportError(error);
        return EXIT_DOCUMENT;
    }
    const DosWriteResult result = writeDosExecutable(output, text, options.encoding, loaded.header);
    if (result.documentError) {
        const ImageError& e = *result.documentError;
        if (result.flatImageDamaged) {
            reportError("the DOS viewer carried by selfdoc is damaged: " + e.message +
                        "; reinstall selfdoc");
        } else {
            std::string where = document;
            if (e.line > 0) where += ":" + std::to_string(e.line);
            if (e.column > 0) where += ":" + std::to_string(e.column);
            reportError(where + ": " + e.message);
        }
        return EXIT_DOCUMENT;
    }
    if (!result.fileError.empty()) {
        reportError(result.fileError);
        return EXIT_DOCUMENT;
    }
    return EXIT_OK;
}

}  // namespace selfdoc::tool
