#include "posix/posix_files.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>  // rename
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/auxv.h>
#endif

#include "posix/error_text.h"
#include "posix/file_replacement.h"
#include "posix/write_all.h"

namespace selfdoc {
namespace {

constexpr char SOURCE_FILE[] = "that is the document's source file";
constexpr char OWN_PROGRAM[] = "that is this program's own file";
constexpr char NO_READER[] = "nothing is reading that pipe";
constexpr char LINK_LOOP[] = "that name leads into a loop of symbolic links";
constexpr char READ_ONLY[] = "that file is read-only";

bool sameFile(const struct stat& file, const char* name) {
    struct stat other {};
    return name != nullptr && stat(name, &other) == 0 && other.st_dev == file.st_dev &&
           other.st_ino == file.st_ino;
}

// Whether `file` is the running program's: the file /proc/self/exe reaches,
// or the name it was started by (AT_EXECFN), which is all there is where
// no /proc is mounted (an empty root) and the right one under an emulator
// such as qemu-user, whose /proc/self/exe is the emulator.
bool isOwnProgram(const struct stat& file) {
    if (sameFile(file, "/proc/self/exe")) return true;
#if defined(AT_EXECFN)
    return sameFile(file, reinterpret_cast<const char*>(getauxval(AT_EXECFN)));
#else
    return false;
#endif
}

bool copyName(char* into, size_t size, const char* name) {
    const size_t length = strlen(name);
    if (length >= size) return false;
    memcpy(into, name, length + 1);
    return true;
}

// While the text is written: a spooler or pipe reader that quits early
// must not end the viewer with SIGPIPE, nor a file size limit with
// SIGXFSZ; the write fails instead, and says why.
class QuietWriteSignals {
public:
    QuietWriteSignals() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGPIPE, &ignore, &pipe_);
        sigaction(SIGXFSZ, &ignore, &fileSize_);
    }
    ~QuietWriteSignals() {
        sigaction(SIGPIPE, &pipe_, nullptr);
        sigaction(SIGXFSZ, &fileSize_, nullptr);
    }
    QuietWriteSignals(const QuietWriteSignals&) = delete;
    QuietWriteSignals& operator=(const QuietWriteSignals&) = delete;

private:
    struct sigaction pipe_ {};
    struct sigaction fileSize_ {};
};

}  // namespace

PosixFiles::~PosixFiles() {
    if (replacementHandle_ >= 0) {
        replacementFailed_ = true;
        finishReplacement();
    }
    if (inPlaceHandle_ >= 0) close(inPlaceHandle_);
}

void PosixFiles::fail(int error) { fail(errorText(error)); }

void PosixFiles::fail(const char* reason) {
    // Cut to the room there is, as the message line shows no more.
    size_t length = 0;
    for (; reason[length] != 0 && length + 1 < sizeof lastError_; ++length)
        lastError_[length] = reason[length];
    lastError_[length] = 0;
}

void PosixFiles::protectFile(const FileIdentity& file) {
    protected_ = file;
    protecting_ = true;
}

bool PosixFiles::refuses(const struct stat& file) {
    if (protecting_ && file.st_dev == protected_.device && file.st_ino == protected_.inode) {
        fail(SOURCE_FILE);
        return true;
    }
    if (isOwnProgram(file)) {
        fail(OWN_PROGRAM);
        return true;
    }
    return false;
}

PosixFiles::Lookup PosixFiles::lookUp(const char* name, struct stat& info) {
    if (stat(name, &info) == 0) return refuses(info) ? Lookup::refused : Lookup::found;
    // No file, nor a new one: a rename over a name in the loop would put
    // the text in place of the link.
    if (errno == ELOOP) {
        fail(LINK_LOOP);
        return Lookup::refused;
    }
    return Lookup::missing;
}

