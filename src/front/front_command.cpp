/*
 * Sorts out the one command line the front may answer itself, and makes the header text and tool
 * paths it needs from plain strings.
 */
#include "front/front_command.h"

#include <string.h>

namespace selfdoc {

const char* plainViewDocument(int argc, const char* const* argv) {
    if (argc < 3 || strcmp(argv[1], "view") != 0) return nullptr;
    const char* document = nullptr;
    // A lone argument that starts with a dash is refused, but after `--` a name such as -notes.txt
    // is taken; a bare - is refused in both forms.
    if (argc == 3 && argv[2][0] != '-')
        document = argv[2];
    else if (argc == 4 && strcmp(argv[2], "--") == 0 && strcmp(argv[3], "-") != 0)
        document = argv[3];
    if (document == nullptr || document[0] == '\0' || isMarkdownName(document)) return nullptr;
    return document;
}

bool fileNameHeader(const char* path, HeaderText& header) {
    const DefaultBanner banner = defaultBanner(path, strlen(path));
    if (!banner.utf8) return false;
    header = makeHeaderText(banner.bytes, banner.length);
    return true;
}

bool besideProgram(const char* program, const char* tail, char* out, size_t size) {
    const char* slash = strrchr(program, '/');
    if (slash == nullptr) return false;
    const size_t folder = static_cast<size_t>(slash - program) + 1;  // with its slash
    const size_t tailLength = strlen(tail);
    // The extra 1 is the closing NUL: /usr/bin/selfdoc with selfdoc-tool needs 9 + 12 + 1 = 22
    // bytes.
    if (folder + tailLength + 1 > size) return false;
    memcpy(out, program, folder);
    memcpy(out + folder, tail, tailLength + 1);
    return true;
}

}  // namespace selfdoc
