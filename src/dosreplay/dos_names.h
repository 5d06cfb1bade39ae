// File names as DOS reads them, for the emulated PC of dosreplay: drive C:
// is the one drive, its root the working folder and also the current
// folder; "\" and "/" separate folders; "." and ".." name the folder and
// its parent; names are matched case-blind; the characters DOS refuses in a
// name are refused; a last part that names a device (LPT1, PRN, NUL ...),
// with any extension and in any folder, is that device.
//
// Not modelled: other drives, a current folder below the root, cutting a
// part to eight characters and a three-character extension, the 64-byte
// limit of a path, upper-casing a new file's name (it keeps the case typed).
#pragma once

#include <stdint.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace selfdoc::dosreplay {

// DOS error codes the names give.
constexpr uint16_t DOS_FILE_NOT_FOUND = 2;
constexpr uint16_t DOS_PATH_NOT_FOUND = 3;
constexpr uint16_t DOS_INVALID_DRIVE = 15;

// The devices DOS knows by name. The printers write to a file of their
// name in the folder (PRN is LPT1); NUL takes everything; the others are
// not modelled.
enum class Device { none, lpt1, lpt2, lpt3, nul, unmodelled };

struct DosName {
    uint16_t error = 0;  // a DOS error code, or 0
    // The parts below the root, upper-cased, "." and ".." applied.
    std::vector<std::string> parts;
    // The parts as typed, for the name of a new file.
    std::vector<std::string> typed;
    Device device = Device::none;
    std::string deviceName;  // the device's own name, upper-cased
    // A name ending in "\" or "/" names a folder, never a file.
    bool endsInSeparator = false;

    bool ok() const { return error == 0; }
};

// Reads `name` as DOS does; `error` says why it is refused: an empty name,
// a drive other than C: (DOS_INVALID_DRIVE), ".." above the root, a
// refused character or a second dot in a part (DOS_PATH_NOT_FOUND).
DosName parseDosName(std::string_view name);

// The canonical form function 60h answers: "C:\DIR\NAME.EXT", or "C:/LPT1"
// for a device.
std::string canonicalName(const DosName& name);

// Where a parsed name lies under `root`: every folder must be there
// (matched case-blind), else DOS_PATH_NOT_FOUND. The last part is the
// entry that matches it case-blind when there is one, else the name as
// typed in that folder.
struct HostPlace {
    uint16_t error = 0;
    std::filesystem::path path;
};
HostPlace hostPlace(const DosName& name, const std::filesystem::path& root);

// A folder given to function 5Ah: "" or ending in "\" or "/" (DOS adds the
// "\" when it is missing); answers its host folder or an error.
HostPlace hostFolder(std::string_view folder, const std::filesystem::path& root);

// The name DOS gives a program in its environment: "C:\" and its path
// below `root` when it lies there, upper-cased; else "A:\" and its file
// name, a drive the names here never reach.
std::string dosProgramName(const std::filesystem::path& program, const std::filesystem::path& root);

// The entry of `folder` whose name is `name` but for the case of its
// letters: the exact one first; empty when there is none.
std::filesystem::path findCaseBlind(const std::filesystem::path& folder, const std::string& name);

}  // namespace selfdoc::dosreplay
