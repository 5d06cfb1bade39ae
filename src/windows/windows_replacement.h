// Replacing a file safely on Windows: the new text goes to a temporary
// file beside the old one, which takes the old one's place only when every
// byte is written, so that a full disk or any other failure leaves the old
// file whole and no part of a new one. Freestanding: KERNEL32 alone.
#pragma once

#include <stdint.h>

namespace selfdoc {

// The most UTF-16 units of a path the replacement handles, its NUL
// included (Windows's MAX_PATH).
constexpr int MAX_PATH_UNITS = 260;

// A file as Windows knows it, whatever name reaches it.
struct WindowsFileIdentity {
    uint32_t volume;
    uint32_t indexHigh, indexLow;
    bool operator==(const WindowsFileIdentity&) const = default;
};

// What stands at a name before the write-out.
enum class NameHolds {
    nothing,  // no file yet
    file,     // a file on a disk
    other,    // a device, a folder, or a name that cannot be looked at
};

struct ExistingFile {
    NameHolds holds;
    uint32_t attributes;  // of a file
    WindowsFileIdentity identity;
};

// Looks at what `name` reaches without opening it for writing. The
// reserved device names (CON, NUL, LPT3, COM1, ..., with or without an
// extension) and the device namespace (\\.\) are devices whatever the
// disk holds.
ExistingFile lookAt(const wchar_t* name);

// The identity of this program's own file; false when it cannot be had.
bool ownProgram(WindowsFileIdentity& identity);

// The temporary file being written in place of a file.
class Replacement {
public:
    constexpr Replacement() = default;
    Replacement(const Replacement&) = delete;
    Replacement& operator=(const Replacement&) = delete;

    // Creates an empty temporary file in the folder of `target`, with the
    // old file's `attributes` (hidden, system, archive) when there is one.
    // Answers its HANDLE, or null with `error` set.
    void* start(const wchar_t* target, const ExistingFile& existing, uint32_t& error);
    bool active() const { return handle_ != nullptr; }
    void* handle() const { return handle_; }
    // A write to it failed: at finish it goes, and the old file stays.
    void markFailed() { failed_ = true; }
    // Closes the temporary file and, unless a write failed, puts it in the
    // target's place. False when it was not, with `error` set when finish
    // itself failed (0 after a failed write, whose reason stands); the
    // temporary file is gone then.
    bool finish(uint32_t& error);

private:
    void* handle_ = nullptr;
    bool failed_ = false;
    bool replacing_ = false;  // an old file is there
    wchar_t target_[MAX_PATH_UNITS] = {};
    wchar_t temporary_[MAX_PATH_UNITS] = {};
};

}  // namespace selfdoc