FileHandle PosixFiles::openInPlace(const char* name, int flags) {
    // Without O_NONBLOCK, opening a named pipe waits for a reader, for ever
    // if none comes; with it the open fails at once (ENXIO).
    const int fd = open(name, flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) {
        const int error = errno;
        struct stat info {};
        if (error == ENXIO && stat(name, &info) == 0 && S_ISFIFO(info.st_mode))
            fail(NO_READER);
        else
            fail(error);
        return NO_FILE;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return static_cast<FileHandle>(fd);
}

int PosixFiles::startReplacement(const char* name, const struct stat* existing) {
    if (replacementHandle_ >= 0) {  // one at a time
        errno = EBUSY;
        return -1;
    }
    // Through a symbolic link, the file it reaches is replaced; a new file
    // takes the place of a link that reaches nothing.
    if (!copyName(replacementTarget_, sizeof replacementTarget_, name)) {
        errno = ENAMETOOLONG;
        return -1;
    }
    if (existing != nullptr && !followLinks(replacementTarget_, sizeof replacementTarget_))
        return -1;
    // A file with other names keeps them only when written in place.
    if (existing != nullptr && existing->st_nlink > 1) return -1;
    const int fd = createTemporaryBeside(replacementTarget_, replacementTemporary_,
                                         sizeof replacementTemporary_);
    // A folder that takes no new file (no inode left, a quota, no write
    // permission): the file itself may still be written in place.
    if (fd < 0) return -1;
    bool ownerKept = true;
    if (!adoptAttributes(fd, existing, false, ownerKept) || !ownerKept) {
        const int error = errno;
        close(fd);
        unlink(replacementTemporary_);
        errno = ownerKept ? error : EPERM;
        return -1;
    }
    replacementHandle_ = fd;
    replacementFailed_ = false;
    return fd;
}

FileHandle PosixFiles::openFileInPlace(const char* name) {
    const FileHandle handle = openInPlace(name, O_WRONLY);
    if (handle == NO_FILE) return NO_FILE;
    struct stat info {};
    if (fstat(handle, &info) != 0 || !S_ISREG(info.st_mode)) return handle;
    inPlaceHandle_ = handle;
    inPlaceOldSize_ = info.st_size;
    inPlaceWritten_ = 0;
    inPlaceFailed_ = false;
    return handle;
}

bool PosixFiles::reserveInPlace(off_t end) {
    // A file size limit: the reservation below does not meet it, the
    // writes would, part of the way.
    struct rlimit limit {};
    if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        static_cast<rlim_t>(end) > limit.rlim_cur) {
        errno = EFBIG;
        return false;
    }
    if (end <= inPlaceWritten_) return true;
#if defined(__linux__)
    // Blocks for every byte to come, the file's size and bytes as they
    // were: a full disk or a quota fails here, before anything changed.
    if (fallocate(inPlaceHandle_, FALLOC_FL_KEEP_SIZE, 0, end) == 0) return true;
    if (errno != EOPNOTSUPP && errno != ENOSYS) return false;
#endif
    // A file system that cannot reserve: the room past the old end is
    // taken by writing zeros there, and given back when that fails, which
    // leaves the old bytes as they were.
    const off_t from = inPlaceOldSize_ > inPlaceWritten_ ? inPlaceOldSize_ : inPlaceWritten_;
    static const uint8_t zeros[4096] = {};
    for (off_t at = from; at < end;) {
        const size_t chunk = end - at < static_cast<off_t>(sizeof zeros)
                                 ? static_cast<size_t>(end - at)
                                 : sizeof zeros;
        const ssize_t written = pwrite(inPlaceHandle_, zeros, chunk, at);
        if (written <= 0) {
            const int error = written == 0 ? ENOSPC : errno;
            if (error == EINTR) continue;
            if (ftruncate(inPlaceHandle_, from) != 0) errno = 0;
            errno = error;
            return false;
        }
        at += written;
    }
    return true;
}

bool PosixFiles::finishInPlace() {
    const int fd = inPlaceHandle_;
    inPlaceHandle_ = -1;
    bool ok = !inPlaceFailed_;
    // The old text's tail, where the new one is shorter, goes.
    if (ok && ftruncate(fd, inPlaceWritten_) != 0) {
        ok = false;
        fail(errno);
    }
    return syncAndClose(fd, ok);
}

