#include "windows/windows_replacement.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace selfdoc {
namespace {

wchar_t upper(wchar_t unit) { return unit >= L'a' && unit <= L'z' ? unit - 32 : unit; }

// Whether `name` (up to `end`) is `word`, in any case.
bool spells(const wchar_t* name, const wchar_t* end, const wchar_t* word) {
    for (; name < end && *word != 0; ++name, ++word)
        if (upper(*name) != *word) return false;
    return name == end && *word == 0;
}

// The reserved names Windows takes as devices in any folder, with or
// without an extension and a colon: CON, PRN, AUX, NUL, COM1-9, LPT1-9,
// CONIN$ and CONOUT$.
bool isReservedDeviceName(const wchar_t* name) {
    if (name[0] == L'\\' && name[1] == L'\\' && (name[2] == L'.' || name[2] == L'?') &&
        name[3] == L'\\')
        return true;
    const wchar_t* base = name;
    for (const wchar_t* at = name; *at != 0; ++at)
        if (*at == L'\\' || *at == L'/' || *at == L':') base = at + 1;
    // "NUL:" names NUL too; the colon is the last character then.
    if (*base == 0 && base > name && base[-1] == L':') {
        const wchar_t* start = base - 1;
        while (start > name && start[-1] != L'\\' && start[-1] != L'/' && start[-1] != L':')
            --start;
        base = start;
    }
    const wchar_t* end = base;
    while (*end != 0 && *end != L'.' && *end != L':') ++end;
    while (end > base && end[-1] == L' ') --end;
    static const wchar_t* const DEVICES[] = {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"};
    for (const wchar_t* word : DEVICES)
        if (spells(base, end, word)) return true;
    if (end - base == 4 && (spells(base, base + 3, L"COM") || spells(base, base + 3, L"LPT")))
        return base[3] >= L'1' && base[3] <= L'9';
    return false;
}

bool identityOf(HANDLE handle, BY_HANDLE_FILE_INFORMATION& info, WindowsFileIdentity& identity) {
    if (!GetFileInformationByHandle(handle, &info)) return false;
    identity = {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
    return true;
}

// Opens `name` to look at it: no reading, no writing, everyone else's
// access left as it was.
HANDLE openToLookAt(const wchar_t* name) {
    return CreateFileW(name, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// The folder part of the full path `path`, through its last separator;
// false when it has none.
bool folderOf(const wchar_t* path, wchar_t (&folder)[MAX_PATH_UNITS]) {
    int end = 0;
    for (int i = 0; path[i] != 0; ++i)
        if (path[i] == L'\\' || path[i] == L'/') end = i + 1;
    for (int i = 0; i < end; ++i) folder[i] = path[i];
    folder[end] = 0;
    return end > 0;
}

// The full path of `name`, as the current folder makes it: wine's
// ReplaceFileW takes no relative names.
bool fullPath(const wchar_t* name, wchar_t (&path)[MAX_PATH_UNITS]) {
    const DWORD length = GetFullPathNameW(name, MAX_PATH_UNITS, path, nullptr);
    return length > 0 && length < MAX_PATH_UNITS;
}

}  // namespace

ExistingFile lookAt(const wchar_t* name) {
    ExistingFile existing{NameHolds::other, 0, {}};
    if (isReservedDeviceName(name)) return existing;
    HANDLE handle = openToLookAt(name);
    if (handle == INVALID_HANDLE_VALUE) {
        if (GetLastError() == ERROR_FILE_NOT_FOUND) existing.holds = NameHolds::nothing;
        return existing;
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileType(handle) == FILE_TYPE_DISK && identityOf(handle, info, existing.identity) &&
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        existing.holds = NameHolds::file;
        existing.attributes = info.dwFileAttributes;
    }
    CloseHandle(handle);
    return existing;
}

bool ownProgram(WindowsFileIdentity& identity) {
    wchar_t path[MAX_PATH_UNITS];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH_UNITS);
    if (length == 0 || length >= MAX_PATH_UNITS) return false;
    HANDLE handle = openToLookAt(path);
    if (handle == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info;
    const bool known = identityOf(handle, info, identity);
    CloseHandle(handle);
    return known;
}

void* Replacement::start(const wchar_t* target, const ExistingFile& existing, uint32_t& error) {
    wchar_t folder[MAX_PATH_UNITS];
    if (!fullPath(target, target_) || !folderOf(target_, folder)) {
        error = ERROR_FILENAME_EXCED_RANGE;
        return nullptr;
    }
    // A new, empty file of a name no other file has.
    if (GetTempFileNameW(folder, L"~sd", 0, temporary_) == 0) {
        error = GetLastError();
        return nullptr;
    }
    replacing_ = existing.holds == NameHolds::file;
    constexpr DWORD KEPT = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                           FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    const DWORD attributes = replacing_ && (existing.attributes & KEPT) != 0
                                 ? existing.attributes & KEPT
                                 : FILE_ATTRIBUTE_NORMAL;
    HANDLE handle = CreateFileW(temporary_, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                attributes, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        error = GetLastError();
        DeleteFileW(temporary_);
        return nullptr;
    }
    handle_ = handle;
    failed_ = false;
    return handle;
}

bool Replacement::finish(uint32_t& error) {
    HANDLE handle = handle_;
    handle_ = nullptr;
    error = 0;
    bool ok = !failed_;
    // On the disk before it takes the old file's place.
    if (ok && !FlushFileBuffers(handle)) {
        ok = false;
        error = GetLastError();
    }
    if (!CloseHandle(handle) && ok) {
        ok = false;
        error = GetLastError();
    }
    // ReplaceFileW keeps what Windows keeps of the old file (its
    // attributes, its creation time, its security).
    if (ok &&
        !(replacing_ ? ReplaceFileW(target_, temporary_, nullptr,
                                    REPLACEFILE_WRITE_THROUGH | REPLACEFILE_IGNORE_MERGE_ERRORS,
                                    nullptr, nullptr)
                     : MoveFileExW(temporary_, target_,
                                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))) {
        ok = false;
        error = GetLastError();
    }
    if (!ok) DeleteFileW(temporary_);
    return ok;
}

}  // namespace selfdoc
