// The console of the web program: the screen kept in memory, which the
// page draws from, keys from the page's script and the web file services.
// Freestanding: it runs in WebAssembly with no library.
#pragma once

#include "console/console.h"
#include "console/screen_buffer.h"
#include "console/web_files.h"

namespace selfdoc {

// Pairs the in-memory screen with the page's keys and file services.
class WebConsole final : public Console {
public:
    void setCursor(uint8_t row, uint8_t column) override { screen_.setCursor(row, column); }
    CursorPosition getCursor() override { return screen_.getCursor(); }
    void writeCell(uint8_t character, uint8_t attribute, uint16_t count) override {
        screen_.writeCell(character, attribute, count);
    }
    void teletype(uint8_t character) override { screen_.teletype(character); }
    void scrollUp(uint8_t lines, uint8_t top, uint8_t left, uint8_t bottom, uint8_t right,
                  uint8_t fill) override {
        screen_.scrollUp(lines, top, left, bottom, right, fill);
    }
    void scrollDown(uint8_t lines, uint8_t top, uint8_t left, uint8_t bottom, uint8_t right,
                    uint8_t fill) override {
        screen_.scrollDown(lines, top, left, bottom, right, fill);
    }
    void printString(const char* text) override { screen_.printString(text); }
    // The page always has another key to give, however long it waits.
    bool readKey(Key& key) override;
    void terminate() override;

    FileHandle createFile(const char* name) override { return files_.createFile(name); }
    FileHandle openFile(const char* name) override { return files_.openFile(name); }
    bool writeFile(FileHandle handle, const uint8_t* bytes, uint16_t length) override {
        return files_.writeFile(handle, bytes, length);
    }
    bool closeFile(FileHandle handle) override { return files_.closeFile(handle); }
    const char* lastFileError() override { return files_.lastFileError(); }

    const ScreenBuffer& screen() const { return screen_; }

private:
    ScreenBuffer screen_;
    WebFiles files_;
};

}  // namespace selfdoc
