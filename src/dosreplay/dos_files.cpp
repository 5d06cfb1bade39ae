/*
 * Serves DOS file calls on a host folder and answers them with a DOS error code or a value. A name
 * goes through place first, and an error found there is answered before any file is opened or
 * changed; device names then branch off to openDevice or are refused. Open files live in files_
 * under the handle keep gave them, which close, write and deviceInformation look up. diskFree_ is
 * a budget in bytes, not the host's own free space: create and remove credit it through giveBack,
 * and write draws on it.
 */
#include "dos_files.h"

#include <cerrno>
#include <cstdio>
#include <system_error>
#include <utility>

namespace selfdoc::dosreplay {
namespace {

namespace fs = std::filesystem;

// DOS hands out handles from 5 up; 0 to 4 are the standard devices.
constexpr uint16_t FIRST_HANDLE = 5;
// Limits the entries in files_, not the handle's number: counting from 5, twenty open files hold
// handles 5 to 24.
constexpr uint16_t MAX_HANDLES = 20;
// DOS error codes beside those of the names.
constexpr uint16_t TOO_MANY_FILES = 4;
constexpr uint16_t ACCESS_DENIED = 5;
constexpr uint16_t INVALID_HANDLE = 6;
constexpr uint16_t DRIVE_C = 2;

DosAnswer failed(uint16_t error) { return DosAnswer{error, 0, {}}; }
DosAnswer answered(uint16_t value) { return DosAnswer{0, value, {}}; }

bool isFolder(const fs::path& path) {
    std::error_code error;
    return fs::is_directory(path, error);
}

bool isThere(const fs::path& path) {
    std::error_code error;
    return fs::exists(path, error);
}

// A path whose status cannot be read counts as not read-only, so create can go on to make a file
// that is not there yet.
bool isReadOnly(const fs::path& path) {
    std::error_code error;
    const fs::perms perms = fs::status(path, error).permissions();
    return !error && (perms & fs::perms::owner_write) == fs::perms::none;
}

// Where a name is, or why not; `stop` for a device this harness lacks.
struct Place {
    DosName name;
    HostPlace host;
};

Place place(const std::string& text, const fs::path& root) {
    Place found{parseDosName(text), {}};
    found.host = hostPlace(found.name, root);
    return found;
}

// Why fopen failed, as DOS names it.
DosAnswer openFailed() {
    // Reads errno, so nothing that may change it can come between the failed fopen and this call.
    return failed(errno == EMFILE || errno == ENFILE ? TOO_MANY_FILES : ACCESS_DENIED);
}

// The error code stays 0, so only the non-empty stop tells this answer from a success; a caller
// has to look at stop first.
DosAnswer unmodelled(const DosName& name) {
    return DosAnswer{0, 0, "the device " + name.deviceName + ", which this harness does not model"};
}

}  // namespace

DosFiles::DosFiles(fs::path root, uint64_t diskFree)
    : root_(std::move(root)), diskFree_(diskFree) {}

DosFiles::~DosFiles() {
    // Closes what the program left open, which also flushes it; NUL has an entry but no stream,
    // and fclose must not get a null one.
    for (auto& [handle, file] : files_)
        if (file.file != nullptr) std::fclose(file.file);
}

// Takes over the stream and gives it the lowest free number: with 5, 6 and 7 open and 6 closed
// again, the next file gets 6. Callers check MAX_HANDLES beforehand, and before they open the
// stream, so a refusal leaves nothing to close.
DosAnswer DosFiles::keep(OpenFile file) {
    uint16_t handle = FIRST_HANDLE;
    while (files_.count(handle) != 0) ++handle;
    files_[handle] = file;
    return answered(handle);
}

// Credits the file's present size, so it has to run before the file is emptied or deleted. A path
// without a readable size changes nothing, and the sum stops at UINT64_MAX instead of wrapping to
// a small number.
void DosFiles::giveBack(const fs::path& path) {
    std::error_code error;
    const uintmax_t size = fs::file_size(path, error);
    if (!error) diskFree_ = size > UINT64_MAX - diskFree_ ? UINT64_MAX : diskFree_ + size;
}

// Both callers pass an append mode, so earlier output to a printer is kept. A device opened for
// reading gets the same stream; its writable flag is what makes write refuse it.
DosAnswer DosFiles::openDevice(const DosName& name, const char* mode, bool writable) {
    if (name.device == Device::unmodelled) return unmodelled(name);
    if (files_.size() >= MAX_HANDLES) return failed(TOO_MANY_FILES);
    OpenFile device{nullptr, true, name.device == Device::nul, writable};
    if (!device.nul) {
        device.file = std::fopen((root_ / name.deviceName).c_str(), mode);
        if (device.file == nullptr) return failed(ACCESS_DENIED);
    }
    return keep(device);
}

DosAnswer DosFiles::create(const std::string& name) {
    const Place at = place(name, root_);
    if (at.host.error != 0) return failed(at.host.error);
    if (at.name.device != Device::none) return openDevice(at.name, "ab", true);
    if (files_.size() >= MAX_HANDLES) return failed(TOO_MANY_FILES);
    const fs::path& path = at.host.path;
    if (isFolder(path) || isReadOnly(path)) return failed(ACCESS_DENIED);
    // The "wb" below empties an existing file, so its size is credited first: replacing a file of
    // 300 bytes with 100 free leaves 400 to write.
    giveBack(path);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return openFailed();
    return keep(OpenFile{file, false, false, true});
}

DosAnswer DosFiles::open(const std::string& name, uint8_t access) {
    if (name.empty()) return failed(DOS_FILE_NOT_FOUND);
    const Place at = place(name, root_);
    if (at.host.error != 0) return failed(at.host.error);
    const bool writing = access != 0;
    if (at.name.device != Device::none) return openDevice(at.name, "ab", writing);
    if (files_.size() >= MAX_HANDLES) return failed(TOO_MANY_FILES);
    const fs::path& path = at.host.path;
    if (!isThere(path)) return failed(DOS_FILE_NOT_FOUND);
    if (isFolder(path) || (writing && isReadOnly(path))) return failed(ACCESS_DENIED);
    // Both modes need an existing file and keep its contents; "r+b" starts at the first byte, so
    // writes overwrite from there.
    std::FILE* file = std::fopen(path.c_str(), writing ? "r+b" : "rb");
    if (file == nullptr) return openFailed();
    return keep(OpenFile{file, false, false, writing});
}

DosAnswer DosFiles::close(uint16_t handle) {
    const auto open = files_.find(handle);
    if (open == files_.end()) return failed(INVALID_HANDLE);
    // fclose can fail on output still in its buffer, so an earlier successful write may only show
    // its error here. The handle is dropped either way, since the stream is gone after fclose.
    const bool closed = open->second.file == nullptr || std::fclose(open->second.file) == 0;
    files_.erase(open);
    return closed ? answered(0) : failed(ACCESS_DENIED);
}

DosAnswer DosFiles::write(uint16_t handle, std::span<const uint8_t> bytes) {
    const auto open = files_.find(handle);
    if (open == files_.end()) return failed(INVALID_HANDLE);
    OpenFile& file = open->second;
    if (!file.writable) return failed(ACCESS_DENIED);
    if (file.nul) return answered(static_cast<uint16_t>(bytes.size()));
    // A printer takes no room on the disk.
    const size_t stored = file.device
                              ? bytes.size()
                              : static_cast<size_t>(std::min<uint64_t>(bytes.size(), diskFree_));
    // A full disk is no error but a short count: 100 bytes with 60 free store 60, leave 0 free and
    // answer 60. Only when the host takes fewer than this reduced count does the call fail.
    const size_t written = std::fwrite(bytes.data(), 1, stored, file.file);
    if (!file.device) diskFree_ -= written;
    if (written != stored) return failed(ACCESS_DENIED);
    return answered(static_cast<uint16_t>(written));
}

DosAnswer DosFiles::remove(const std::string& name) {
    if (name.empty()) return failed(DOS_FILE_NOT_FOUND);
    const Place at = place(name, root_);
    if (at.host.error != 0) return failed(at.host.error);
    if (at.name.device != Device::none) return failed(ACCESS_DENIED);
    const fs::path& path = at.host.path;
    if (!isThere(path)) return failed(DOS_FILE_NOT_FOUND);
    // The host lets a read-only file be deleted if its folder is writable, so the file's own
    // permission is tested here.
    if (isFolder(path) || isReadOnly(path)) return failed(ACCESS_DENIED);
    giveBack(path);
    std::error_code error;
    return fs::remove(path, error) ? answered(0) : failed(ACCESS_DENIED);
}

DosAnswer DosFiles::rename(const std::string& from, const std::string& to) {
    const Place old = place(from, root_);
    if (old.host.error != 0) return failed(old.host.error);
    const Place now = place(to, root_);
    if (now.host.error != 0) return failed(now.host.error);
    if (old.name.device != Device::none || now.name.device != Device::none)
        return failed(ACCESS_DENIED);
    if (!isThere(old.host.path)) return failed(DOS_FILE_NOT_FOUND);
    // The host's rename would silently replace an existing file, so a taken target is refused
    // first; this also refuses renaming a file to its own name.
    if (isFolder(old.host.path) || isThere(now.host.path)) return failed(ACCESS_DENIED);
    std::error_code error;
    fs::rename(old.host.path, now.host.path, error);
    return error ? failed(ACCESS_DENIED) : answered(0);
}

DosAnswer DosFiles::deviceInformation(uint16_t handle) {
    const auto open = files_.find(handle);
    if (open == files_.end()) return failed(INVALID_HANDLE);
    const OpenFile& file = open->second;
    if (!file.device) return answered(DRIVE_C);
    // Answers 80h for a printer and 84h for NUL.
    return answered(static_cast<uint16_t>(0x80 | (file.nul ? 0x04 : 0)));
}

DosAnswer DosFiles::createUnique(const std::string& folder, std::string& made) {
    const HostPlace at = hostFolder(folder, root_);
    if (at.error != 0) return failed(at.error);
    if (files_.size() >= MAX_HANDLES) return failed(TOO_MANY_FILES);
    char name[9];
    do {
        // The counter lives as long as this object, so later calls go on from the last number
        // tried: first 5D3A0001, then 5D3A0002. Eight digits and the NUL fill the nine bytes
        // exactly.
        std::snprintf(name, sizeof name, "%08X", static_cast<unsigned>(nextMadeName_++));
    } while (!findCaseBlind(at.path, name).empty());
    std::FILE* file = std::fopen((at.path / name).c_str(), "wb");
    if (file == nullptr) return openFailed();
    made = name;
    return keep(OpenFile{file, false, false, true});
}

}  // namespace selfdoc::dosreplay
