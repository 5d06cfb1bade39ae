/*
 * Decides from the command line whether the front may show a document itself, builds the banner
 * from the file name, and forms the path of a program in a neighbouring folder. The functions
 * share no state; a nullptr or false tells the caller to take another way.
 */
#include "front/front_command.h"

#include <string.h>
#include <strings.h>

#include "text/cp437_bytes.h"
#include "text/utf8_decode.h"

namespace selfdoc {
namespace {

bool endsWithFolded(const char* text, size_t size, const char* ending) {
    const size_t n = strlen(ending);
    // The size test must come first, or a short name would make the pointer start before the text.
    return size >= n && strcasecmp(text + size - n, ending) == 0;
}

}  // namespace

bool isMarkdownName(const char* path) {
    const size_t size = strlen(path);
    return endsWithFolded(path, size, ".md") || endsWithFolded(path, size, ".markdown");
}

const char* plainViewDocument(int argc, const char* const* argv) {
    if (argc < 3 || strcmp(argv[1], "view") != 0) return nullptr;
    const char* document = nullptr;
    // A leading dash marks an option here; after "--" a name such as "-x" is accepted and just "-"
    // is refused.
    if (argc == 3 && argv[2][0] != '-')
        document = argv[2];
    else if (argc == 4 && strcmp(argv[2], "--") == 0 && strcmp(argv[3], "-") != 0)
        document = argv[3];
    if (document == nullptr || document[0] == '\0' || isMarkdownName(document)) return nullptr;
    return document;
}

bool fileNameHeader(const char* path, HeaderText& header) {
    const char* slash = strrchr(path, '/');
    const char* name = slash ? slash + 1 : path;
    uint8_t banner[BANNER_LENGTH];
    uint16_t used = 0;
    const size_t size = strlen(name);
    for (size_t at = 0; at < size;) {
        const Utf8Character c = decodeUtf8Character(name + at, size - at);
        if (c.length == 0) return false;
        at += c.length;
        int stored = c.cp == '\r' || c.cp == '\n' ? ' ' : cp437ByteOf(c.cp);
        if (stored < 0) stored = '?';
        // Decoding goes on once the banner is full, so bad UTF-8 late in a long name still answers
        // false.
        if (used < BANNER_LENGTH) banner[used++] = static_cast<uint8_t>(stored);
    }
    header = makeHeaderText(banner, used);
    return true;
}

bool besideProgram(const char* program, const char* tail, char* out, size_t size) {
    const char* slash = strrchr(program, '/');
    if (slash == nullptr) return false;
    const size_t folder = static_cast<size_t>(slash - program) + 1;  // with its slash
    const size_t tailLength = strlen(tail);
    if (folder + tailLength + 1 > size) return false;
    memcpy(out, program, folder);
    // The extra byte copies the tail's NUL.
    memcpy(out + folder, tail, tailLength + 1);
    return true;
}

}  // namespace selfdoc
