/*
 * Makes a program by loading the target's prebuilt stub, checking that it fits the target, and
 * filling its slot with the laid-out document. The finished bytes exist in memory before OUTPUT is
 * replaced, so a failure up to then leaves OUTPUT as it was. The same filling with an empty
 * document gives the size shown in target listings.
 */
#include "tool/build_stub.h"

#include "authoring/image_writer.h"
#include "authoring/output_file.h"
#include "authoring/stub_writer.h"

namespace selfdoc::tool {
namespace {

// Far above any stub's size, a sanitized build's included.
constexpr size_t STUB_SIZE_LIMIT = 256u << 20;

}  // namespace

int buildFromStub(const BuildJob& job) {
    const Target& target = job.target;
    std::optional<LoadedDocument> loaded = layoutDocument(job.document, job.read);
    if (!loaded) return EXIT_DOCUMENT;
    // Swapping with an empty vector frees the memory before the stub is loaded. The caller's lines
    // are gone from here on.
    std::vector<std::vector<uint8_t>>().swap(job.read.lines);  // the image stands for them now
    const std::optional<InstalledTarget> installed = installedTarget(target);
    if (!installed) {
        const std::vector<std::string> candidates = stubCandidates(target);
        // The message indexes two candidates, so stubCandidates must give at least two for a
        // target built this way.
        reportError("cannot find the viewer stub " + stubFileName(target) + " (looked in " +
                    candidates[0] + " and " + candidates[1] + "); reinstall selfdoc");
        return EXIT_DOCUMENT;
    }
    const std::string& stubPath = installed->stubPath;
    std::string stub;
    std::string error;
    if (!readFile(stubPath, stub, error, STUB_SIZE_LIMIT, "a viewer stub")) {
        reportError(error);
        return EXIT_DOCUMENT;
    }
    std::vector<uint8_t> bytes(stub.begin(), stub.end());
    std::string().swap(stub);
    if (const std::string mismatch = stubMismatch(target, bytes); !mismatch.empty()) {
        reportError("the viewer stub " + stubPath + " cannot be used: " + mismatch +
                    "; reinstall selfdoc");
        return EXIT_DOCUMENT;
    }
    StubResult program = fillStub(std::move(bytes), loaded->image, loaded->header);
    if (!program.ok()) {
        // A damaged stub calls for reinstalling selfdoc; any other failure is put down to the
        // document and carries its name.
        reportError(program.stubDamaged ? "the viewer stub " + stubPath + " is damaged: " +
                                              program.error + "; reinstall selfdoc"
                                        : documentName(job.document) + ": " + program.error);
        return EXIT_DOCUMENT;
    }
    if (!replaceFile(job.output, program.program, true, error)) {
        reportError(error);
        return EXIT_DOCUMENT;
    }
    return EXIT_OK;
}

// Works in memory and reports nothing: each failure simply gives no size.
std::optional<uint64_t> emptyProgramSize(const std::string& stubPath) {
    std::string stub;
    std::string error;
    if (!readFile(stubPath, stub, error, STUB_SIZE_LIMIT, "a viewer stub")) return std::nullopt;
    const ImageResult empty = layoutImage({});
    if (!empty.ok()) return std::nullopt;
    const StubResult program = fillStub(std::vector<uint8_t>(stub.begin(), stub.end()), empty.image,
                                        makeHeaderText(nullptr, 0));
    if (!program.ok()) return std::nullopt;
    return program.program.size();
}

}  // namespace selfdoc::tool
