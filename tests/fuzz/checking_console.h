// The in-memory console the fuzz targets run the viewer on. It checks every
// console call the viewer makes against the 25 x 80 screen, checks the view
// state, the input fields and the status digits before every key, and keeps
// the write-out's files inside a scratch folder of its own. Any breach is
// reported on standard error and ends the process with abort(), which
// libFuzzer records as a crash.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "posix/posix_files.h"
#include "support/posix_memory_console.h"
#include "support/temp_folder.h"
#include "viewer/viewer.h"

namespace selfdoc::fuzz {

[[noreturn]] inline void fail(const char* what, long a = 0, long b = 0, long c = 0) {
    fprintf(stderr, "\nfuzz check failed: ");
    fprintf(stderr, what, a, b, c);
    fprintf(stderr, "\n");
    abort();
}

// A folder made once per process in the temporary folder, emptied after
// every input and removed at exit. Names given to the write-out land here
// and nowhere else.
class ScratchFolder {
public:
    static ScratchFolder& instance() {
        // Never destroyed, so that the exit handler below still finds it.
        static ScratchFolder* const folder = new ScratchFolder;
        return *folder;
    }
    const std::string& path() const { return path_; }

    // Removes every file the last input wrote (names hold no '/', so the
    // folder never has subfolders).
    void empty() const {
        DIR* dir = opendir(path_.c_str());
        if (dir == nullptr) fail("the scratch folder went away");
        while (const dirent* entry = readdir(dir)) {
            if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0) continue;
            const std::string file = path_ + "/" + entry->d_name;
            if (unlink(file.c_str()) != 0) fail("cannot remove a scratch file");
        }
        closedir(dir);
    }

private:
    ScratchFolder() {
        try {
            path_ = testing::makeTempFolder("fuzz").string();
        } catch (const std::exception& e) {
            fprintf(stderr, "\nfuzz check failed: %s\n", e.what());
            abort();
        }
        atexit([] {
            ScratchFolder& folder = instance();
            folder.empty();
            rmdir(folder.path().c_str());
        });
    }
    std::string path_;
};

class CheckingConsole : public PosixMemoryConsole {
public:
    explicit CheckingConsole(std::vector<Key> keys) : PosixMemoryConsole(std::move(keys)) {}
    ~CheckingConsole() override {
        for (const Outside& outside : outside_)
            if (!outside.existed && exists(outside.name.c_str()))
                fail("a write-out created a file outside the scratch folder");
        ScratchFolder::instance().empty();
    }

    // The viewer whose state is checked before every key.
    void watch(const Viewer* viewer) {
        viewer_ = viewer;
        const DocumentImage& image = viewer->image;
        longestLine_ = 0;
        for (int16_t line = 0; line < image.lastLine() + 1; ++line) {
            const long length =
                image.lineStart(static_cast<int16_t>(line + 1)) - image.lineStart(line) - 2;
            if (length > longestLine_) longestLine_ = length;
        }
    }
    bool keysRanOut() const { return ranOut_; }

    void setCursor(uint8_t row, uint8_t column) override {
        if (row >= SCREEN_ROWS || column >= SCREEN_COLUMNS)
            fail("setCursor(%ld, %ld) lies outside the screen", row, column);
        MemoryConsole::setCursor(row, column);
    }
    void writeCell(uint8_t character, uint8_t attribute, uint16_t count) override {
        const CursorPosition at = getCursor();
        if (at.row >= SCREEN_ROWS || at.column >= SCREEN_COLUMNS)
            fail("writeCell at (%ld, %ld) lies outside the screen", at.row, at.column);
        if (at.column + count > SCREEN_COLUMNS)
            fail("writeCell of %ld cells from column %ld runs past column 79", count, at.column);
        MemoryConsole::writeCell(character, attribute, count);
    }
    // Teletype output that wraps to the next row, or a line feed on the
    // last row, would move or scroll what the viewer drew; none is allowed.
    void teletype(uint8_t character) override {
        const CursorPosition at = getCursor();
        if (at.row >= SCREEN_ROWS || at.column >= SCREEN_COLUMNS)
            fail("teletype at (%ld, %ld) lies outside the screen", at.row, at.column);
        if (character == LF && at.row == SCREEN_ROWS - 1)
            fail("teletype line feed on the last row scrolls the screen");
        const bool control =
            character == CR || character == LF || character == 0x07 || character == 0x08;
        if (!control && at.column == SCREEN_COLUMNS - 1)
            fail("teletype at column 79 of row %ld wraps the cursor", at.row);
        MemoryConsole::teletype(character);
    }
    void printString(const char* text) override {
        for (; *text != '$'; ++text) teletype(static_cast<uint8_t>(*text));
    }
    void scrollUp(uint8_t lines, uint8_t top, uint8_t left, uint8_t bottom, uint8_t right,
                  uint8_t fill) override {
        checkWindow(top, left, bottom, right);
        MemoryConsole::scrollUp(lines, top, left, bottom, right, fill);
    }
    void scrollDown(uint8_t lines, uint8_t top, uint8_t left, uint8_t bottom, uint8_t right,
                    uint8_t fill) override {
        checkWindow(top, left, bottom, right);
        MemoryConsole::scrollDown(lines, top, left, bottom, right, fill);
    }

