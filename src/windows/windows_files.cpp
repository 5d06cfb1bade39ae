#include "windows/windows_files.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "text/cp437_glyphs.h"

namespace selfdoc {
namespace {

constexpr char OWN_PROGRAM[] = "that is this program's own file";

// A typed name has at most 64 characters; the rest is room for the
// device prefix.
constexpr int MAX_NAME = 80;

// Words for the errors a write-out commonly meets.
struct ErrorWords {
    DWORD error;
    const char* words;
};

constexpr ErrorWords ERROR_WORDS[] = {
    {ERROR_FILE_NOT_FOUND, "File not found"},
    {ERROR_PATH_NOT_FOUND, "Path not found"},
    {ERROR_ACCESS_DENIED, "Access denied"},
    {ERROR_INVALID_DRIVE, "No such drive"},
    {ERROR_WRITE_PROTECT, "The disk is write-protected"},
    {ERROR_NOT_READY, "The drive is not ready"},
    {ERROR_SHARING_VIOLATION, "The file is in use by another program"},
    {ERROR_LOCK_VIOLATION, "The file is locked by another program"},
    {ERROR_HANDLE_DISK_FULL, "Disk full"},
    {ERROR_DISK_FULL, "Disk full"},
    {ERROR_BAD_NETPATH, "Network path not found"},
    {ERROR_INVALID_NAME, "Invalid file name"},
    {ERROR_FILENAME_EXCED_RANGE, "File name too long"},
    {ERROR_DIRECTORY, "Invalid folder name"},
    {ERROR_BUSY, "The device is busy"},
};

// The name's bytes, taken as code page 437, in UTF-16 after `prefix`;
// false when it does not fit.
bool wideName(const wchar_t* prefix, const char* name, wchar_t (&out)[MAX_NAME + 1]) {
    int length = 0;
    for (; *prefix != 0; ++prefix) out[length++] = *prefix;
    for (; *name != 0; ++name) {
        if (length == MAX_NAME) return false;
        const uint8_t byte = static_cast<uint8_t>(*name);
        // Control bytes stay themselves, for Windows to refuse them as it
        // refuses them in any name.
        out[length++] = static_cast<wchar_t>(byte < 0x80 ? byte : CP437_GLYPHS[byte]);
    }
    out[length] = 0;
    return true;
}

// Windows's own words for `error`, in code page 437 ("?" for what it
// lacks), on one line and without the closing full stop.
bool systemWords(DWORD error, char* out, int capacity) {
    wchar_t words[256];
    DWORD length = 0;
    const DWORD flags = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    const DWORD languages[] = {MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), 0};
    for (const DWORD language : languages) {
        length = FormatMessageW(flags, nullptr, error, language, words, 256, nullptr);
        if (length != 0) break;
    }
    int n = 0;
    for (DWORD i = 0; i < length && n < capacity; ++i) {
        const wchar_t unit = words[i];
        if (unit == L'\r' || unit == L'\n' || unit == L'\t') {
            if (n > 0 && out[n - 1] != ' ') out[n++] = ' ';
        } else if (unit >= 0x20 && unit < 0x7F) {
            out[n++] = static_cast<char>(unit);
        } else {
            const uint8_t byte = cp437HighByte(static_cast<char16_t>(unit));
            out[n++] = byte != 0 ? static_cast<char>(byte) : '?';
        }
    }
    while (n > 0 && (out[n - 1] == ' ' || out[n - 1] == '.')) --n;
    out[n] = 0;
    return n > 0;
}

// Appends `text` to `out` at `length`, up to `capacity` characters.
void append(char* out, int& length, int capacity, const char* text) {
    for (; *text != 0 && length < capacity; ++text) out[length++] = *text;
    out[length] = 0;
}

void appendNumber(char* out, int& length, int capacity, DWORD value) {
    char digits[11];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (count > 0 && length < capacity) out[length++] = digits[--count];
    out[length] = 0;
}

}  // namespace

void windowsErrorWords(uint32_t error, char* out, int capacity) {
    int length = 0;
    out[0] = 0;
    for (const ErrorWords& known : ERROR_WORDS) {
        if (known.error != error) continue;
        append(out, length, capacity, known.words);
        return;
    }
    if (systemWords(error, out, capacity)) return;
    append(out, length, capacity, "Windows error ");
    appendNumber(out, length, capacity, error);
}

void WindowsFiles::fail(const char* reason) {
    int length = 0;
    append(lastError_, length, MAX_ERROR_LENGTH, reason);
}

void WindowsFiles::fail(uint32_t error, int printer) {
    if (printer != 0 && (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)) {
        int length = 0;
        append(lastError_, length, MAX_ERROR_LENGTH, "There is no printer on LPT");
        appendNumber(lastError_, length, MAX_ERROR_LENGTH, static_cast<DWORD>(printer));
        return;
    }
    windowsErrorWords(error, lastError_, MAX_ERROR_LENGTH);
}

bool WindowsFiles::hasRoom() const {
    for (void* handle : handles_)
        if (handle == nullptr) return true;
    return false;
}

FileHandle WindowsFiles::keep(void* handle) {
    for (int i = 0; i < MAX_FILES; ++i) {
        if (handles_[i] != nullptr) continue;
        handles_[i] = handle;
        return static_cast<FileHandle>(i);
    }
    CloseHandle(handle);
    fail(ERROR_TOO_MANY_OPEN_FILES);
    return NO_FILE;
}

