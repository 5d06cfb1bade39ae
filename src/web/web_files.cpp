#include "web/web_files.h"

#include "web/web_imports.h"

namespace selfdoc {
namespace {

// The reasons a write-out fails in a page, worded as a host words them.
constexpr char NO_NAME[] = "No such file or directory";
constexpr char BUSY[] = "Device or resource busy";
constexpr char BAD_HANDLE[] = "Bad file descriptor";
constexpr char REFUSED[] = "the browser refused the download";
constexpr char NO_PRINTING[] = "the browser cannot print this page";
constexpr char RENAMED[] = "a browser would save it under another name";

// Whether a browser would save a download under another name than this
// one: it drops a leading dot and trailing dots and blanks, and replaces
// the characters that some systems refuse in names.
bool browserRenames(const char* name, uint32_t length) {
    if (name[0] == '.' || name[length - 1] == '.' || name[length - 1] == ' ') return true;
    for (uint32_t i = 0; i < length; ++i) {
        const auto c = static_cast<uint8_t>(name[i]);
        if (c < 0x20 || c == 0x7F || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' ||
            c == '<' || c == '>' || c == '|')
            return true;
    }
    return false;
}

// Whether the name has a folder part: a page has no folders, so it fails as
// a host's write-out into a folder that does not exist.
bool hasFolder(const char* name, uint32_t length) {
    for (uint32_t i = 0; i < length; ++i)
        if (name[i] == '/') return true;
    return false;
}

uint32_t lengthOf(const char* text) {
    uint32_t length = 0;
    while (text[length] != 0) ++length;
    return length;
}

}  // namespace

FileHandle WebFiles::createFile(const char* name) {
    if (open_) {
        lastError_ = BUSY;
        return NO_FILE;
    }
    if (name[0] == 0) {
        lastError_ = NO_NAME;
        return NO_FILE;
    }
    const int printer = printerPortNumber(name);
    const uint32_t length = lengthOf(name);
    if (printer == 0 && hasFolder(name, length)) {
        lastError_ = NO_NAME;
        return NO_FILE;
    }
    if (printer == 0 && browserRenames(name, length)) {
        lastError_ = RENAMED;
        return NO_FILE;
    }
    if (webOutputBegin(name, length, printer) == 0) {
        lastError_ = printer != 0 ? NO_PRINTING : REFUSED;
        return NO_FILE;
    }
    open_ = true;
    printer_ = printer;
    return OUTPUT_HANDLE;
}

bool WebFiles::writeFile(FileHandle handle, const uint8_t* bytes, uint32_t length) {
    if (!open_ || handle != OUTPUT_HANDLE) {
        lastError_ = BAD_HANDLE;
        return false;
    }
    if (webOutputWrite(bytes, length) == 0) {
        lastError_ = printer_ != 0 ? NO_PRINTING : REFUSED;
        return false;
    }
    return true;
}

bool WebFiles::closeFile(FileHandle handle) {
    if (!open_ || handle != OUTPUT_HANDLE) {
        lastError_ = BAD_HANDLE;
        return false;
    }
    open_ = false;
    if (webOutputEnd() == 0) {
        lastError_ = printer_ != 0 ? NO_PRINTING : REFUSED;
        return false;
    }
    return true;
}

}  // namespace selfdoc