    bool readKey(Key& key) override {
        if (viewer_ != nullptr) checkViewer(*viewer_);
        if (!MemoryConsole::readKey(key)) {
            ranOut_ = true;
            return false;
        }
        return true;
    }

    // The real POSIX file services, inside the scratch folder only; names
    // that could reach elsewhere (a '/', "..") and the printers are refused.
    FileHandle createFile(const char* name) override { return scratchFile(name, true); }
    FileHandle openFile(const char* name) override { return scratchFile(name, false); }
    bool closeFile(FileHandle handle) override {
        const bool closed = files_.closeFile(handle);
        if (closed && handle == openHandle_) checkWritten();
        openHandle_ = NO_FILE;
        return closed;
    }
    const char* lastFileError() override {
        return refused_ ? "refused outside the scratch folder" : files_.lastFileError();
    }

    // After runViewer returned on Esc: row 24 blank in 0x07, the cursor at
    // the start of row 23.
    void checkQuit() const {
        for (uint8_t column = 0; column < SCREEN_COLUMNS; ++column) {
            const Cell& cell = screen().cell(SCREEN_ROWS - 1, column);
            if (cell.character != ' ' || cell.attribute != DEFAULT_ATTRIBUTE)
                fail("after Esc, row 24 column %ld is not a light grey blank", column);
        }
        const CursorPosition at = screen().getCursor();
        if (at.row != SCREEN_ROWS - 2 || at.column != 0)
            fail("after Esc the cursor stands at (%ld, %ld), not (23, 0)", at.row, at.column);
    }

private:
    struct Outside {
        std::string name;
        bool existed;
    };

    static bool exists(const char* name) {
        struct stat info;
        return lstat(name, &info) == 0;
    }

    static void checkWindow(uint8_t top, uint8_t left, uint8_t bottom, uint8_t right) {
        if (top > bottom || bottom >= SCREEN_ROWS || left > right || right >= SCREEN_COLUMNS)
            fail("scroll window rows %ld-%ld columns %ld-... lies outside the screen", top, bottom,
                 left);
    }

    FileHandle scratchFile(const char* name, bool create) {
        if (openHandle_ != NO_FILE) fail("a file was opened while another was still open");
        const std::string text = name;
        refused_ = text.empty() || text.find('/') != std::string::npos ||
                   text.find("..") != std::string::npos || printerPortNumber(name) != 0;
        if (refused_) return NO_FILE;
        if (outside_.size() < 16) outside_.push_back(Outside{text, exists(name)});
        const std::string path = ScratchFolder::instance().path() + "/" + text;
        const FileHandle handle =
            create ? files_.createFile(path.c_str()) : files_.openFile(path.c_str());
        if (handle != NO_FILE) {
            openHandle_ = handle;
            openPath_ = path;
            created_ = create;
        }
        return handle;
    }

    // The write-out put the stored text at the start of the file; a created
    // file holds exactly that text.
    void checkWritten() const {
        if (viewer_ == nullptr) return;
        const DocumentImage& image = viewer_->image;
        const int fd = open(openPath_.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) fail("the written file cannot be read back");
        std::vector<uint8_t> bytes(size_t{image.textLength()} + 1);
        size_t got = 0;
        for (;;) {
            const ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
            if (n <= 0) break;
            got += static_cast<size_t>(n);
            if (got == bytes.size()) break;
        }
        close(fd);
        if (got < image.textLength() || (created_ && got != image.textLength()))
            fail("the written file holds %ld bytes for a text of %ld", static_cast<long>(got),
                 image.textLength());
        if (memcmp(bytes.data(), image.text(), image.textLength()) != 0)
            fail("the written file does not start with the stored text");
    }

