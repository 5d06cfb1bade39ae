// A small model of a VT-style terminal for the renderer's tests: it takes
// the bytes the renderer writes and keeps the cells and colours a terminal
// would show, so that tests can compare them with the screen in memory.
// It knows what the renderer may send: cursor moves, CR, LF, BS, SGR,
// EL, ED, ECH, DECSTBM, RI, DCH, ICH, the private modes (ignored), UTF-8
// text. Each code point takes one cell, unless the model is given the
// widths a terminal gives code points: then one of width 0 joins the cell
// written last, one of width 2 takes two (the second with no glyph), and a
// write over either half of a wide glyph blanks the other, as xterm does.
// As in xterm and tmux, DCH and ICH leave the cursor where it is and the
// cells they bring in are erased ones: in the current background where the
// terminal has back-colour erase.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace selfdoc::testing {

class VtModel {
public:
    struct Cell {
        std::string glyph = " ";
        int foreground = -1;  // SGR number, -1 default
        int background = -1;
        bool blink = false;
        bool wide = false;  // its glyph takes this cell and the next, which has none
    };
    using Widths = std::function<int(char32_t)>;

    // Where the cursor goes when the scroll region changes (DECSTBM): home,
    // as xterm does, or nowhere, which terminfo allows as well.
    enum class RegionCursor { home, stays };

    VtModel(int rows, int columns, bool backColourErase,
            RegionCursor regionCursor = RegionCursor::home, Widths widths = {})
        : widths_(std::move(widths)),
          rows_(rows),
          columns_(columns),
          bce_(backColourErase),
          regionCursor_(regionCursor),
          bottom_(rows - 1),
          cells_(static_cast<size_t>(rows * columns)) {}

