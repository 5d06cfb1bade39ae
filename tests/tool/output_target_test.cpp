// What selfdoc build may write its OUTPUT over: only a file, never a
// device, pipe, socket or folder, nor selfdoc's own viewer stub; the new
// file keeps the old one's permissions and owner; a long name still gets
// its temporary file; and a signal that ends the build leaves nothing of
// it behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>

#include "support/file_contents.h"
#include "support/private_mounts.h"
#include "support/run_program.h"
#include "support/signal_at_syscall.h"
#include "support/temp_folder.h"

namespace selfdoc {
namespace {

namespace fs = std::filesystem;
using testing::ProgramResult;
using testing::readAll;
using testing::runProgram;
using testing::writeAll;

const std::string BINARY = SELFDOC_BINARY;
const std::string STUB = SELFDOC_STUB;
const std::string STUB_NAME = std::filesystem::path(STUB).filename();

// What build makes: a host program, and a DOS executable where this
// selfdoc can make one.
struct Kind {
    const char* name;
    std::vector<std::string> options;
    bool hostProgram;
};

std::vector<Kind> kinds() {
    std::vector<Kind> all = {{"host program", {}, true}};
    if (SELFDOC_HAS_DOS) all.push_back({"DOS executable", {"--dos"}, false});
    return all;
}

std::string octal(mode_t mode) {
    char text[8];
    snprintf(text, sizeof text, "%03o", static_cast<unsigned>(mode));
    return text;
}

// The permission bits of the file at `path`, in octal.
std::string modeText(const fs::path& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) return "missing";
    return octal(info.st_mode & 07777);
}

class OutputTargetTest : public ::testing::Test {
protected:
    void SetUp() override { writeAll(doc_, "~1FA document\nof two lines\n"); }

    ProgramResult build(const std::string& output, const std::vector<std::string>& options = {},
                        const std::string& binary = BINARY) {
        std::vector<std::string> arguments = {binary, "build", doc_.string(), "-o", output};
        arguments.insert(arguments.end(), options.begin(), options.end());
        return runProgram(arguments);
    }

    testing::TempFolder folder_{"output"};
    const fs::path dir_ = folder_.path();
    const fs::path doc_ = dir_ / "doc.txt";
};

// A named pipe or a socket: a rename would put a regular file in its place.
TEST_F(OutputTargetTest, PipeOrSocketIsRefusedAndLeftAlone) {
    const fs::path pipe = dir_ / "pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const fs::path socketPath = dir_ / "socket";
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(socketPath.string().size(), sizeof address.sun_path);
    strcpy(address.sun_path, socketPath.c_str());
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const std::vector<std::string> before = testing::namesIn(dir_);
    const struct {
        fs::path target;
        fs::file_type type;
        std::string message;
    } cases[] = {
        {pipe, fs::file_type::fifo, "OUTPUT " + pipe.string() + " is a pipe, not a file"},
        {socketPath, fs::file_type::socket,
         "OUTPUT " + socketPath.string() + " is a socket, not a file"},
    };
    for (const Kind& kind : kinds()) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(kind.name) + " over " + c.target.string());
            const ProgramResult result = build(c.target.string(), kind.options);
            EXPECT_EQ(result.status, 1);
            EXPECT_EQ(result.err, "selfdoc: " + c.message + "; name a file to write\n");
            EXPECT_EQ(fs::symlink_status(c.target).type(), c.type);
        }
    }
    EXPECT_EQ(testing::namesIn(dir_), before);
    close(listener);
}

