/*
 * Makes DOS executables from converted documents and reads facts back from finished ones. A build
 * hands lines and header to writeDosExecutable and turns its result into messages and an exit
 * status. The refusal and size queries lay the program out in memory, without writing a file.
 */
#include "tool/build_dos.h"

#include "authoring/dos_flat_image.h"
#include "authoring/mz_writer.h"
#include "document/little_endian.h"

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

void checkDosProgram(const std::vector<uint8_t>& file, std::string& problem, uint32_t& lines,
                     std::string&) {
    if (const std::optional<std::string> wrong = checkDosExecutable(file)) {
        problem = *wrong;
        return;
    }
    const std::optional<DosDocumentLocation> found = locateDosDocument(file);
    if (!found) return;
    // The offset counts from DOS_ORIGIN in the loaded segment, while in the file the program
    // follows the MZ header: an offset equal to DOS_ORIGIN is byte MZ_HEADER_SIZE.
    const size_t image = MZ_HEADER_SIZE + found->imageHeaderOffset - DOS_ORIGIN;
    // The stored count includes the end line, so 11 means 10 lines.
    lines = readLittleEndian16(&file[image + 2]) - 1u;  // less the end line
}

std::optional<std::string> dosDocumentRefusal(const ReadDocument& document) {
    const DosExecutable program =
        layoutDosExecutable(dosFlatImage(), document.lines, document.header);
    // A damaged viewer is no fault of the document, so it is not given as a refusal.
    if (program.ok() || program.flatImageDamaged) return std::nullopt;
    return program.error->message;
}

bool dosTargetAvailable() { return true; }

const char* dosUnavailableReason() { return ""; }

uint32_t dosViewerSize() {
    // The .EXE of an empty document, as build writes it.
    const DosExecutable empty = layoutDosExecutable(dosFlatImage(), {}, makeHeaderText(nullptr, 0));
    return empty.ok() ? static_cast<uint32_t>(empty.bytes.size()) : 0;
}

}  // namespace selfdoc::tool
