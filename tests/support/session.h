// Runs the viewer on a document and a key script in memory, for tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "authoring/image_writer.h"
#include "console/key_names.h"
#include "console/screen_dump.h"
#include "support/posix_memory_console.h"
#include "viewer/viewer.h"

namespace selfdoc::testing {

// Keys from a script in `selfdoc replay` syntax; a bad script fails the test.
inline std::vector<Key> keys(const std::string& script) {
    std::vector<Key> result;
    std::string error;
    EXPECT_TRUE(parseKeyScript(script, result, error)) << error;
    return result;
}

// A document given as lines, joined with LF.
inline std::string lines(const std::vector<std::string>& text) {
    std::string out;
    for (const std::string& line : text) out += line + "\n";
    return out;
}

// "Line 1" ... "Line n": a document of n numbered lines.
inline std::string numberedLines(int count) {
    std::string out;
    for (int i = 1; i <= count; ++i) out += "Line " + std::to_string(i) + "\n";
    return out;
}

// A memory console that counts the drawing operations done before each key
// is read, so that tests can tell which keys caused no redraw.
class RecordingConsole : public PosixMemoryConsole {
public:
    void writeCell(uint8_t character, uint8_t attribute, uint16_t count) override {
        ++drawings_;
        MemoryConsole::writeCell(character, attribute, count);
    }
    void teletype(uint8_t character) override {
        ++drawings_;
        MemoryConsole::teletype(character);
    }
    void scrollUp(uint8_t lines, uint8_t top, uint8_t left, uint8_t bottom, uint8_t right,
                  uint8_t fill) override {
        ++drawings_;
        MemoryConsole::scrollUp(lines, top, left, bottom, right, fill);
    }
    void scrollDown(uint8_t lines, uint8_t top, uint8_t left, uint8_t bottom, uint8_t right,
                    uint8_t fill) override {
        ++drawings_;
        MemoryConsole::scrollDown(lines, top, left, bottom, right, fill);
    }
    void printString(const char* text) override {
        ++drawings_;
        MemoryConsole::printString(text);
    }
    bool readKey(Key& key) override {
        drawingsBeforeKey_.push_back(drawings_);
        return MemoryConsole::readKey(key);
    }
    // Drawing operations done between reading key k - 1 and key k (k from 1).
    size_t drawingsBefore(size_t k) const {
        return drawingsBeforeKey_.at(k) - drawingsBeforeKey_.at(k - 1);
    }

private:
    size_t drawings_ = 0;
    std::vector<size_t> drawingsBeforeKey_;
};

class Session {
public:
    explicit Session(const std::string& text, const std::string& banner = "Test banner")
        : image_(makeImage(text)),
          document_(image_.data()),
          header_(makeHeaderText(reinterpret_cast<const uint8_t*>(banner.data()),
                                 static_cast<uint16_t>(banner.size()))),
          viewer_(console_, document_, header_) {}

    // The screen's size before the viewer starts.
    Session& size(uint8_t rows, uint8_t columns) {
        console_.setScreenSize(rows, columns);
        return *this;
    }
    // Keys for the run, and a resize of the screen after them.
    Session& thenResize(const std::string& script, uint8_t rows, uint8_t columns) {
        console_.addKeys(keys(script));
        console_.addResize(rows, columns);
        return *this;
    }

    // Runs the viewer until Quit or the keys run out.
    Session& run(const std::string& script) {
        console_.addKeys(keys(script));
        runViewer(viewer_);
        return *this;
    }

    // The glyphs of a row as the text dump shows them (UTF-8).
    std::string row(int r) const {
        const std::string dump = dumpScreen(console_.screen(), DumpForm::text);
        size_t start = 0;
        for (int i = 0; i < r; ++i) start = dump.find('\n', start) + 1;
        return dump.substr(start, dump.find('\n', start) - start);
    }
    // The row's text without trailing blanks.
    std::string trimmedRow(int r) const {
        std::string text = row(r);
        while (!text.empty() && text.back() == ' ') text.pop_back();
        return text;
    }
    uint8_t attribute(int r, int c) const {
        return console_.screen().cell(static_cast<uint8_t>(r), static_cast<uint8_t>(c)).attribute;
    }
    uint8_t character(int r, int c) const {
        return console_.screen().cell(static_cast<uint8_t>(r), static_cast<uint8_t>(c)).character;
    }
    CursorPosition cursor() const { return console_.screen().getCursor(); }

    const ViewState& view() const { return viewer_.state.view; }
    Viewer& viewer() { return viewer_; }
    RecordingConsole& console() { return console_; }
    const DocumentImage& document() const { return document_; }
    std::string screenText() const { return dumpScreen(console_.screen(), DumpForm::text); }

private:
    static std::vector<uint8_t> makeImage(const std::string& text) {
        ImageResult result = writeImage(text);
        EXPECT_TRUE(result.ok()) << (result.error ? result.error->message : "");
        return result.image;
    }

    std::vector<uint8_t> image_;
    DocumentImage document_;
    HeaderText header_;
    RecordingConsole console_;
    Viewer viewer_;
};

}  // namespace selfdoc::testing