// Devices as root, who may replace them: in a private mount namespace with
// a /dev of its own, so that the machine's devices are never at risk. The
// link /dev/stdout reaches what standard output is.
TEST_F(OutputTargetTest, DevicesAreRefusedAndLeftAlone) {
    if (const std::string& why = testing::privateMountsUnavailable(); !why.empty())
        GTEST_SKIP() << why;
    const std::string script =
        std::string(testing::PRIVATE_DEV) +
        "mknod -m 660 /dev/selfdoc-disk b 7 200 || exit 97\n"
        "binary=$1 doc=$2; shift 2\n"
        "before=$(ls -A /dev | tr '\\n' ' ')\n"
        "for target in /dev/null /dev/full /dev/selfdoc-disk /dev/stdout; do\n"
        "  \"$binary\" build \"$doc\" -o \"$target\" \"$@\"\n"
        "  echo \"$target $? $(stat -c %F \"$target\")\"\n"
        "done\n"
        "# Standard output a file: through the link, the file gets the program.\n"
        "captured=$(dirname \"$doc\")/captured\n"
        "\"$binary\" build --quiet \"$doc\" -o /dev/stdout \"$@\" > \"$captured\" 2> /dev/null\n"
        "echo \"/dev/stdout $? $(stat -c %F /dev/stdout), $(wc -c < \"$captured\") bytes\"\n"
        "after=$(ls -A /dev | tr '\\n' ' ')\n"
        "[ \"$before\" = \"$after\" ] && echo same || echo \"now $after\"\n";
    for (const Kind& kind : kinds()) {
        SCOPED_TRACE(kind.name);
        std::vector<std::string> arguments = {BINARY, doc_.string()};
        arguments.insert(arguments.end(), kind.options.begin(), kind.options.end());
        const ProgramResult result = testing::runInPrivateMounts(script, arguments);
        ASSERT_EQ(result.status, 0) << result.err;
        // Each still what it was, and nothing new in /dev.
        EXPECT_EQ(result.out,
                  "/dev/null 1 character special file\n"
                  "/dev/full 1 character special file\n"
                  "/dev/selfdoc-disk 1 block special file\n"
                  "/dev/stdout 1 symbolic link\n"
                  "/dev/stdout 0 symbolic link, " +
                      std::to_string(fs::file_size(dir_ / "captured")) +
                      " bytes\n"
                      "same\n");
        EXPECT_GT(fs::file_size(dir_ / "captured"), 1000u);
        EXPECT_EQ(result.err,
                  "selfdoc: OUTPUT /dev/null is a device, not a file; name a file to write\n"
                  "selfdoc: OUTPUT /dev/full is a device, not a file; name a file to write\n"
                  "selfdoc: OUTPUT /dev/selfdoc-disk is a device, not a file; name a file to "
                  "write\n"
                  "selfdoc: OUTPUT /dev/stdout is a pipe, not a file; name a file to write\n");
    }
}

// Through a symbolic link the file it reaches is replaced and the link
// stays; a link to nothing is refused.
TEST_F(OutputTargetTest, SymbolicLinkIsFollowed) {
    const fs::path real = dir_ / "real";
    const fs::path link = dir_ / "link";
    const fs::path dangling = dir_ / "dangling";
    fs::create_symlink("real", link);
    fs::create_symlink("nowhere", dangling);
    for (const Kind& kind : kinds()) {
        SCOPED_TRACE(kind.name);
        writeAll(real, "old");
        ASSERT_EQ(chmod(real.c_str(), 0640), 0);
        ProgramResult result = build(link.string(), kind.options);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(fs::read_symlink(link), "real");
        EXPECT_NE(readAll(real), "old");
        EXPECT_EQ(modeText(real), kind.hostProgram ? "750" : "640");
        if (kind.hostProgram) {
            EXPECT_EQ(runProgram({link.string()}).out, "A document\nof two lines\n");
        }

        result = build(dangling.string(), kind.options);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, "selfdoc: OUTPUT " + dangling.string() +
                                  " is a symbolic link to nothing; name a file to write\n");
        EXPECT_TRUE(fs::is_symlink(dangling));
        EXPECT_EQ(testing::namesIn(dir_),
                  (std::vector<std::string>{"dangling", "doc.txt", "link", "real"}));
    }
}

// Links that point at each other reach no file: named as a loop, the
// links left as they were.
TEST_F(OutputTargetTest, LoopOfSymbolicLinksIsNamedAsALoop) {
    fs::create_symlink("loop2", dir_ / "loop1");
    fs::create_symlink("loop1", dir_ / "loop2");
    const struct {
        std::string output;
        std::string message;
    } cases[] = {
        {(dir_ / "loop1").string(), " is a loop of symbolic links, which reaches no file"},
        {(dir_ / "loop1" / "x").string(),
         " passes through a loop of symbolic links, which reaches no file"},
    };
    for (const Kind& kind : kinds())
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(kind.name) + " " + c.output);
            const ProgramResult result = build(c.output, kind.options);
            EXPECT_EQ(result.status, 1);
            EXPECT_EQ(result.err,
                      "selfdoc: OUTPUT " + c.output + c.message + "; name a file to write\n");
            EXPECT_EQ(fs::read_symlink(dir_ / "loop1"), "loop2");
            EXPECT_EQ(fs::read_symlink(dir_ / "loop2"), "loop1");
            EXPECT_EQ(testing::namesIn(dir_),
                      (std::vector<std::string>{"doc.txt", "loop1", "loop2"}));
        }
}

