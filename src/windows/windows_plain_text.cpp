/*
 * Turns the lines of a document image into UTF-8 text and writes them to a Windows handle through
 * one static buffer. Bytes gather there until the next piece would not fit, and a last flush sends
 * the rest. The first failed write ends the work with its error code.
 */
#include "windows/windows_plain_text.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "text/cp437_glyphs.h"

namespace selfdoc {
namespace {

// Collects the bytes and hands them to WriteFile in large pieces.
class Output {
public:
    constexpr Output() = default;

    // The buffer outlives a call, so whatever a failed run left in it is dropped here.
    void start(HANDLE handle) {
        handle_ = handle;
        length_ = 0;
        error_ = 0;
    }

    bool put(const char* bytes, int count) {
        // At 4094 bytes, 3 more would make 4097, so the buffer is emptied first. A piece must not
        // exceed CAPACITY.
        if (length_ + count > CAPACITY && !flush()) return false;
        for (int i = 0; i < count; ++i) buffer_[length_++] = bytes[i];
        return true;
    }

    bool flush() {
        int done = 0;
        while (done < length_) {
            DWORD written = 0;
            if (!WriteFile(handle_, buffer_ + done, static_cast<DWORD>(length_ - done), &written,
                           nullptr)) {
                error_ = GetLastError();
                return false;
            }
            // WriteFile may take fewer bytes than asked; the next turn goes on after them.
            done += static_cast<int>(written);
        }
        length_ = 0;
        return true;
    }

    uint32_t error() const { return error_; }

private:
    static constexpr int CAPACITY = 4096;
    HANDLE handle_ = nullptr;
    char buffer_[CAPACITY] = {};
    int length_ = 0;
    uint32_t error_ = 0;
};

// Fixed storage rather than a 4 KiB stack frame.
constinit Output out;

}  // namespace

bool writePlainText(const DocumentImage& image, void* output, uint32_t& error) {
    out.start(output);
    for (int16_t line = 0; line <= image.lastLine(); ++line) {
        uint16_t position = image.lineStart(line);
        uint8_t attribute = 0;
        for (;;) {
            const uint8_t byte = image.nextShown(position, attribute);
            // Neither byte is written itself; the LF below ends the line.
            if (byte == CR || byte == LF) break;
            char glyph[3];
            if (!out.put(glyph, glyphUtf8(CP437_GLYPHS[byte], glyph))) {
                error = out.error();
                return false;
            }
        }
        if (!out.put("\n", 1)) {
            error = out.error();
            return false;
        }
    }
    if (!out.flush()) {
        error = out.error();
        return false;
    }
    return true;
}

}  // namespace selfdoc
