#include "front/front_command.h"

#include "text/cp437_bytes.h"
#include "text/utf8_decode.h"

namespace selfdoc {
namespace {

bool same(const char* a, const char* b) {
    while (*a != '\0' && *a == *b) ++a, ++b;
    return *a == *b;
}

size_t length(const char* text) {
    size_t n = 0;
    while (text[n] != '\0') ++n;
    return n;
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool endsWithFolded(const char* text, size_t size, const char* ending) {
    const size_t n = length(ending);
    if (size < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (lower(text[size - n + i]) != ending[i]) return false;
    return true;
}

}  // namespace

bool isMarkdownName(const char* path) {
    const size_t size = length(path);
    return endsWithFolded(path, size, ".md") || endsWithFolded(path, size, ".markdown");
}

const char* plainViewDocument(int argc, const char* const* argv) {
    if (argc < 3 || !same(argv[1], "view")) return nullptr;
    const char* document = nullptr;
    if (argc == 3 && argv[2][0] != '-')
        document = argv[2];
    else if (argc == 4 && same(argv[2], "--") && !same(argv[3], "-"))
        document = argv[3];
    if (document == nullptr || document[0] == '\0' || isMarkdownName(document)) return nullptr;
    return document;
}

bool fileNameHeader(const char* path, HeaderText& header) {
    const char* name = path;
    for (const char* p = path; *p != '\0'; ++p)
        if (*p == '/') name = p + 1;
    uint8_t banner[BANNER_LENGTH];
    uint16_t used = 0;
    const size_t size = length(name);
    for (size_t at = 0; at < size;) {
        const Utf8Character c = decodeUtf8Character(name + at, size - at);
        if (c.length == 0) return false;
        at += c.length;
        int stored = c.cp == '\r' || c.cp == '\n' ? ' ' : cp437ByteOf(c.cp);
        if (stored < 0) stored = '?';
        if (used < BANNER_LENGTH) banner[used++] = static_cast<uint8_t>(stored);
    }
    header = makeHeaderText(banner, used);
    return true;
}

bool besideProgram(const char* program, const char* tail, char* out, size_t size) {
    size_t folder = 0;
    bool slash = false;
    for (size_t i = 0; program[i] != '\0'; ++i)
        if (program[i] == '/') folder = i, slash = true;
    if (!slash) return false;
    const size_t tailLength = length(tail);
    if (folder + 1 + tailLength + 1 > size) return false;
    for (size_t i = 0; i < folder; ++i) out[i] = program[i];
    out[folder] = '/';
    for (size_t i = 0; i <= tailLength; ++i) out[folder + 1 + i] = tail[i];
    return true;
}

}  // namespace selfdoc