TEST_F(OutputTargetTest, FolderIsNamedAsAFolder) {
    const fs::path folder = dir_ / "adir";
    fs::create_directory(folder);
    const struct {
        std::string output;
        std::string message;
    } cases[] = {
        {folder.string() + "/", "OUTPUT " + folder.string() +
                                    "/ is a folder; name the file to write in it, as " +
                                    folder.string() + "/NAME"},
        {folder.string(), "OUTPUT " + folder.string() +
                              " is a folder; name the file to write in "
                              "it, as " +
                              folder.string() + "/NAME"},
        {(dir_ / "missing").string() + "/", "OUTPUT " + (dir_ / "missing").string() +
                                                "/ ends with '/'; name a file to write, not a "
                                                "folder"},
    };
    for (const Kind& kind : kinds()) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(kind.name) + " to " + c.output);
            const ProgramResult result = build(c.output, kind.options);
            EXPECT_EQ(result.status, 1);
            EXPECT_EQ(result.err, "selfdoc: " + c.message + "\n");
        }
    }
    EXPECT_TRUE(fs::is_empty(folder));
    EXPECT_EQ(testing::namesIn(dir_), (std::vector<std::string>{"adir", "doc.txt"}));
}

// The temporary file's name is longer than OUTPUT's; it must still fit
// where OUTPUT's own name fits (255 bytes on the usual file systems).
TEST_F(OutputTargetTest, LongNamesGetATemporaryFileThatFits) {
    std::string accented;  // 254 bytes of two-byte characters, then one byte
    while (accented.size() < 254) accented += "\xC3\xA9";
    accented += "x";
    for (const Kind& kind : kinds()) {
        for (const std::string& name :
             {std::string(248, 'n'), std::string(250, 'n'), std::string(255, 'n'), accented}) {
            SCOPED_TRACE(std::string(kind.name) + ", " + std::to_string(name.size()) + " bytes");
            const ProgramResult result = build((dir_ / name).string(), kind.options);
            EXPECT_EQ(result.status, 0) << result.err;
            EXPECT_EQ(testing::namesIn(dir_), (std::vector<std::string>{"doc.txt", name}));
            fs::remove(dir_ / name);
        }
        const ProgramResult result = build((dir_ / std::string(256, 'n')).string(), kind.options);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, "selfdoc: the file name of OUTPUT is 256 bytes long; a name in " +
                                  dir_.string() + " may have at most 255\n");
        EXPECT_EQ(testing::namesIn(dir_), (std::vector<std::string>{"doc.txt"}));
    }
}

TEST_F(OutputTargetTest, ReplacedFileKeepsItsPermissionBits) {
    const struct {
        mode_t before;
        const char* hostProgram;  // execute added where read is given
        const char* dosExecutable;
    } cases[] = {
        {0600, "700", "600"}, {0640, "750", "640"}, {0604, "705", "604"},
        {0664, "775", "664"}, {0700, "700", "700"}, {0751, "751", "751"},
    };
    const fs::path out = dir_ / "out";
    for (const Kind& kind : kinds()) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(kind.name) + " over a file of mode " + octal(c.before));
            writeAll(out, "old");
            ASSERT_EQ(chmod(out.c_str(), c.before), 0);
            const ProgramResult result = build(out.string(), kind.options);
            ASSERT_EQ(result.status, 0) << result.err;
            EXPECT_NE(readAll(out), "old");
            EXPECT_EQ(modeText(out), kind.hostProgram ? c.hostProgram : c.dosExecutable);
        }
    }
}

// Root may give the new file the old one's owner and group; the case runs
// in a private mount namespace, on a file system of its own.
TEST_F(OutputTargetTest, ReplacedFileKeepsItsOwnerAsRoot) {
    if (const std::string& why = testing::privateMountsUnavailable(); !why.empty())
        GTEST_SKIP() << why;
    const fs::path mounted = dir_ / "mounted";
    fs::create_directory(mounted);
    const std::string script =
        "binary=$1 doc=$2 folder=$3; shift 3\n"
        "mount -t tmpfs selfdoc-owner \"$folder\" || exit 97\n"
        "echo old > \"$folder/out\" && chown 65534:65534 \"$folder/out\" &&\n"
        "  chmod 640 \"$folder/out\" || exit 97\n"
        "\"$binary\" build --quiet \"$doc\" -o \"$folder/out\" \"$@\" || exit 98\n"
        "stat -c '%u:%g %a' \"$folder/out\"\n";
    for (const Kind& kind : kinds()) {
        SCOPED_TRACE(kind.name);
        std::vector<std::string> arguments = {BINARY, doc_.string(), mounted.string()};
        arguments.insert(arguments.end(), kind.options.begin(), kind.options.end());
        const ProgramResult result = testing::runInPrivateMounts(script, arguments);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out, kind.hostProgram ? "65534:65534 750\n" : "65534:65534 640\n");
    }
}

