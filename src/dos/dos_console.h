// The console of the DOS program: the PC BIOS video and keyboard services
// and the DOS file and termination services, called through software
// interrupts from real mode. Freestanding: it needs no library. The program
// has this one console, so its operations (those of Console, bound the same
// way) are static: the core calls them directly, with no object to pass.
#pragma once

#include <stdint.h>

#include "console/console.h"

// The video services written in assembly (dos/video.S).
extern "C" {
void dosSetCursor(uint8_t row, uint8_t column);
uint16_t dosGetCursor();
void dosTeletype(uint8_t character);
void dosScroll(uint16_t serviceAndLines, uint16_t bottomRight, uint16_t topLeft, uint8_t fill);
void dosWriteCell(uint8_t character, uint8_t attribute, uint16_t count);
void dosWriteCellRun(uint8_t row, uint8_t column, const uint8_t* bytes, uint8_t count,
                     uint8_t attribute);
}

namespace selfdoc {

// What lastFileError names when a write stored fewer bytes than asked.
constexpr uint16_t DOS_ERROR_DISK_FULL = 0xFFFF;

class DosConsole {
public:
    static void setCursor(uint8_t row, uint8_t column) { dosSetCursor(row, column); }
    static CursorPosition getCursor() {
        const uint16_t rowAndColumn = dosGetCursor();
        return CursorPosition{static_cast<uint8_t>(rowAndColumn >> 8),
                              static_cast<uint8_t>(rowAndColumn)};
    }
    static void writeCell(uint8_t character, uint8_t attribute, uint16_t count) {
        dosWriteCell(character, attribute, count);
    }
    static void writeCellRun(uint8_t row, uint8_t column, const uint8_t* bytes, uint8_t count,
                             uint8_t attribute) {
        dosWriteCellRun(row, column, bytes, count, attribute);
    }
    static void teletype(uint8_t character) { dosTeletype(character); }
    static void scrollUp(uint8_t lines, uint8_t top, uint8_t left, uint8_t bottom, uint8_t right,
                         uint8_t fill) {
        dosScroll(corners(0x06, lines), corners(bottom, right), corners(top, left), fill);
    }
    static void scrollDown(uint8_t lines, uint8_t top, uint8_t left, uint8_t bottom, uint8_t right,
                           uint8_t fill) {
        dosScroll(corners(0x07, lines), corners(bottom, right), corners(top, left), fill);
    }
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
    // INT 21h file service AX with BX, CX and DX = `data`: answers true
    // with AX in `result`, or false with the error code in lastError_
    // when DOS sets the carry flag.
    static bool fileService(uint16_t ax, uint16_t bx, uint16_t cx, const void* data,
                            uint16_t& result);
    // Two bytes as the high and low half of a register.
    static constexpr uint16_t corners(uint8_t high, uint8_t low) {
        return static_cast<uint16_t>(high << 8 | low);
    }
    static constexpr uint8_t ERROR_PREFIX_LENGTH = 10;  // "DOS error "
    static uint16_t lastError_;
    // "DOS error " and room for five digits and the NUL.
    static char errorText_[ERROR_PREFIX_LENGTH + 6];
};

}  // namespace selfdoc
