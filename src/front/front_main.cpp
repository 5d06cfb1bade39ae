// selfdoc's front program: the `selfdoc` command. A plain-text document
// given to `selfdoc view` it shows itself, as a built program shows its
// own, so that the preview starts as fast as the program would; every
// other command, and any document only the authoring tool can read
// (Markdown, standard input, errors to report), it hands to the tool,
// which runs in its place with the same arguments.
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "document/text_image.h"
#include "front/front_command.h"
#include "front/front_note.h"
#include "posix/error_text.h"
#include "posix/own_file.h"
#include "posix/read_file.h"
#include "terminal/show_document.h"

namespace {

using namespace selfdoc;

// Room for any source whose image fits one segment, three UTF-8 bytes for
// each stored byte and a byte order mark, unless characters that show as
// nothing fill it: a longer file is left to the tool.
constexpr size_t SOURCE_ROOM = 3 * SEGMENT_MAX_TEXT_LENGTH + 3;

char source[SOURCE_ROOM];
TextImageStorage storage;

void takeSource(void* length, const char* bytes, size_t count) {
    size_t& used = *static_cast<size_t*>(length);
    memcpy(source + used, bytes, count);
    used += count;
}

// Shows the plain-text document at `path` and sets `status`, or answers
// false, having shown and written nothing, when the tool must read it.
// Only a regular file is read here: a pipe read once cannot be read again
// by the tool. (O_NONBLOCK keeps the open from waiting should the name
// have become a FIFO since; on a regular file it changes nothing.)
bool viewPlainDocument(const char* path, int& status) {
    HeaderText header;
    if (!fileNameHeader(path, header)) return false;
    // Asked before opening: opening a FIFO would take its writer, and
    // closing it again would end the writer's text before the tool reads.
    struct stat info {};
    if (stat(path, &info) != 0 || !S_ISREG(info.st_mode)) return false;
    const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return false;
    size_t length = 0;
    bool whole = false;
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode))
        whole = readDescriptorInPieces(fd, sizeof source, takeSource, &length).ok();
    close(fd);
    if (!whole || layoutTextImage(source, length, storage) == 0) return false;
    // The write-out never turns the author's file into the stored text.
    const FileIdentity file{info.st_dev, info.st_ino};
    status = showDocument(DocumentImage(storage.image), header, "selfdoc", &file) == 0 ? 0 : 1;
    return true;
}

// The front's mark (front_note.h): in a section of its own, which the
// link puts into a note segment, where the front looks for it in a file
// before running that file as its tool.
__attribute__((used, section(".note.selfdoc"), aligned(4))) const FrontNote FRONT_NOTE =
    FRONT_NOTE_CONTENTS;

// Whether `tool` is the front itself: its own file (`self`, reached
// through a link or another name) or a file with its note (a copy).
bool isFront(const char* tool, const char* self) {
    struct stat info {};
    struct stat own {};
    if (stat(tool, &info) != 0 || !S_ISREG(info.st_mode)) return false;
    if (stat(self, &own) == 0 && own.st_dev == info.st_dev && own.st_ino == info.st_ino)
        return true;
    const int fd = open(tool, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return false;
    const bool front = carriesFrontNote(fd);
    close(fd);
    return front;
}

// Why the tool did not run: the candidate that tells the most and its
// error, or that it is a copy of the front.
struct ToolFailure {
    char tool[4096 + sizeof TOOL_INSTALLED] = "";
    int error = ENOENT;
    bool front = false;
};

// Runs the tool in this process's place, from beside this program (a
// build tree) or from lib/selfdoc beside its bin/ folder (an installed
// prefix). Each is tried in turn: one missing, one that cannot be run or
// one that is the front itself leaves the next its turn. Returns only
// when none ran, with the first that is there and failed (else the last
// looked for) in `failure`.
void runTool(char** argv, const char* self, ToolFailure& failure) {
    const char* const tails[] = {TOOL_BESIDE, TOOL_INSTALLED};
    bool reported = false;
    for (const char* tail : tails) {
        char tool[sizeof failure.tool];
        if (!besideProgram(self, tail, tool, sizeof tool)) continue;
        const bool front = isFront(tool, self);
        int error = 0;
        if (!front) {
            execv(tool, argv);
            error = errno;
        }
        if (reported && (failure.front || failure.error != ENOENT)) continue;
        memcpy(failure.tool, tool, sizeof tool);
        failure.error = error;
        failure.front = front;
        reported = true;
    }
}

void reportToolFailure(const ToolFailure& failure) {
    if (failure.front)
        writeErrorLine("selfdoc: its tool ", failure.tool,
                       " is a copy of the front program selfdoc, not the tool (reinstall selfdoc)");
    else
        writeErrorLine("selfdoc: cannot run its tool ", failure.tool, ": ",
                       errorText(failure.error), " (reinstall selfdoc)");
}

// What the tool would have said first of a document the front could not
// open, had it run: that the document cannot be read, and why. Nothing
// for one that can be (the tool would have read it its own way).
void reportUnreadableDocument(const char* path) {
    struct stat info {};
    int error = 0;
    if (stat(path, &info) != 0) {
        error = errno;
    } else if (S_ISDIR(info.st_mode)) {
        writeErrorLine("selfdoc: ", path, ": cannot read: it is a directory");
        return;
    } else if (S_ISREG(info.st_mode)) {
        const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (fd < 0)
            error = errno;
        else
            close(fd);
    }
    if (error != 0) writeErrorLine("selfdoc: ", path, ": cannot read: ", errorText(error));
}

}  // namespace

int main(int argc, char** argv) {
    const char* document = plainViewDocument(argc, argv);
    if (document != nullptr) {
        int status = 0;
        if (viewPlainDocument(document, status)) return status;
    }
    char self[4096];
    int error = 0;
    const bool found = findOwnFile(argv[0], self, sizeof self, error);
    ToolFailure failure;
    if (found) runTool(argv, self, failure);
    // Neither ran: a document that cannot be read is named first, as the
    // tool would have named it.
    if (document != nullptr) reportUnreadableDocument(document);
    if (found)
        reportToolFailure(failure);
    else
        writeErrorLine(
            "selfdoc: cannot find its own program file, beside which its tool lies "
            "(/proc/self/exe: ",
            errorText(error), "; nor the path it was started by)");
    return 1;
}
