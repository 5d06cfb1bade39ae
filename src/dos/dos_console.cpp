// The BIOS and DOS services behind the console, as real-mode software
// interrupts. The program runs in one segment (CS = DS = ES = SS), so a
// pointer's value is the offset DOS expects in DX.
#include "dos/dos_console.h"

#include "text/decimal_digits.h"

namespace selfdoc {
namespace {

uint16_t offsetOf(const void* pointer) {
    return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(pointer));
}

}  // namespace

uint16_t DosConsole::lastError_ = 0;
char DosConsole::errorText_[ERROR_PREFIX_LENGTH + 6] = "DOS error ";

bool DosConsole::fileService(uint16_t ax, uint16_t bx, uint16_t cx, const void* data,
                             uint16_t& result) {
    bool failed;
    asm volatile("int $0x21"
                 : "+a"(ax), "+b"(bx), "+c"(cx), "=@ccc"(failed)
                 : "d"(offsetOf(data))
                 : "memory");
    result = ax;
    if (failed) lastError_ = ax;
    return !failed;
}

bool DosConsole::readKey(Key& key) {
    uint16_t ax = 0x0000;
    asm volatile("int $0x16" : "+a"(ax) : : "cc");
    key.scanCode = static_cast<uint8_t>(ax >> 8);
    key.character = static_cast<uint8_t>(ax);
    return true;
}

void DosConsole::printString(const char* text) {
    uint16_t ax = 0x0900;
    asm volatile("int $0x21" : "+a"(ax) : "d"(offsetOf(text)) : "cc", "memory");
}

void DosConsole::terminate() {
    asm volatile("int $0x20" : : : "memory");
    __builtin_unreachable();
}

FileHandle DosConsole::createFile(const char* name) {
    uint16_t handle;
    // Attribute 0: a normal file.
    return fileService(0x3C00, 0, 0, name, handle) ? static_cast<FileHandle>(handle) : NO_FILE;
}

FileHandle DosConsole::openFile(const char* name) {
    uint16_t handle;
    // Access code 02h: reading and writing, from the first byte.
    return fileService(0x3D02, 0, 0, name, handle) ? static_cast<FileHandle>(handle) : NO_FILE;
}

bool DosConsole::writeFile(FileHandle handle, const uint8_t* bytes, uint16_t length) {
    uint16_t written;
    if (!fileService(0x4000, static_cast<uint16_t>(handle), length, bytes, written)) return false;
    if (written == length) return true;
    lastError_ = DOS_ERROR_DISK_FULL;
    return false;
}

bool DosConsole::closeFile(FileHandle handle) {
    uint16_t unused;
    return fileService(0x3E00, static_cast<uint16_t>(handle), 0, nullptr, unused);
}

const char* DosConsole::lastFileError() {
    switch (lastError_) {
        case DOS_ERROR_DISK_FULL:
            return "Disk full";
        case 2:
            return "File not found";
        case 3:
            return "Path not found";
        case 5:
            return "Access denied";
        default:
            break;
    }
    // "DOS error " stays in the buffer; the code follows it in decimal.
    const uint8_t digits = decimalDigitCount(lastError_);
    auto* text = reinterpret_cast<uint8_t*>(errorText_) + ERROR_PREFIX_LENGTH;
    writeDecimalDigits(text, lastError_, digits);
    text[digits] = 0;
    return errorText_;
}

}  // namespace selfdoc
