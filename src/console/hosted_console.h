// The part every console with the screen kept in memory shares: the screen
// and the file services it was paired with (POSIX files, or another
// system's). Backends add the key source. It needs no C or C++ library,
// like the screen, so that the Windows stub and the web program use it.
#pragma once

#include "console/console.h"
#include "console/file_services.h"
#include "console/screen_buffer.h"

namespace selfdoc {

class HostedConsole : public Console {
public:
    uint8_t screenRows() const override { return screen_.rows(); }
    uint8_t screenColumns() const override { return screen_.columns(); }
    void setCursor(uint8_t row, uint8_t column) override { screen_.setCursor(row, column); }
    CursorPosition getCursor() override { return screen_.getCursor(); }
    void writeCell(uint8_t character, uint8_t attribute, uint16_t count) override {
        screen_.writeCell(character, attribute, count);
    }
    void writeCluster(const uint8_t* utf8, uint8_t length, uint8_t width,
                      uint8_t attribute) override {
        screen_.writeCluster(utf8, length, width, attribute);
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

    FileHandle createFile(const char* name) override { return files_.createFile(name); }
    FileHandle openFile(const char* name) override { return files_.openFile(name); }
    bool writeFile(FileHandle handle, const uint8_t* bytes, uint32_t length) override {
        return files_.writeFile(handle, bytes, length);
    }
    bool closeFile(FileHandle handle) override { return files_.closeFile(handle); }
    const char* lastFileError() override { return files_.lastFileError(); }

    const ScreenBuffer& screen() const { return screen_; }

protected:
    // The file services must outlive the console; the console only uses
    // them, from its first file service on.
    explicit HostedConsole(FileServices& files) : files_(files) {}
    HostedConsole(const HostedConsole&) = delete;
    HostedConsole& operator=(const HostedConsole&) = delete;
    ~HostedConsole() = default;

    ScreenBuffer screen_;
    FileServices& files_;
};

}  // namespace selfdoc