    static void checkField(const InputField& field, uint8_t capacity) {
        for (uint8_t i = capacity; i <= MAX_FIELD_CAPACITY; ++i)
            if (field.slots[i] != 0)
                fail("slot %ld of a field of %ld slots is not NUL", i, capacity);
        bool ended = false;
        for (uint8_t i = 0; i < capacity; ++i) {
            const uint8_t slot = field.slots[i];
            if (slot == 0) {
                ended = true;
                continue;
            }
            if (ended) fail("slot %ld of a field holds text after a NUL", i);
            if (slot < 0x1C || slot > 0x7F) fail("slot %ld of a field holds byte %ld", i, slot);
        }
    }

    void checkViewer(const Viewer& viewer) const {
        const ViewerState& state = viewer.state;
        const ViewState& view = state.view;
        const LineIndex lineCount = viewer.image.lineCount();
        if (view.topLine < 0 || view.topLine > lineCount - 1)
            fail("topLine %ld lies outside 0..%ld", view.topLine, lineCount - 1);
        // Right stops at 1020; a label jump puts a mark's byte index there,
        // which in a line of more than 32767 bytes no longer fits the
        // signed 16 bits and wraps, as it does on the PC.
        if (view.columnOffset < 0 ? longestLine_ <= 0x7FFF
                                  : view.columnOffset > (longestLine_ > 1020 ? longestLine_ : 1020))
            fail("columnOffset %ld lies outside 0..max(1020, %ld)", view.columnOffset,
                 longestLine_);
        checkField(state.fileNameField, FILE_NAME_CAPACITY);
        checkField(state.patternField, PATTERN_CAPACITY);
        checkField(state.lineNumberField, viewer.image.rowDigits());
        if (state.editor.insertMode > 1) fail("insertMode is %ld", state.editor.insertMode);
        if (state.patternLength > 62) fail("patternLength is %ld", state.patternLength);

        // Whenever row 24 shows the status line, its digits are the view's.
        static constexpr char STATUS_START[] = "Esc=Quit";
        for (uint8_t column = 0; column < sizeof STATUS_START - 1; ++column)
            if (screen().cell(SCREEN_ROWS - 1, column).character != STATUS_START[column]) return;
        const uint16_t row = static_cast<uint16_t>(view.topLine + 1);
        const uint16_t shift = static_cast<uint16_t>(view.columnOffset + 1);
        const int rowDigits[4] = {row / 1000, row / 100, row / 10, row};
        const int columnDigits[3] = {shift / 100, shift / 10, shift};
        for (uint8_t i = 0; i < 4; ++i)
            if (screen().cell(SCREEN_ROWS - 1, static_cast<uint8_t>(67 + i)).character !=
                '0' + rowDigits[i] % 10)
                fail("the status row digits disagree with topLine %ld", view.topLine);
        for (uint8_t i = 0; i < 3; ++i)
            if (screen().cell(SCREEN_ROWS - 1, static_cast<uint8_t>(76 + i)).character !=
                '0' + columnDigits[i] % 10)
                fail("the status column digits disagree with columnOffset %ld", view.columnOffset);
    }

    const Viewer* viewer_ = nullptr;
    long longestLine_ = 0;  // bytes, line end not counted
    bool ranOut_ = false;
    bool refused_ = false;
    FileHandle openHandle_ = NO_FILE;
    std::string openPath_;
    bool created_ = false;
    std::vector<Outside> outside_;
};

// Copies bytes into a heap block of exactly their size, so that
// AddressSanitizer reports any read past the end.
class ExactBuffer {
public:
    ExactBuffer(const uint8_t* data, size_t size) : bytes_(new uint8_t[size]), size_(size) {
        if (size != 0) memcpy(bytes_, data, size);
    }
    ExactBuffer(const ExactBuffer&) = delete;
    ExactBuffer& operator=(const ExactBuffer&) = delete;
    ~ExactBuffer() { delete[] bytes_; }
    const uint8_t* data() const { return bytes_; }
    size_t size() const { return size_; }

private:
    uint8_t* bytes_;
    size_t size_;
};

}  // namespace selfdoc::fuzz
