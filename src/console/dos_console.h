// The console of the DOS program: the PC BIOS video and keyboard services
// and the DOS file and termination services, called through software
// interrupts from real mode. Freestanding: it needs no library.
#pragma once

#include <stdint.h>

#include "console/console.h"

namespace selfdoc {

// What lastFileError names when a write stored fewer bytes than asked.
constexpr uint16_t DOS_ERROR_DISK_FULL = 0xFFFF;

class DosConsole final : public Console {
public:
    constexpr DosConsole() = default;

    void setCursor(uint8_t row, uint8_t column) override;
    CursorPosition getCursor() override;
    void writeCell(uint8_t character, uint8_t attribute, uint16_t count) override;
    void teletype(uint8_t character) override;
    void scrollUp(uint8_t lines, uint8_t top, uint8_t left, uint8_t bottom, uint8_t right,
                  uint8_t fill) override;
    void scrollDown(uint8_t lines, uint8_t top, uint8_t left, uint8_t bottom, uint8_t right,
                    uint8_t fill) override;
    // INT 16h waits for a key, so a key always comes.
    bool readKey(Key& key) override;
    void printString(const char* text) override;
    void terminate() override;

    FileHandle createFile(const char* name) override;
    FileHandle openFile(const char* name) override;
    bool writeFile(FileHandle handle, const uint8_t* bytes, uint16_t length) override;
    bool closeFile(FileHandle handle) override;
    // The DOS error code of the last failed file service named in words
    // where it is a common one (2, 3 and 5: "File not found", "Path not
    // found", "Access denied"), else "DOS error N";
    // "Disk full" when a write stored fewer bytes than asked.
    const char* lastFileError() override;

private:
    static constexpr uint8_t ERROR_PREFIX_LENGTH = 10;  // "DOS error "
    uint16_t lastError_ = 0;
    // "DOS error " and room for five digits and the NUL.
    char errorText_[ERROR_PREFIX_LENGTH + 6] = "DOS error ";
};

}  // namespace selfdoc