void* WindowsFiles::handleOf(FileHandle handle) const {
    return handle >= 0 && handle < MAX_FILES ? handles_[handle] : nullptr;
}

bool WindowsFiles::isOwnProgram(const ExistingFile& existing) {
    if (existing.holds != NameHolds::file) return false;
    if (ownProgram_ == OwnProgram::unknown)
        ownProgram_ = ownProgram(ownIdentity_) ? OwnProgram::known : OwnProgram::unknowable;
    return ownProgram_ == OwnProgram::known && existing.identity == ownIdentity_;
}

FileHandle WindowsFiles::startReplacement(const wchar_t* wide, const ExistingFile& existing,
                                          bool& inPlace) {
    inPlace = false;
    if (existing.holds == NameHolds::file) {
        // The old file must be one this program may write: putting a new
        // file in its place would get round its protection.
        HANDLE probe =
            CreateFileW(wide, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (probe == INVALID_HANDLE_VALUE) {
            fail(GetLastError());
            return NO_FILE;
        }
        CloseHandle(probe);
    }
    uint32_t error = 0;
    void* handle = replacement_.start(wide, existing, error);
    if (handle != nullptr) {
        replacementHandle_ = keep(handle);
        return replacementHandle_;
    }
    // No room even for an empty file: writing in place would empty the old
    // one and then fail too.
    if (error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL) {
        fail(error);
        return NO_FILE;
    }
    // A folder that takes no new file; the file itself may still be
    // written in place.
    inPlace = true;
    return NO_FILE;
}

FileHandle WindowsFiles::createFile(const char* name) {
    wchar_t wide[MAX_NAME + 1];
    const int printer = printerPortNumber(name);
    // The device namespace reaches the printer port whatever the folder.
    const wchar_t* device = printer == 1 ? L"\\\\.\\LPT1" : L"\\\\.\\LPT2";
    if (!wideName(printer != 0 ? device : L"", printer != 0 ? "" : name, wide)) {
        fail(ERROR_FILENAME_EXCED_RANGE);
        return NO_FILE;
    }
    if (printer == 0) {
        const ExistingFile existing = lookAt(wide);
        if (isOwnProgram(existing)) {
            fail(OWN_PROGRAM);
            return NO_FILE;
        }
        if (existing.holds != NameHolds::other && !replacement_.active() && hasRoom()) {
            bool inPlace = false;
            const FileHandle replacing = startReplacement(wide, existing, inPlace);
            if (!inPlace) return replacing;
        }
    }
    HANDLE handle = printer != 0 ? CreateFileW(wide, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                               FILE_ATTRIBUTE_NORMAL, nullptr)
                                 : CreateFileW(wide, GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                               CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        fail(GetLastError(), printer);
        return NO_FILE;
    }
    return keep(handle);
}

FileHandle WindowsFiles::openFile(const char* name) {
    // A printer that create could not reach cannot be opened either; the
    // reason create gave stands.
    if (printerPortNumber(name) != 0) return NO_FILE;
    wchar_t wide[MAX_NAME + 1];
    if (!wideName(L"", name, wide)) {
        fail(ERROR_FILENAME_EXCED_RANGE);
        return NO_FILE;
    }
    const ExistingFile existing = lookAt(wide);
    if (isOwnProgram(existing)) {
        fail(OWN_PROGRAM);
        return NO_FILE;
    }
    // A file on a disk is written by create alone, which tries every way
    // that leaves it whole: one written over from its start would keep the
    // old text's tail after the new. The create's reason stands.
    if (existing.holds == NameHolds::file) return NO_FILE;
    // A device keeps what it has; writing starts at its first byte.
    HANDLE handle = CreateFileW(wide, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        fail(GetLastError());
        return NO_FILE;
    }
    return keep(handle);
}

bool WindowsFiles::writeFile(FileHandle handle, const uint8_t* bytes, uint32_t length) {
    HANDLE file = handleOf(handle);
    if (file == nullptr) {
        fail(ERROR_INVALID_HANDLE);
        return false;
    }
    DWORD done = 0;
    while (done < length) {
        DWORD written = 0;
        const bool wrote = WriteFile(file, bytes + done, length - done, &written, nullptr) != 0;
        if (!wrote || written == 0) {
            fail(wrote ? ERROR_DISK_FULL : GetLastError());
            if (handle == replacementHandle_) replacement_.markFailed();
            return false;
        }
        done += written;
    }
    return true;
}

bool WindowsFiles::closeFile(FileHandle handle) {
    HANDLE file = handleOf(handle);
    if (file == nullptr) {
        fail(ERROR_INVALID_HANDLE);
        return false;
    }
    handles_[handle] = nullptr;
    if (handle == replacementHandle_) {
        replacementHandle_ = NO_FILE;
        uint32_t error = 0;
        if (replacement_.finish(error)) return true;
        if (error != 0) fail(error);
        return false;
    }
    if (!CloseHandle(file)) {
        fail(GetLastError());
        return false;
    }
    return true;
}

bool WindowsFiles::isDevice(FileHandle handle) const {
    HANDLE file = handleOf(handle);
    return file != nullptr && GetFileType(file) == FILE_TYPE_CHAR;
}

}  // namespace selfdoc
