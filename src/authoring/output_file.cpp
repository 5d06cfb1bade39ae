#include "authoring/output_file.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "posix/write_all.h"

namespace selfdoc {
namespace {

std::string folderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

mode_t currentUmask() {
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
}

}  // namespace

bool sameFile(const std::string& a, const std::string& b) {
    struct stat first{}, second{};
    if (stat(a.c_str(), &first) != 0 || stat(b.c_str(), &second) != 0) return false;
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool replaceFile(const std::string& path, const std::vector<uint8_t>& bytes, bool executable,
                 std::string& error) {
    const std::string folder = folderOf(path);
    std::string temporary = folder + "/." + nameOf(path) + ".XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0) {
        error = "cannot create a file in " + folder + ": " + strerror(errno);
        return false;
    }
    const mode_t mode = (executable ? 0777 : 0666) & ~currentUmask();
    bool ok = writeAll(fd, bytes.data(), bytes.size()) && fchmod(fd, mode) == 0 && fsync(fd) == 0;
    if (!ok) error = "cannot write " + path + ": " + strerror(errno);
    if (close(fd) != 0 && ok) {
        ok = false;
        error = "cannot write " + path + ": " + strerror(errno);
    }
    if (ok && rename(temporary.c_str(), path.c_str()) != 0) {
        ok = false;
        error = "cannot replace " + path + ": " + strerror(errno);
    }
    if (!ok) unlink(temporary.c_str());
    return ok;
}

}  // namespace selfdoc
