// selfdoc build --target and --list-targets, run on a selfdoc laid out as
// an installed prefix (bin/selfdoc, lib/selfdoc/stub-*) with the stubs this
// build made.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "document/document_slot.h"
#include "document/little_endian.h"
#include "support/file_contents.h"
#include "support/private_mounts.h"
#include "support/run_program.h"
#include "support/temp_folder.h"

namespace selfdoc {
namespace {

namespace fs = std::filesystem;
using testing::ProgramResult;
using testing::readAll;
using testing::runProgram;
using testing::splitLines;
using testing::writeAll;

const std::string BINARY = SELFDOC_BINARY;
// Stubs are read from this build folder and copied into the test's prefix. A build need not have
// made one for each target, so tests look for a stub here before they install it, except for the
// native one, which SetUp requires.
const fs::path STUB_FOLDER = SELFDOC_STUB_FOLDER;
const std::string NATIVE = SELFDOC_NATIVE_TARGET;
const std::string LONG = std::string(SELFDOC_FIXTURES) + "/long.txt";

// The Linux targets and the ELF machine of each.
const struct LinuxTarget {
    const char* name;
    // Compared with the 16-bit e_machine field of the built program's ELF header.
    uint16_t machine;
} LINUX_TARGETS[] = {
    {"linux-x86_64", 62}, {"linux-aarch64", 183}, {"linux-armhf", 40}, {"linux-i686", 3}};

// The Windows target's stub, where the build made it (mingw-w64 installed).
const std::string WINDOWS = "windows-x86_64";
const std::string WINDOWS_STUB = "stub-windows-x86_64.exe";

// Gives the file name under which a target's stub lies, both in the build folder and in
// lib/selfdoc. Only the Windows stub ends in .exe. The targets dos and web have no stub here, so
// callers must not pass them.
std::string stubName(const std::string& target) {
    return target == WINDOWS ? WINDOWS_STUB : "stub-" + target;
}

fs::path builtStub(const std::string& target) { return STUB_FOLDER / stubName(target); }

// Puts a comma before each group of three digits, working from the right so that earlier
// insertions don't shift later positions: 1234567 becomes 1234,567 and then 1,234,567. The test at
// > 3 keeps 123 free of a leading comma and the unsigned subtraction from wrapping.
std::string withSeparators(uintmax_t value) {
    std::string digits = std::to_string(value);
    for (size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
    return digits;
}

// Gives each test its own prefix holding the tool but no stubs. A test installs just the stubs it
// needs, under the right name or deliberately under a wrong one, then runs the copied tool and
// inspects its status, messages and output file.
class TargetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(prefix_ / "bin");
        fs::create_directories(stubs_);
        fs::copy_file(SELFDOC_TOOL_BINARY, tool_);
        // The default option replaces the whole mode, so the copy ends up as 0700 whatever the
        // source's mode was.
        fs::permissions(tool_, fs::perms::owner_all);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the
        // native stub without checking for it again.
        ASSERT_TRUE(fs::exists(builtStub(NATIVE))) << "this build made no stub for " << NATIVE;
    }
    // Installs the stub this build made for `target` as the stub of `as`.
    void install(const std::string& target, const std::string& as) {
        // Without overwrite_existing, copy_file would report an error when a stub of that name is
        // already installed.
        fs::copy_file(builtStub(target), stubs_ / stubName(as),
                      fs::copy_options::overwrite_existing);
    }
    // Runs the prefix's own copy of the tool, not the one in the build folder, so that the stubs
    // installed beside it are the ones under test.
    ProgramResult build(const std::vector<std::string>& arguments) {
        std::vector<std::string> all = {tool_.string(), "build"};
        all.insert(all.end(), arguments.begin(), arguments.end());
        return runProgram(all);
    }

