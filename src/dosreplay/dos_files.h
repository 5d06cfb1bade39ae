// The DOS file services of dosreplay's emulated PC on the files of a
// folder, drive C: (dos_names.h says how names are read): handles, create,
// open, write, close, delete, rename, the device information of a handle
// and the creation of a file of a made-up name. The printers LPT1 to LPT3
// (and PRN) add what is written to them to a file of their name in the
// folder; NUL takes everything. A file whose owner may not write it is
// read-only.
#pragma once

#include <stdint.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <span>
#include <string>

#include "dos_names.h"

namespace selfdoc::dosreplay {

// What a DOS function answers: an error code (carry set), or a value in AX;
// `stop` says why the run stops instead, for what this harness does not model.
struct DosAnswer {
    uint16_t error = 0;
    uint16_t value = 0;
    std::string stop;
};

class DosFiles {
public:
    DosFiles(std::filesystem::path root, uint64_t diskFree);
    ~DosFiles();
    DosFiles(const DosFiles&) = delete;
    DosFiles& operator=(const DosFiles&) = delete;

    // 3Ch: an existing file is emptied; a device is opened.
    DosAnswer create(const std::string& name);
    // 3Dh with access code 0 (read), 1 (write) or 2 (both).
    DosAnswer open(const std::string& name, uint8_t access);
    DosAnswer close(uint16_t handle);
    // 40h: the count written; fewer than asked when the disk fills.
    DosAnswer write(uint16_t handle, std::span<const uint8_t> bytes);
    // 41h.
    DosAnswer remove(const std::string& name);
    // 56h: a file to a name that is not taken, on the one drive.
    DosAnswer rename(const std::string& from, const std::string& to);
    // 4400h: bit 7 set for a device (bit 2 too for NUL), else the drive
    // number, 2 for C:.
    DosAnswer deviceInformation(uint16_t handle);
    // 5Ah: a new file in `folder` under a name of eight hex digits that no
    // entry of it has; the name in `made`.
    DosAnswer createUnique(const std::string& folder, std::string& made);

private:
    struct OpenFile {
        std::FILE* file = nullptr;  // none for NUL
        bool device = false;
        bool nul = false;
        bool writable = true;
    };
    DosAnswer openDevice(const DosName& name, const char* mode, bool writable);
    DosAnswer keep(OpenFile file);
    void giveBack(const std::filesystem::path& path);

    std::filesystem::path root_;
    uint64_t diskFree_;
    uint32_t nextMadeName_ = 0x5D3A0001;
    std::map<uint16_t, OpenFile> files_;
};

}  // namespace selfdoc::dosreplay
