#include "tool/build_dos.h"

#include "authoring/dos_flat_image.h"
#include "authoring/mz_writer.h"

namespace selfdoc::tool {

int buildDosExecutable(const BuildJob& job) {
    const DosWriteResult result = writeDosExecutable(job.output, job.read.lines, job.read.header);
    if (result.documentError) {
        const ImageError& e = *result.documentError;
        if (result.flatImageDamaged) {
            reportError("the DOS viewer carried by selfdoc is damaged: " + e.message +
                        "; reinstall selfdoc");
        } else {
            reportDocumentError(job.document, e);
        }
        return EXIT_DOCUMENT;
    }
    if (!result.fileError.empty()) {
        reportError(result.fileError);
        return EXIT_DOCUMENT;
    }
    return EXIT_OK;
}

bool dosTargetAvailable() { return true; }

const char* dosUnavailableReason() { return ""; }

uint32_t dosViewerSize() { return DOS_FLAT_IMAGE_SIZE; }

}  // namespace selfdoc::tool