    // Must stay the first member: the paths below are initialised from it in order of declaration.
    testing::TempFolder folder_{"targets"};
    const fs::path prefix_ = folder_.path() / "prefix";
    const fs::path tool_ = prefix_ / "bin" / "selfdoc";
    const fs::path stubs_ = prefix_ / "lib" / "selfdoc";
    // SetUp doesn't create this file, so a test of a refused build can take its absence as proof
    // that nothing was written.
    const fs::path out_ = folder_.path() / "out";
};

TEST_F(TargetsTest, ListsEachInstalledTargetWithItsSize) {
    std::vector<std::string> installed;
    for (const LinuxTarget& target : LINUX_TARGETS) {
        // One target is left out even where its stub was built, so a listing that named every
        // known target instead of the installed ones would fail the comparison at the end.
        if (std::string(target.name) == "linux-armhf" || !fs::exists(builtStub(target.name)))
            continue;
        install(target.name, target.name);  // all but armhf
        installed.push_back(target.name);
    }
    const ProgramResult result = build({"--list-targets"});
    ASSERT_EQ(result.status, 0) << result.err;
    std::vector<std::string> names;
    for (const std::string& line : splitLines(result.out)) {
        // Splits off the first three fields. The size stays one field because its separators are
        // commas, as in 12,345; the rest of the line is searched as text below.
        std::istringstream fields(line);
        std::string name, size, unit;
        fields >> name >> size >> unit;
        names.push_back(name);
        EXPECT_EQ(unit, "bytes") << line;
        // The figure is the program build writes for an empty document
        // (with an empty banner: the web page holds the banner's bytes).
        const fs::path empty = folder_.path() / "empty.txt";
        std::ofstream(empty).close();
        const ProgramResult built =
            build({empty.string(), "-o", (folder_.path() / ("empty-" + name)).string(), "--target",
                   name, "--banner", "", "--quiet"});
        ASSERT_EQ(built.status, 0) << name << ": " << built.err;
        EXPECT_EQ(size, withSeparators(fs::file_size(folder_.path() / ("empty-" + name)))) << line;
        EXPECT_NE(line.find("empty; a document adds to it"), std::string::npos) << line;
        // These two have no stub file in the prefix to compare with, and the check of the default
        // mark concerns stub targets only.
        if (name == "dos" || name == "web") continue;
        // The program for an empty document must be smaller than its stub, which shows that build
        // cuts the file and doesn't merely copy it.
        EXPECT_LT(fs::file_size(folder_.path() / ("empty-" + name)),
                  fs::file_size(stubs_ / stubName(name)))
            << line;
        // Checks both directions: the native target must carry the mark and the others must not.
        EXPECT_EQ(line.find("(the default)") != std::string::npos, name == NATIVE) << line;
    }
    // The final comparison depends on order: Linux targets in table order, then dos, then web.
    if (SELFDOC_HAS_DOS) installed.push_back("dos");
    if (SELFDOC_HAS_WEB) installed.push_back("web");
    EXPECT_EQ(names, installed);
}

TEST_F(TargetsTest, EachTargetMakesAProgramForItsMachine) {
    for (const LinuxTarget& target : LINUX_TARGETS) {
        if (!fs::exists(builtStub(target.name))) continue;
        install(target.name, target.name);
        const ProgramResult result = build({LONG, "-o", out_.string(), "--target", target.name});
        ASSERT_EQ(result.status, 0) << target.name << ": " << result.err;
        const std::string program = readAll(out_);
        // The machine field takes up bytes 18 and 19, so this must hold before they are read.
        ASSERT_GT(program.size(), 20u);
        // The literal is in two parts because E is a hexadecimal digit: written together, it would
        // be read as part of the escape \x7f.
        EXPECT_EQ(program.substr(0, 4),
                  "\x7f"
                  "ELF")
            << target.name;
        // The field is at offset 18 in 32-bit and 64-bit ELF headers alike, after the 16
        // identification bytes and the 2-byte type, so one read serves all targets.
        EXPECT_EQ(readLittleEndian16(reinterpret_cast<const uint8_t*>(program.data()) + 18),
                  target.machine)
            << target.name;
        // The stub's file, cut after the document.
        const size_t slot = program.find(std::string(SLOT_MARKER, sizeof SLOT_MARKER));
        ASSERT_NE(slot, std::string::npos) << target.name;
        // Both slot offsets count from the start of the marker. The length read here covers the
        // image alone, so the program's end is marker position plus image offset plus length.
        const uint32_t imageLength = readLittleEndian32(
            reinterpret_cast<const uint8_t*>(program.data()) + slot + SLOT_LENGTH_OFFSET);
        EXPECT_EQ(program.size(), slot + SLOT_IMAGE_OFFSET + imageLength) << target.name;
        EXPECT_LT(program.size(), fs::file_size(builtStub(target.name))) << target.name;
        EXPECT_NE(fs::status(out_).permissions() & fs::perms::owner_exec, fs::perms::none)
            << target.name;
    }
}

TEST_F(TargetsTest, WindowsTargetMakesAConsoleProgramForX86_64) {
    if (!fs::exists(builtStub(WINDOWS)))
        GTEST_SKIP() << "this build made no Windows stub (mingw-w64)";
    install(WINDOWS, WINDOWS);
    const ProgramResult result = build({LONG, "-o", out_.string(), "--target", WINDOWS});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string program = readAll(out_);
    // The four bytes at 0x3C, which give the position of the PE header, must lie within the file
    // before they are read.
    ASSERT_GT(program.size(), 0x40u);
    EXPECT_EQ(program.substr(0, 2), "MZ");
    const auto* bytes = reinterpret_cast<const uint8_t*>(program.data());
    const uint32_t header = readLittleEndian32(bytes + 0x3C);
    ASSERT_LT(header + 6, program.size());
    // The length 4 is given because the signature contains zero bytes; without it the string would
    // end after PE.
    EXPECT_EQ(program.substr(header, 4), std::string("PE\0\0", 4));
    EXPECT_EQ(readLittleEndian16(bytes + header + 4), 0x8664);
    // The stub's file, cut after the document at the next 512-byte (its
    // file alignment) boundary.
    const size_t slot = program.find(std::string(SLOT_MARKER, sizeof SLOT_MARKER));
    ASSERT_NE(slot, std::string::npos);
    const size_t used =
        slot + SLOT_IMAGE_OFFSET + readLittleEndian32(bytes + slot + SLOT_LENGTH_OFFSET);
    // Rounds up to a multiple of 512: 1000 used bytes give 1511 / 512 = 2 blocks, or 1024, while
    // exactly 1024 stays 1024.
    EXPECT_EQ(program.size(), (used + 511) / 512 * 512);
    EXPECT_LT(program.size(), fs::file_size(builtStub(WINDOWS)));
    const ProgramResult listed = build({"--list-targets"});
    // The added line break lets the first line match like the others, and the space after the name
    // rules out a longer name that merely starts with it.
    EXPECT_NE(("\n" + listed.out).find("\n" + WINDOWS + " "), std::string::npos) << listed.out;
}

TEST_F(TargetsTest, TheDefaultIsThisMachinesTarget) {
    install(NATIVE, NATIVE);
    const fs::path chosen = folder_.path() / "chosen";
    ASSERT_EQ(build({LONG, "-o", out_.string()}).status, 0);
    ASSERT_EQ(build({LONG, "-o", chosen.string(), "--target", NATIVE}).status, 0);
    // Comparing whole files also requires that two builds from the same input give identical
    // bytes.
    EXPECT_EQ(readAll(out_), readAll(chosen));
}

TEST_F(TargetsTest, UnknownOrMissingTargetIsAUsageError) {
    install(NATIVE, NATIVE);
    // Picks a known target that isn't this machine's, so it is certain not to be installed.
    const std::string other = NATIVE == "linux-armhf" ? "linux-i686" : "linux-armhf";
    const struct {
        std::vector<std::string> arguments;
        std::string message;
        bool listsInstalled;  // the message names the installed targets
    } cases[] = {
        {{LONG, "-o", out_.string(), "--target", "vax-vms"}, "unknown target 'vax-vms'", true},
        {{LONG, "-o", out_.string(), "--target", other},
         "the target " + other + " is not installed",
         true},
        {{LONG, "-o", out_.string(), "--target=" + other}, "is not installed", true},
        {{LONG, "-o", out_.string(), "--target"}, "--target needs a value", false},
        {{LONG, "-o", out_.string(), "--dos", "--target", NATIVE},
         "two targets given (dos and " + NATIVE + ")",
         false},
        {{LONG, "-o", out_.string(), "--target", NATIVE, "--target", "dos"},
         "--target given more than once",
         false},
        {{"--list-targets", LONG}, "--list-targets takes nothing else", false},
        {{LONG, "--list-targets"}, "--list-targets takes nothing else", false},
    };
    for (const auto& c : cases) {
        const ProgramResult result = build(c.arguments);
        // Usage errors exit with 2, whereas the tests below expect 1 for an installed stub that
        // can't be used.
        EXPECT_EQ(result.status, 2) << c.message;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        // Only the native stub is installed, so the list must begin with it. Cases with false also
        // require that the list is absent.
        EXPECT_EQ(result.err.find("the installed targets are: " + NATIVE) != std::string::npos,
                  c.listsInstalled)
            << result.err;
        EXPECT_FALSE(fs::exists(out_)) << c.message;
    }
}

TEST_F(TargetsTest, StubOfAnotherMachineIsRefused) {
    const std::string other = NATIVE == "linux-aarch64" ? "linux-armhf" : "linux-aarch64";
    install(NATIVE, other);  // this machine's stub under another's name
    // A shell script lacks the ELF magic, so it must be refused before any question of its machine
    // arises.
    writeAll(stubs_ / "stub-linux-i686", "#!/bin/sh\necho not a stub\n");
    const struct {
        std::string target;
        std::string message;
    } cases[] = {
        {other, "it is a program for"},
        {"linux-i686", "it is no ELF program"},
    };
    for (const auto& c : cases) {
        const ProgramResult result = build({LONG, "-o", out_.string(), "--target", c.target});
        EXPECT_EQ(result.status, 1) << c.target;
        EXPECT_NE(result.err.find("cannot be used: " + c.message), std::string::npos) << result.err;
        EXPECT_NE(result.err.find("reinstall selfdoc"), std::string::npos) << result.err;
        EXPECT_FALSE(fs::exists(out_)) << c.target;
    }
    const ProgramResult result = build({LONG, "-o", out_.string(), "--target", other});
    EXPECT_NE(result.err.find("not for " + other), std::string::npos) << result.err;
}

// This machine's stub with one byte of its ELF header changed: the data
// (EI_DATA, byte 5) must say little-endian, and the OS ABI (EI_OSABI,
// byte 7) be Linux's, System V's 0 or GNU/Linux's 3.
TEST_F(TargetsTest, StubWithAnotherElfHeaderIsRefused) {
    const std::string stub = readAll(builtStub(NATIVE));
    const struct {
        const char* what;
        size_t offset;
        char value;
        std::string message;  // empty: the stub is taken
    } cases[] = {
        {"big-endian", 5, 2, "it is no little-endian ELF program"},
        {"FreeBSD", 7, 9, "it is a program for FreeBSD, not for " + NATIVE},
        {"OpenBSD", 7, 12, "it is a program for OpenBSD, not for " + NATIVE},
        {"an unknown system", 7, 99, "it is a program for the system of ELF OS ABI 99, not for"},
        {"GNU/Linux", 7, 3, ""},
    };
    for (const auto& c : cases) {
        // Each case starts from the untouched stub, so exactly one header byte is set and changes
        // don't add up.
        std::string changed = stub;
        changed[c.offset] = c.value;
        writeAll(stubs_ / stubName(NATIVE), changed);
        // Clears the output of an accepted stub, so the check for absence doesn't depend on the
        // order of the cases.
        fs::remove(out_);
        const ProgramResult result = build({LONG, "-o", out_.string(), "--target", NATIVE});
        if (c.message.empty()) {
            EXPECT_EQ(result.status, 0) << c.what << ": " << result.err;
            // The first 8 bytes include the OS ABI at byte 7, so the program must carry the
            // installed stub's value.
            EXPECT_EQ(readAll(out_).substr(0, 8), changed.substr(0, 8)) << c.what;
            continue;
        }
        EXPECT_EQ(result.status, 1) << c.what;
        EXPECT_NE(result.err.find(stubName(NATIVE) + " cannot be used: " + c.message),
                  std::string::npos)
            << c.what << ": " << result.err;
        EXPECT_NE(result.err.find("; reinstall selfdoc"), std::string::npos) << result.err;
        EXPECT_FALSE(fs::exists(out_)) << c.what;
    }
}

TEST_F(TargetsTest, StubOfAnotherSystemIsRefused) {
    if (!fs::exists(builtStub(WINDOWS)))
        GTEST_SKIP() << "this build made no Windows stub (mingw-w64)";
    install(NATIVE, WINDOWS);  // a Linux program as the Windows stub
    install(WINDOWS, "linux-i686");
    const struct {
        std::string target;
        std::string message;
    } cases[] = {
        {WINDOWS, "it is no Windows program"},
        {"linux-i686", "it is no ELF program"},
    };
    for (const auto& c : cases) {
        const ProgramResult result = build({LONG, "-o", out_.string(), "--target", c.target});
        EXPECT_EQ(result.status, 1) << c.target;
        EXPECT_NE(result.err.find("cannot be used: " + c.message), std::string::npos) << result.err;
        EXPECT_FALSE(fs::exists(out_)) << c.target;
    }
}

TEST_F(TargetsTest, DosOptionIsTheDosTarget) {
    if (!SELFDOC_HAS_DOS) GTEST_SKIP() << "this selfdoc carries no DOS viewer (not a GCC build)";
    const fs::path chosen = folder_.path() / "CHOSEN.EXE";
    ASSERT_EQ(build({LONG, "-o", out_.string(), "--dos"}).status, 0);
    ASSERT_EQ(build({LONG, "-o", chosen.string(), "--target", "dos"}).status, 0);
    EXPECT_EQ(readAll(out_).substr(0, 2), "MZ");
    EXPECT_EQ(readAll(out_), readAll(chosen));
    const ProgramResult both = build({LONG, "-o", chosen.string(), "--dos", "--target", "dos"});
    EXPECT_EQ(both.status, 0) << both.err;
}

// Whether this build's programs run under AddressSanitizer, whose runtime
// reads its options and the running program's name from /proc: without
// /proc it warns at start, and its leak check dies at exit (status 1) for
// want of /proc/PID/task. ASAN_OPTIONS=detect_leaks=0 cannot help there,
// since the runtime reads it from /proc/self/environ.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool SANITIZED = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool SANITIZED = true;
#else
constexpr bool SANITIZED = false;
#endif
#else
constexpr bool SANITIZED = false;
#endif

// A run without /proc as the same run with it: its exit status and its
// standard error. Under the sanitizers its status is the leak checker's
// failure at exit and their lines ("==PID==...") come between the
// program's, which must still be the same, and none of them may report an
// error.
void expectSameRunWithoutProc(const ProgramResult& withoutProc, const ProgramResult& withProc) {
    // The stack bounds it cannot read either make it warn of a throw with
    // these two lines after its own.
    const std::string stackNote[] = {
        "False positive error reports may follow",
        "For details see https://github.com/google/sanitizers/issues/189"};
    std::string err;
    for (const std::string& line : splitLines(withoutProc.err)) {
        if (SANITIZED && line.rfind("==", 0) == 0) {
            EXPECT_EQ(line.find("ERROR"), std::string::npos) << withoutProc.err;
            continue;
        }
        if (SANITIZED && (line == stackNote[0] || line == stackNote[1])) continue;
        err += line + "\n";
    }
    EXPECT_EQ(err, withProc.err);
    if (SANITIZED) {
        EXPECT_NE(withoutProc.err.find("LeakSanitizer has encountered a fatal error"),
                  std::string::npos)
            << withoutProc.err;
    } else {
        EXPECT_EQ(withoutProc.status, withProc.status) << withoutProc.err;
    }
}

// Where no /proc is mounted (a release unpacked into an empty root) the
// tool finds its file by the path it was started by, as the front does:
// its stubs beside it, and itself, which it never writes over.
TEST_F(TargetsTest, FindsItsStubsAndItselfWithoutProc) {
    install(NATIVE, NATIVE);
    const fs::path document = folder_.path() / "notes.txt";
    writeAll(document, "Notes\n");
    const fs::path built = folder_.path() / "built";
    const ProgramResult listing = build({"--list-targets"});
    ASSERT_EQ(listing.status, 0) << listing.err;
    ASSERT_EQ(build({document.string(), "-o", built.string(), "--quiet"}).status, 0);
    const std::string program = readAll(built);
    const std::string tool = readAll(tool_);

    std::optional<ProgramResult> result =
        testing::runWithoutProc({tool_.string(), "build", "--list-targets"}, "/");
    if (!result) GTEST_SKIP() << "no user namespaces here to hide /proc in";
    EXPECT_EQ(result->out, listing.out);
    expectSameRunWithoutProc(*result, listing);

    // Started by an absolute path, a relative one and through a link to
    // its folder: each finds the stub in lib/selfdoc of its prefix.
    fs::create_symlink(prefix_ / "bin", folder_.path() / "linked");
    for (const std::string& started :
         {tool_.string(), std::string("prefix/bin/selfdoc"), std::string("./linked/selfdoc")}) {
        SCOPED_TRACE(started);
        fs::remove(out_);
        result = testing::runWithoutProc({started, "build", document.string(), "-o", out_.string()},
                                         folder_.path().string());
        ASSERT_TRUE(result);
        EXPECT_TRUE(readAll(out_) == program) << "not the program a build with /proc writes";
        expectSameRunWithoutProc(*result, build({document.string(), "-o", out_.string()}));

        // Its own file is no OUTPUT.
        result = testing::runWithoutProc({started, "build", document.string(), "-o", started},
                                         folder_.path().string());
        ASSERT_TRUE(result);
        EXPECT_EQ(result->out, "");
        expectSameRunWithoutProc(*result, build({document.string(), "-o", tool_.string()}));
        EXPECT_TRUE(readAll(tool_) == tool) << "the tool was written over";
    }
}

}  // namespace
}  // namespace selfdoc
