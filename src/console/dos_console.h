// The console of the DOS program: the PC BIOS video and keyboard services
// and the DOS file and termination services, called through software
// interrupts from real mode. Freestanding: it needs no library. The program
// has this one console, so its operations (those of Console, bound the same
// way) are static: the core calls them directly, with no object to pass.
#pragma once

#include <stdint.h>

#include "console/console.h"

namespace selfdoc {

// What lastFileError names when a write stored fewer bytes than asked.
constexpr uint16_t DOS_ERROR_DISK_FULL = 0xFFFF;

class DosConsole {
public:
    static void setCursor(uint8_t row, uint8_t column);
    static CursorPosition getCursor();
    static void writeCell(uint8_t character, uint8_t attribute, uint16_t count);
    static void teletype(uint8_t character);
    static void scrollUp(uint8_t lines, uint8_t top, uint8_t left, uint8_t bottom, uint8_t right,
                         uint8_t fill);
    static void scrollDown(uint8_t lines, uint8_t top, uint8_t left, uint8_t bottom, uint8_t right,
                           uint8_t fill);
    // INT 16h waits for a key, so a key always comes.
    static bool readKey(Key& key);
    static void printString(const char* text);
    [[noreturn]] static void terminate();

    static FileHandle createFile(const char* name);
    static FileHandle openFile(const char* name);
    static bool writeFile(FileHandle handle, const uint8_t* bytes, uint16_t length);
    static bool closeFile(FileHandle handle);
    // The DOS error code of the last failed file service named in words
    // where it is a common one (2, 3 and 5: "File not found", "Path not
    // found", "Access denied"), else "DOS error N";
    // "Disk full" when a write stored fewer bytes than asked.
    static const char* lastFileError();

private:
    static constexpr uint8_t ERROR_PREFIX_LENGTH = 10;  // "DOS error "
    static uint16_t lastError_;
    // "DOS error " and room for five digits and the NUL.
    static char errorText_[ERROR_PREFIX_LENGTH + 6];
};

}  // namespace selfdoc
