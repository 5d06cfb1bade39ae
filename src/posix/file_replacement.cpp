#include "posix/file_replacement.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

namespace selfdoc {
namespace {

constexpr char RANDOM_PART[] = ".XXXXXX";
constexpr size_t RANDOM_LENGTH = sizeof RANDOM_PART - 1;
constexpr long USUAL_NAME_MAX = 255;
// Linux follows at most 40 symbolic links in one path.
constexpr int MOST_LINKS = 40;

// Where the name part of `path` starts: after its last slash.
size_t nameStart(const char* path) {
    const char* slash = strrchr(path, '/');
    return slash == nullptr ? 0 : static_cast<size_t>(slash - path) + 1;
}

mode_t currentUmask() {
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
}

}  // namespace

long longestNameBeside(const char* path) {
    char folder[PATH_MAX];
    const size_t start = nameStart(path);
    if (start == 0) {
        strcpy(folder, ".");
    } else if (start >= sizeof folder) {
        return USUAL_NAME_MAX;
    } else {
        // "/name" lies in "/", "a/b/name" in "a/b/".
        memcpy(folder, path, start);
        folder[start] = 0;
    }
    const long longest = pathconf(folder, _PC_NAME_MAX);
    return longest > 0 ? longest : USUAL_NAME_MAX;
}

int createTemporaryBeside(const char* target, char* temporary, size_t size) {
    const size_t start = nameStart(target);
    const size_t nameLength = strlen(target + start);
    // An empty name names no file, as open finds it.
    if (target[0] == 0) {
        errno = ENOENT;
        return -1;
    }
    if (nameLength == 0) {
        errno = EISDIR;
        return -1;
    }
    // ".NAME.XXXXXX" must fit where NAME itself does.
    const long longest = longestNameBeside(target);
    size_t kept = nameLength;
    if (longest > static_cast<long>(1 + RANDOM_LENGTH) &&
        kept > static_cast<size_t>(longest) - 1 - RANDOM_LENGTH) {
        kept = static_cast<size_t>(longest) - 1 - RANDOM_LENGTH;
        // A UTF-8 character is not cut in two: back off its continuation bytes.
        while (kept > 0 && (static_cast<unsigned char>(target[start + kept]) & 0xC0) == 0x80)
            --kept;
    }
    if (start + 1 + kept + RANDOM_LENGTH + 1 > size) {
        errno = ENAMETOOLONG;
        return -1;
    }
    memcpy(temporary, target, start);
    temporary[start] = '.';
    memcpy(temporary + start + 1, target + start, kept);
    memcpy(temporary + start + 1 + kept, RANDOM_PART, RANDOM_LENGTH + 1);
    return mkostemp(temporary, O_CLOEXEC);
}

bool followLinks(char* path, size_t size) {
    char target[PATH_MAX];
    for (int links = 0;; ++links) {
        const ssize_t read = readlink(path, target, sizeof target);
        // EINVAL: no link, so the file itself.
        if (read < 0) return errno == EINVAL;
        if (links == MOST_LINKS) {
            errno = ELOOP;
            return false;
        }
        const size_t length = static_cast<size_t>(read);
        const size_t folder = target[0] == '/' ? 0 : nameStart(path);
        if (length == sizeof target || folder + length >= size) {
            errno = ENAMETOOLONG;
            return false;
        }
        memcpy(path + folder, target, length);
        path[folder + length] = 0;
    }
}

Replaceable replaceable(const char* path, const struct stat& info) {
    if ((info.st_mode & 0222) == 0) return Replaceable::readOnly;
    // The effective user's permission, as open would judge it: the mode,
    // access control lists, a read-only mount, an immutable file.
    if (faccessat(AT_FDCWD, path, W_OK, AT_EACCESS) != 0 && errno != ETXTBSY)
        return Replaceable::denied;
    return Replaceable::yes;
}

bool adoptAttributes(int fd, const struct stat* existing, bool program, bool& ownerKept) {
    ownerKept = true;
    mode_t mode = 0;
    if (existing == nullptr) {
        mode = (program ? 0777 : 0666) & ~currentUmask();
    } else {
        // The read, write and execute bits; set-user-ID and set-group-ID
        // are not handed on to new contents unasked.
        mode = existing->st_mode & 0777;
        if (existing->st_uid != geteuid() || existing->st_gid != getegid()) {
            if (fchown(fd, existing->st_uid, existing->st_gid) != 0) {
                ownerKept = false;
                // Not the owner, but perhaps the group: an owner may give a
                // file any group they are in. Without it the file keeps the
                // process's group.
                if (fchown(fd, static_cast<uid_t>(-1), existing->st_gid) != 0) errno = 0;
            }
        }
    }
    if (program) mode |= (mode & 0444) >> 2;
    return fchmod(fd, mode) == 0;
}

}  // namespace selfdoc
