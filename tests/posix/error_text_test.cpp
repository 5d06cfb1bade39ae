#include "posix/error_text.h"

#include <errno.h>
#include <gtest/gtest.h>

#include <string>

namespace selfdoc {
namespace {

// The static viewer's words: musl's, which differ from glibc's for some.
TEST(ErrorTextTest, TableHasMuslsWords) {
    const struct {
        int error;
        const char* words;
    } cases[] = {
        {EACCES, "Permission denied"},
        {ENOENT, "No such file or directory"},
        {EISDIR, "Is a directory"},
        {ENOSPC, "No space left on device"},
        {ENAMETOOLONG, "Filename too long"},
        {EDQUOT, "Quota exceeded"},
        {ELOOP, "Symbolic link loop"},
        {EIO, "I/O error"},
        {EBUSY, "Resource busy"},
        {ENOEXEC, "Exec format error"},
        {E2BIG, "Argument list too long"},
        {ENXIO, "No such device or address"},
        {0, "No error information"},
        {9999, "No error information"},
    };
    for (const auto& c : cases) EXPECT_STREQ(tableErrorText(c.error), c.words) << c.error;
}

TEST(ErrorTextTest, EveryErrorHasItsOwnWords) {
    const int errors[] = {EPERM,  ENOENT,  EIO,    ENXIO,        EBADF,  EACCES, EBUSY,
                          EEXIST, ENOTDIR, EISDIR, EINVAL,       EMFILE, ENOTTY, EFBIG,
                          ENOSPC, EROFS,   EPIPE,  ENAMETOOLONG, ELOOP,  EDQUOT};
    // Compares contents, not pointers, over every ordered pair of the 20 errors. The a != b test
    // goes by value, so an error is never compared with itself.
    for (const int a : errors)
        for (const int b : errors)
            if (a != b) {
                EXPECT_STRNE(tableErrorText(a), tableErrorText(b)) << a << " " << b;
            }
}

// Every error the front program can meet running its tool (execve), finding
// its own file (readlink) and reading a document (open, fstat, read) has
// words: "No error information" would tell its user nothing.
TEST(ErrorTextTest, EveryErrorOfTheFrontProgramHasWords) {
    const int errors[] = {E2BIG,   EACCES,  EAGAIN, EFAULT,       EINVAL, EIO,       EISDIR,
                          ELIBBAD, ELOOP,   EMFILE, ENAMETOOLONG, ENFILE, ENOENT,    ENOEXEC,
                          ENOMEM,  ENOTDIR, EPERM,  ETXTBSY,      EINTR,  EOVERFLOW, EBADF,
                          ENXIO,   ENODEV,  EROFS,  EWOULDBLOCK};
    for (const int error : errors)
        EXPECT_STRNE(tableErrorText(error), "No error information") << error;
}

}  // namespace
}  // namespace selfdoc