bool PosixFiles::syncAndClose(int fd, bool ok) {
    // A file system that cannot sync (EINVAL) has nothing to wait for.
    if (ok && fsync(fd) != 0 && errno != EINVAL) {
        ok = false;
        fail(errno);
    }
    if (close(fd) != 0 && ok) {
        ok = false;
        fail(errno);
    }
    return ok;
}

bool PosixFiles::finishReplacement() {
    const int fd = replacementHandle_;
    replacementHandle_ = -1;
    // On the disk before it takes the old file's place.
    bool ok = syncAndClose(fd, !replacementFailed_);
    if (ok && rename(replacementTemporary_, replacementTarget_) != 0) {
        ok = false;
        fail(errno);
    }
    if (!ok) unlink(replacementTemporary_);
    return ok;
}

FileHandle PosixFiles::createFile(const char* name) {
    if (const int printer = printerPortNumber(name)) {
        if (const char* problem = printJob_.start(printer)) {
            fail(problem);
            return NO_FILE;
        }
        return static_cast<FileHandle>(printJob_.handle());
    }
    struct stat info {};
    const Lookup found = lookUp(name, info);
    if (found == Lookup::refused) return NO_FILE;
    if (found == Lookup::missing) {
        const int fd = startReplacement(name, nullptr);
        if (fd >= 0) return static_cast<FileHandle>(fd);
        // A new file written in place could be left half written.
        fail(errno);
        return NO_FILE;
    }
    if (!S_ISREG(info.st_mode)) return openInPlace(name, O_WRONLY | O_CREAT | O_TRUNC);
    switch (replaceable(name, info)) {
        case Replaceable::readOnly:
            fail(READ_ONLY);
            return NO_FILE;
        case Replaceable::denied:
            fail(errno);
            return NO_FILE;
        case Replaceable::yes:
            break;
    }
    const int fd = startReplacement(name, &info);
    if (fd >= 0) return static_cast<FileHandle>(fd);
    return openFileInPlace(name);
}

FileHandle PosixFiles::openFile(const char* name) {
    // A printer that could not be reached by create cannot be opened either.
    if (printerPortNumber(name) != 0) return NO_FILE;
    struct stat info {};
    const Lookup found = lookUp(name, info);
    if (found == Lookup::refused) return NO_FILE;
    const bool exists = found == Lookup::found;
    // A regular file is written by create alone, which tries every way
    // that leaves it whole: one written over from its start would keep the
    // old text's tail after the new. The create's reason stands.
    if (exists && S_ISREG(info.st_mode)) return NO_FILE;
    // A named pipe opened for reading too would take its own text.
    const bool pipe = exists && S_ISFIFO(info.st_mode);
    return openInPlace(name, pipe ? O_WRONLY : O_RDWR);
}

bool PosixFiles::writeFile(FileHandle handle, const uint8_t* bytes, uint32_t length) {
    const QuietWriteSignals quiet;
    if (printJob_.active() && handle == printJob_.handle()) {
        const char* problem = printJob_.write(bytes, length);
        if (problem) fail(problem);
        return problem == nullptr;
    }
    if (handle == inPlaceHandle_) {
        // The write-out gives its text in one write: the room for all of
        // it is there before the first old byte is written over.
        const bool ok = !inPlaceFailed_ && reserveInPlace(inPlaceWritten_ + length) &&
                        writeAll(handle, bytes, length);
        if (!ok) {
            if (!inPlaceFailed_) fail(errno);
            inPlaceFailed_ = true;
        }
        inPlaceWritten_ += ok ? length : 0;
        return ok;
    }
    const bool ok = writeAll(handle, bytes, length);
    if (!ok) {
        fail(errno);
        if (handle == replacementHandle_) replacementFailed_ = true;
    }
    return ok;
}

bool PosixFiles::closeFile(FileHandle handle) {
    if (printJob_.active() && handle == printJob_.handle()) {
        const char* problem = printJob_.finish();
        if (problem) fail(problem);
        return problem == nullptr;
    }
    if (handle == replacementHandle_) return finishReplacement();
    if (handle == inPlaceHandle_) return finishInPlace();
    const bool ok = close(handle) == 0;
    if (!ok) fail(errno);
    return ok;
}

}  // namespace selfdoc
