// The file a write-out replaces when its name is a symbolic link: the one
// the system reaches through every link, relative ones read from their
// link's folder, so that the temporary file lands beside it and the rename
// leaves each link as it was.
#include <errno.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <string.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "posix/file_replacement.h"
#include "support/file_contents.h"
#include "support/temp_folder.h"

namespace selfdoc {
namespace {

namespace fs = std::filesystem;

struct Link {
    const char* name;    // in the test's folder
    const char* target;  // as stored; "@/" stands for the test's folder
};

struct LinkCase {
    const char* what;
    std::vector<Link> links;
    const char* name;     // followed, from the test's folder
    const char* reached;  // the path expected, "@/" again the test's folder
};

const LinkCase LINK_CASES[] = {
    {"no link", {}, "sub/file.txt", "sub/file.txt"},
    {"a link beside its file", {{"sub/link", "file.txt"}}, "sub/link", "sub/file.txt"},
    {"a relative link out of its folder",
     {{"other/link", "../sub/file.txt"}},
     "other/link",
     "other/../sub/file.txt"},
    {"an absolute link", {{"link", "@/sub/file.txt"}}, "link", "@/sub/file.txt"},
    {"a chain through folders",
     {{"first", "other/second"}, {"other/second", "../sub/link"}, {"sub/link", "file.txt"}},
     "first",
     "other/../sub/file.txt"},
    {"a link through a linked folder",
     {{"folder", "sub"}, {"sub/link", "file.txt"}},
     "folder/link",
     "folder/file.txt"},
};

std::string inFolder(const fs::path& folder, const char* path) {
    const std::string text = path;
    return text.rfind("@/", 0) == 0 ? (folder / text.substr(2)).string() : text;
}

TEST(FollowLinks, ReachesTheFileThroughEveryLink) {
    for (const LinkCase& test : LINK_CASES) {
        SCOPED_TRACE(test.what);
        testing::TempFolder folder{"links"};
        const testing::WorkingDirectory inside{folder.path()};
        fs::create_directory("sub");
        fs::create_directory("other");
        testing::writeAll("sub/file.txt", "file");
        for (const Link& link : test.links)
            fs::create_symlink(inFolder(folder.path(), link.target), link.name);
        char path[PATH_MAX];
        ASSERT_LT(strlen(test.name), sizeof path);
        strcpy(path, test.name);
        ASSERT_TRUE(followLinks(path, sizeof path)) << strerror(errno);
        EXPECT_EQ(path, inFolder(folder.path(), test.reached));
        // The path names the file itself, no link.
        EXPECT_FALSE(fs::is_symlink(path));
        EXPECT_TRUE(fs::equivalent(path, "sub/file.txt"));
    }
}

TEST(FollowLinks, SaysWhyItCannotFollow) {
    testing::TempFolder folder{"links"};
    const testing::WorkingDirectory inside{folder.path()};
    fs::create_symlink("nowhere", "dangling");
    fs::create_symlink("loop2", "loop1");
    fs::create_symlink("loop1", "loop2");
    fs::create_symlink(std::string(200, 'x'), "long");
    struct Failure {
        const char* name;
        size_t size;
        int error;
    };
    const Failure failures[] = {
        {"dangling", PATH_MAX, ENOENT},
        {"loop1", PATH_MAX, ELOOP},
        {"long", 100, ENAMETOOLONG},
    };
    for (const Failure& failure : failures) {
        SCOPED_TRACE(failure.name);
        char path[PATH_MAX];
        strcpy(path, failure.name);
        errno = 0;
        EXPECT_FALSE(followLinks(path, failure.size));
        EXPECT_EQ(errno, failure.error);
    }
}

}  // namespace
}  // namespace selfdoc
