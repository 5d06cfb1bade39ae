// Temporary folders for the tests that write files: each test writes only
// inside a fresh folder of its own in the system's temporary folder ($TMPDIR
// when it is set), and the folder goes with everything in it at the end.
#pragma once

#include <errno.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace selfdoc::testing {

// Makes a fresh folder "selfdoc-NAME-XXXXXX" in the temporary folder.
inline std::filesystem::path makeTempFolder(const std::string& name) {
    std::error_code error;
    const std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error) {
        const char* named = getenv("TMPDIR");
        throw std::runtime_error("no temporary folder (TMPDIR is " +
                                 std::string(named ? named : "not set") + "): " + error.message());
    }
    std::string pattern = (base / ("selfdoc-" + name + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a folder in " + base.string() + ": " +
                                 strerror(errno));
    return pattern;
}

// Removes `folder` with everything in it, also where a test took away the
// write access to a folder inside it.
inline void removeFolder(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, error);
    for (fs::recursive_directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error))
        if (entry->is_directory(error) && !entry->is_symlink(error))
            fs::permissions(entry->path(), fs::perms::owner_all, fs::perm_options::add, error);
    fs::remove_all(folder, error);
}

// The names in `folder`, sorted: what a test sees to know that a failure
// left nothing behind.
inline std::vector<std::string> namesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// A fresh temporary folder for the scope of one test.
class TempFolder {
public:
    explicit TempFolder(const std::string& name) : path_(makeTempFolder(name)) {}
    ~TempFolder() { removeFolder(path_); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Makes `folder` the working directory for the scope, so that what the code
// under test writes by a relative name lands there, and puts the old one back.
class WorkingDirectory {
public:
    explicit WorkingDirectory(const std::filesystem::path& folder)
        : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~WorkingDirectory() {
        std::error_code ignored;
        std::filesystem::current_path(previous_, ignored);
    }
    WorkingDirectory(const WorkingDirectory&) = delete;
    WorkingDirectory& operator=(const WorkingDirectory&) = delete;

private:
    std::filesystem::path previous_;
};

}  // namespace selfdoc::testing