    void feed(const std::string& bytes) {
        for (size_t i = 0; i < bytes.size();) i = step(bytes, i);
    }
    const Cell& cell(int row, int column) const {
        return cells_[static_cast<size_t>(row * columns_ + column)];
    }
    int cursorRow() const { return row_; }
    int cursorColumn() const { return column_; }
    // Set when the bytes held something the model does not know.
    const std::string& problem() const { return problem_; }

private:
    Cell& at(int row, int column) { return cells_[static_cast<size_t>(row * columns_ + column)]; }
    Cell erased() const {
        Cell cell;
        if (bce_) cell.background = background_;
        return cell;
    }
    void scrollUp() {
        for (int row = top_; row < bottom_; ++row)
            for (int column = 0; column < columns_; ++column) at(row, column) = at(row + 1, column);
        for (int column = 0; column < columns_; ++column) at(bottom_, column) = erased();
    }
    void scrollDown() {
        for (int row = bottom_; row > top_; --row)
            for (int column = 0; column < columns_; ++column) at(row, column) = at(row - 1, column);
        for (int column = 0; column < columns_; ++column) at(top_, column) = erased();
    }
    void clamp() {
        if (row_ < 0) row_ = 0;
        if (row_ >= rows_) row_ = rows_ - 1;
        if (column_ < 0) column_ = 0;
        if (column_ >= columns_) column_ = columns_ - 1;
    }
    void sgr(const std::vector<int>& parameters) {
        if (parameters.empty()) return sgr({0});
        for (const int p : parameters) {
            if (p == 0)
                foreground_ = background_ = -1, blink_ = false;
            else if (p == 5)
                blink_ = true;
            else if (p == 25)
                blink_ = false;
            else if ((p >= 30 && p <= 37) || (p >= 90 && p <= 97))
                foreground_ = p;
            else if (p >= 40 && p <= 47)
                background_ = p;
            else
                problem_ = "SGR " + std::to_string(p);
        }
    }
    void csi(const std::string& body, char final) {
        if (!body.empty() && body[0] == '?') return;  // private modes
        std::vector<int> parameters;
        std::string number;
        for (const char c : body + ";") {
            if (c == ';') {
                parameters.push_back(number.empty() ? -1 : std::stoi(number));
                number.clear();
            } else {
                number += c;
            }
        }
        if (body.empty()) parameters.clear();
        const auto parameter = [&](size_t i, int fallback) {
            return i < parameters.size() && parameters[i] > 0 ? parameters[i] : fallback;
        };
        switch (final) {
            case 'H':
                row_ = parameter(0, 1) - 1;
                column_ = parameter(1, 1) - 1;
                break;
            case 'A':
                row_ -= parameter(0, 1);
                break;
            case 'B':
                row_ += parameter(0, 1);
                break;
            case 'C':
                column_ += parameter(0, 1);
                break;
            case 'D':
                column_ -= parameter(0, 1);
                break;
            case 'X':  // ECH: erases cells from the cursor on, which stays
                for (int column = column_; column < std::min(columns_, column_ + parameter(0, 1));
                     ++column)
                    at(row_, column) = erased();
                break;
            case 'K':
                for (int column = column_; column < columns_; ++column) at(row_, column) = erased();
                break;
            case 'J':
                for (int column = column_; column < columns_; ++column) at(row_, column) = erased();
                for (int row = row_ + 1; row < rows_; ++row)
                    for (int column = 0; column < columns_; ++column) at(row, column) = erased();
                break;
            case 'P': {  // DCH: the cells right of the deleted ones move left
                const int count = std::min(parameter(0, 1), columns_ - column_);
                for (int column = column_; column < columns_ - count; ++column)
                    at(row_, column) = at(row_, column + count);
                for (int column = columns_ - count; column < columns_; ++column)
                    at(row_, column) = erased();
                break;
            }
            case '@': {  // ICH: the cells from the cursor on move right, the last ones drop off
                const int count = std::min(parameter(0, 1), columns_ - column_);
                for (int column = columns_ - 1; column >= column_ + count; --column)
                    at(row_, column) = at(row_, column - count);
                for (int column = column_; column < column_ + count; ++column)
                    at(row_, column) = erased();
                break;
            }
            case 'r':
                top_ = parameter(0, 1) - 1;
                bottom_ = parameter(1, rows_) - 1;
                if (regionCursor_ == RegionCursor::home) row_ = column_ = 0;
                break;
            case 'm': {
                std::vector<int> values;
                for (const int p : parameters) values.push_back(p < 0 ? 0 : p);
                sgr(values);
                break;
            }
            default:
                problem_ = std::string("CSI ") + body + final;
        }
        clamp();
    }
    size_t step(const std::string& bytes, size_t i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c == 0x1b) {
            if (i + 1 < bytes.size() && bytes[i + 1] == 'M') {
                if (row_ == top_)
                    scrollDown();
                else if (row_ > 0)
                    --row_;
                return i + 2;
            }
            if (i + 1 < bytes.size() && bytes[i + 1] == '[') {
                size_t j = i + 2;
                while (j < bytes.size() &&
                       (static_cast<unsigned char>(bytes[j]) < 0x40 || bytes[j] > 0x7e))
                    ++j;
                if (j >= bytes.size()) {
                    problem_ = "cut sequence";
                    return bytes.size();
                }
                csi(bytes.substr(i + 2, j - i - 2), bytes[j]);
                return j + 1;
            }
            if (i + 1 < bytes.size() && (bytes[i + 1] == '=' || bytes[i + 1] == '>')) return i + 2;
            problem_ = "ESC " + bytes.substr(i + 1, 1);
            return i + 1;
        }
        if (c == '\r')
            column_ = 0;
        else if (c == '\n') {
            if (row_ == bottom_)
                scrollUp();
            else if (row_ < rows_ - 1)
                ++row_;
        } else if (c == '\b') {
            if (column_ > 0) --column_;
        } else if (c < 0x20) {
            problem_ = "control byte " + std::to_string(c);
        } else {
            size_t length = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
            if (widths_) return i + put(bytes.substr(i, length));
            Cell& cell = at(row_, column_);
            cell.glyph = bytes.substr(i, length);
            cell.foreground = foreground_;
            cell.background = background_;
            cell.blink = blink_;
            if (column_ < columns_ - 1) ++column_;  // automatic margins are off
            return i + length;
        }
        return i + 1;
    }

    static char32_t codePoint(const std::string& utf8) {
        const auto byte = [&](size_t i) { return static_cast<char32_t>(utf8[i] & 0x3F); };
        const auto lead = static_cast<unsigned char>(utf8[0]);
        if (utf8.size() == 1) return lead;
        if (utf8.size() == 2) return (lead & 0x1Fu) << 6 | byte(1);
        if (utf8.size() == 3) return (lead & 0x0Fu) << 12 | byte(1) << 6 | byte(2);
        return (lead & 0x07u) << 18 | byte(1) << 12 | byte(2) << 6 | byte(3);
    }
    // Blanks the other half of a wide glyph the cell at `column` is part of.
    void cut(int column) {
        if (column > 0 && at(row_, column).glyph.empty() && at(row_, column - 1).wide)
            at(row_, column - 1) =
                Cell{" ", at(row_, column - 1).foreground, at(row_, column - 1).background};
        if (at(row_, column).wide && column + 1 < columns_)
            at(row_, column + 1) =
                Cell{" ", at(row_, column + 1).foreground, at(row_, column + 1).background};
    }
    // A code point with the widths given; answers its length.
    size_t put(const std::string& utf8) {
        const int width = widths_(codePoint(utf8));
        if (width == 0) {
            if (last_ >= 0) cells_[static_cast<size_t>(last_)].glyph += utf8;
            return utf8.size();
        }
        const bool wide = width == 2 && column_ + 1 < columns_;
        cut(column_);
        if (wide) cut(column_ + 1);
        Cell& cell = at(row_, column_);
        cell = Cell{utf8, foreground_, background_, blink_, wide};
        last_ = row_ * columns_ + column_;
        if (wide) at(row_, column_ + 1) = Cell{"", foreground_, background_, blink_};
        column_ = std::min(columns_ - 1, column_ + (wide ? 2 : 1));
        return utf8.size();
    }

    Widths widths_;
    int last_ = -1;  // the cell written last, which a width-0 code point joins
    int rows_;
    int columns_;
    bool bce_;
    RegionCursor regionCursor_;
    int row_ = 0;
    int column_ = 0;
    int top_ = 0;
    int bottom_;
    int foreground_ = -1;
    int background_ = -1;
    bool blink_ = false;
    std::vector<Cell> cells_;
    std::string problem_;
};

}  // namespace selfdoc::testing
