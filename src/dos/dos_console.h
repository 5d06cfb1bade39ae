// The console of the DOS program: the PC BIOS video and keyboard services
// and the DOS file and termination services, called through software
// interrupts from real mode. Freestanding: it needs no library. The program
// has this one console, so its operations (those of Console, bound the same
// way) are static: the core calls them directly, with no object to pass.
#pragma once

#include <stdint.h>

#include "console/console.h"

// The video services (dos/video.S) and the file services (dos/files.S)
// written in assembly.
extern "C" {
void dosSetCursor(uint8_t row, uint8_t column);
uint16_t dosGetCursor();
void dosTeletype(uint8_t character);
void dosScroll(uint16_t serviceAndLines, uint16_t bottomRight, uint16_t topLeft, uint8_t fill);
void dosWriteCell(uint8_t character, uint8_t attribute, uint16_t count);
void dosWriteCellRun(uint8_t row, uint8_t column, const uint8_t* bytes, uint8_t count,
                     uint8_t attribute);
int16_t dosCreateFile(const char* name);
bool dosWriteFile(int16_t handle, const uint8_t* bytes, uint16_t length);
bool dosCloseFile(int16_t handle);
const char* dosLastFileError();
}

namespace selfdoc {

class DosConsole {
public:
    // The PC's text screen, always 25 x 80: what the core works out from
    // these folds to constants.
    static constexpr bool SIZE_CHANGES = false;
    static constexpr uint8_t screenRows() { return SCREEN_ROWS; }
    static constexpr uint8_t screenColumns() { return SCREEN_COLUMNS; }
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

    // A file is written to a new one beside it that takes its place when
    // closed whole (files.S says how); a device is written in place.
    // A device that cannot be created is opened; so there is nothing
    // left for openFile to open.
    static FileHandle createFile(const char* name) { return dosCreateFile(name); }
    static FileHandle openFile(const char*) { return NO_FILE; }
    static bool writeFile(FileHandle handle, const uint8_t* bytes, uint16_t length) {
        return dosWriteFile(handle, bytes, length);
    }
    static bool closeFile(FileHandle handle) { return dosCloseFile(handle); }
    // The DOS error code of the last failed file service named in words
    // where it is a common one (2, 3 and 5: "File not found", "Path not
    // found", "Access denied"), else "DOS error N";
    // "Disk full" when a write stored fewer bytes than asked, and "that is
    // this program's own file" for a name of the program's own file.
    static const char* lastFileError() { return dosLastFileError(); }

private:
    // Two bytes as the high and low half of a register.
    static constexpr uint16_t corners(uint8_t high, uint8_t low) {
        return static_cast<uint16_t>(high << 8 | low);
    }
};

}  // namespace selfdoc
