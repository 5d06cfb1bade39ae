// Replacing a file safely on a POSIX system: the new contents go to a
// temporary file beside the old one, which is renamed over it only when
// every byte is written, so that a failure at any point leaves the old
// file whole. The tool's output files and the viewer's write-out share it.
// Fixed storage only: no heap.
#pragma once

#include <stddef.h>
#include <sys/stat.h>

namespace selfdoc {

// Creates a new, empty file beside `target` (in the same folder), named
// ".NAME.XXXXXX" after it with six random characters, and stores its path
// in `temporary` (`size` bytes). Where that name would pass the folder's
// limit on name lengths, NAME is cut short (never inside a UTF-8
// character). Answers the new file's descriptor, open for writing and
// closed on exec, or -1 with errno set (ENOENT for an empty name, EISDIR
// when `target` ends with a slash, ENAMETOOLONG when the path does not fit
// in `temporary`).
int createTemporaryBeside(const char* target, char* temporary, size_t size);

// Gives the file open at `fd`, which is to replace `existing` (null when
// there is no old file), its permission bits: those of `existing`, or the
// bits a new file gets under the umask. `program` adds execute permission
// wherever read permission is given. Where the process may, the file also
// gets the owner and group of `existing`; `ownerKept` says whether it has
// them (always true without an old file). False with errno set when the
// permission bits cannot be set.
bool adoptAttributes(int fd, const struct stat* existing, bool program, bool& ownerKept);

// Whether new contents may take the place of the regular file at `path`
// (`info` its status), by a rename over it or written in place; the rule
// every output of the tool and the viewer keeps, since a rename in a
// folder open to all would get round the file's own permissions.
enum class Replaceable {
    yes,
    // Its mode gives no one write permission: its owner made it read-only,
    // and not even root replaces it (as Windows replaces no read-only file).
    readOnly,
    // The process may not write it; errno says why (EACCES, EROFS, EPERM).
    denied,
};
// A running program counts as writable: a rename replaces it, where
// writing it in place would fail (ETXTBSY) and says so then.
Replaceable replaceable(const char* path, const struct stat& info);

// The most bytes a file name may have in the folder of `path`.
long longestNameBeside(const char* path);

// Turns `path` (a NUL-terminated name in `size` bytes) into the path of
// the file it reaches through symbolic links, which is the file to
// replace: unchanged when it names no link, else each link's target in
// turn, taken from the link's folder when it is relative, as the system
// reads it. False with errno set when a link cannot be read (ENOENT for
// one that reaches nothing), after 40 links (ELOOP), or when a path does
// not fit (ENAMETOOLONG).
bool followLinks(char* path, size_t size);

}  // namespace selfdoc
