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
#include "posix/error_text.h"
#include "posix/read_file.h"
#include "terminal/show_document.h"

namespace {

using namespace selfdoc;

// Room for any source whose image fits one segment, three UTF-8 bytes for
// each stored byte and a byte order mark, unless characters that show as
// nothing fill it: a longer file is left to the tool.
constexpr size_t SOURCE_ROOM = 3 * MAX_TEXT_LENGTH + 3;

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

// Runs the tool in this process's place, from beside this program (a
// build tree) or from lib/selfdoc beside its bin/ folder (an installed
// prefix). Returns only when neither could be run.
int runTool(char** argv) {
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) {
        writeErrorLine("selfdoc: cannot find its own program file (/proc/self/exe): ",
                       errorText(errno));
        return 1;
    }
    self[n] = '\0';
    const char* const tails[] = {TOOL_BESIDE, TOOL_INSTALLED};
    char tool[sizeof self + sizeof TOOL_INSTALLED] = "";
    int error = ENOENT;
    for (const char* tail : tails) {
        if (!besideProgram(self, tail, tool, sizeof tool)) continue;
        execv(tool, argv);
        error = errno;
        if (error != ENOENT) break;
    }
    writeErrorLine("selfdoc: cannot run its tool ", tool, ": ", errorText(error),
                   " (reinstall selfdoc)");
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (const char* document = plainViewDocument(argc, argv)) {
        int status = 0;
        if (viewPlainDocument(document, status)) return status;
    }
    return runTool(argv);
}