// The signal comes as the build syncs its complete temporary file, just
// before the rename: the temporary file goes, the old program stays, and
// the build ends by the signal, as its parent expects.
TEST_F(OutputTargetTest, SignalThatEndsTheBuildLeavesNoTemporaryFile) {
    const fs::path out = dir_ / "prog";
    for (const Kind& kind : kinds()) {
        for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGPIPE}) {
            SCOPED_TRACE(std::string(kind.name) + ", " + strsignal(signal));
            writeAll(out, "old program");
            std::vector<std::string> arguments = {BINARY, "build", doc_.string(), "-o",
                                                  out.string()};
            arguments.insert(arguments.end(), kind.options.begin(), kind.options.end());
            const testing::SignalledRun run =
                testing::runSignalledAtSyscall(arguments, SYS_fsync, signal);
            if (!run.problem.empty()) GTEST_SKIP() << run.problem;
            ASSERT_TRUE(run.sent) << "the build never synced a file: " << run.err;
            EXPECT_EQ(run.endSignal, signal) << "exit status " << run.exitStatus << ": " << run.err;
            EXPECT_EQ(testing::namesIn(dir_), (std::vector<std::string>{"doc.txt", "prog"}));
            EXPECT_EQ(readAll(out), "old program");
        }
    }
}

// Every build copies the stub: written over, it would break them all.
TEST_F(OutputTargetTest, OwnStubAndSelfAreRefused) {
    // Copies, so that a build that went wrong breaks nothing else: one with
    // its stub beside it, one installed under a prefix.
    const fs::path bin = dir_ / "bin";
    const fs::path prefix = dir_ / "prefix";
    fs::create_directories(bin);
    fs::create_directories(prefix / "bin");
    fs::create_directories(prefix / "lib" / "selfdoc");
    // selfdoc as it is built: the front program with its tool, or the tool
    // alone.
    for (const fs::path& folder : {bin, prefix / "bin"}) fs::copy_file(BINARY, folder / "selfdoc");
    if (fs::path(BINARY) != fs::path(SELFDOC_TOOL_BINARY)) {
        fs::copy_file(SELFDOC_TOOL_BINARY, bin / "selfdoc-tool");
        fs::copy_file(SELFDOC_TOOL_BINARY, prefix / "lib" / "selfdoc" / "selfdoc-tool");
    }
    fs::copy_file(STUB, bin / STUB_NAME);
    fs::copy_file(STUB, prefix / "lib" / "selfdoc" / STUB_NAME);
    fs::create_hard_link(bin / STUB_NAME, dir_ / "hard-link");
    fs::create_symlink(bin / STUB_NAME, dir_ / "soft-link");
    const std::string stub = readAll(STUB);
    const struct {
        fs::path tool;
        fs::path output;
        std::string message;
    } cases[] = {
        {bin / "selfdoc", bin / STUB_NAME,
         "OUTPUT is selfdoc's viewer stub " + (bin / STUB_NAME).string()},
        {bin / "selfdoc", dir_ / "hard-link", "OUTPUT is selfdoc's viewer stub"},
        {bin / "selfdoc", dir_ / "soft-link", "OUTPUT is selfdoc's viewer stub"},
        {prefix / "bin" / "selfdoc", prefix / "lib" / "selfdoc" / STUB_NAME,
         "OUTPUT is selfdoc's viewer stub"},
        {bin / "selfdoc", bin / "selfdoc", "OUTPUT is selfdoc itself"},
        {prefix / "bin" / "selfdoc", prefix / "bin" / "selfdoc", "OUTPUT is selfdoc itself"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output.string());
        const ProgramResult result = build(c.output.string(), {}, c.tool.string());
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.err.rfind("selfdoc: build: " + c.message, 0), 0u) << result.err;
        EXPECT_NE(result.err.find("choose another name"), std::string::npos) << result.err;
    }
    EXPECT_EQ(readAll(bin / STUB_NAME), stub);
    EXPECT_EQ(readAll(prefix / "lib" / "selfdoc" / STUB_NAME), stub);
    EXPECT_EQ(fs::file_size(bin / "selfdoc"), fs::file_size(BINARY));
    // And the copies still build.
    const ProgramResult result = build((dir_ / "viewer").string(), {}, (bin / "selfdoc").string());
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(runProgram({(dir_ / "viewer").string()}).out, "A document\nof two lines\n");
}

}  // namespace
}  // namespace selfdoc
