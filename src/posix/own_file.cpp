/*
 * Asks /proc first and, failing that, builds each start name in turn in the caller's buffer until
 * one resolves to something that exists.
 */
#include "posix/own_file.h"

#include <errno.h>
#include <string.h>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <unistd.h>

#include "posix/file_replacement.h"

namespace selfdoc {

bool findOwnFile(const char* argv0, char* path, size_t size, int& error) {
    // readlink adds no NUL, so one byte is held back for it.
    const ssize_t n = readlink("/proc/self/exe", path, size - 1);
    if (n > 0) {
        path[n] = '\0';
        return true;
    }
    // Saved now, as later calls may overwrite errno.
    error = errno;
    const char* started = reinterpret_cast<const char*>(getauxval(AT_EXECFN));
    // A bare argv0 may have come from a PATH search, so it names no folder.
    const char* const candidates[] = {started, argv0 && strchr(argv0, '/') ? argv0 : nullptr};
    for (const char* candidate : candidates) {
        if (candidate == nullptr || candidate[0] == '\0') continue;
        const char* folder = strchr(candidate, '/') ? "" : "./";
        const size_t folderLength = strlen(folder);
        const size_t length = strlen(candidate);
        // "tool" becomes "./tool" and needs 2 + 4 + 1 = 7 bytes.
        if (folderLength + length + 1 > size) continue;
        memcpy(path, folder, folderLength);
        memcpy(path + folderLength, candidate, length + 1);
        struct stat info {};
        if (followLinks(path, size) && stat(path, &info) == 0) return true;
    }
    return false;
}

}  // namespace selfdoc
