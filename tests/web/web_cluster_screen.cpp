// A test tool for the web page's drawing of grapheme clusters: reads
// screens described as text, splits their text into clusters as the
// viewer's drawing does, and writes each screen on a ScreenBuffer. For
// each it prints the commands that make the web test program
// (cluster_screen_web.cpp) write the same cells, and the screen as
// `selfdoc replay` prints it, as JSON.
//
//   web_cluster_screen SCREENS
//
// SCREENS holds commands, one a line, and "key" after each screen's:
//   text ROW COLUMN ATTRIBUTE TEXT     TEXT from the cell on, a cluster at a time
//   fill ROW COLUMN ATTRIBUTE COUNT BYTE   COUNT cells of the code page 437 BYTE
//   cursor ROW COLUMN
// Numbers are decimal but ATTRIBUTE and BYTE, which are hexadecimal; a
// line that starts with "#" is a comment. The
// output is an array of screens, each {"script": [bytes], "text": [25
// lines], "attr": [25 lines], "cursor": [row, column], "cells": [25 lines]};
// "cells" has a character a cell: "." a code page 437 byte, "c" a cluster
// one cell wide, "w" a wide one and "-" the cell after it.
#include <stdio.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "console/screen_buffer.h"
#include "console/screen_dump.h"
#include "text/grapheme_clusters.h"

namespace {

std::string jsonString(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string jsonLines(const std::string& dump) {
    std::string out = "[";
    std::istringstream lines(dump);
    std::string line;
    for (int row = 0; std::getline(lines, line); ++row) out += (row ? "," : "") + jsonString(line);
    return out + "]";
}

void command(std::vector<uint8_t>& script, char operation, int row, int column, int attribute,
             int count, const std::string& bytes) {
    script.insert(script.end(), {static_cast<uint8_t>(operation), static_cast<uint8_t>(row),
                                 static_cast<uint8_t>(column), static_cast<uint8_t>(attribute),
                                 static_cast<uint8_t>(count), static_cast<uint8_t>(bytes.size())});
    script.insert(script.end(), bytes.begin(), bytes.end());
}

std::string screenJson(const selfdoc::ScreenBuffer& screen, const std::vector<uint8_t>& script) {
    std::string out = "{\"script\":[";
    for (size_t i = 0; i < script.size(); ++i) out += (i ? "," : "") + std::to_string(script[i]);
    out += "],\"text\":" + jsonLines(selfdoc::dumpScreen(screen, selfdoc::DumpForm::text));
    out += ",\"attr\":" + jsonLines(selfdoc::dumpScreen(screen, selfdoc::DumpForm::attr));
    const selfdoc::CursorPosition cursor = screen.getCursor();
    out += ",\"cursor\":[" + std::to_string(cursor.row) + "," + std::to_string(cursor.column) +
           "],\"cells\":[";
    for (uint8_t row = 0; row < selfdoc::SCREEN_ROWS; ++row) {
        std::string kinds;
        for (uint8_t column = 0; column < selfdoc::SCREEN_COLUMNS; ++column) {
            const selfdoc::Cell& cell = screen.cell(row, column);
            kinds += cell.continuation() ? '-' : !cell.cluster() ? '.' : cell.wide() ? 'w' : 'c';
        }
        out += (row ? "," : "") + jsonString(kinds);
    }
    return out + "]}";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: web_cluster_screen SCREENS\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        fprintf(stderr, "web_cluster_screen: cannot read %s\n", argv[1]);
        return 2;
    }
    selfdoc::ScreenBuffer screen;
    std::vector<uint8_t> script;
    std::string out = "[", line;
    for (int number = 1; std::getline(in, line); ++number) {
        std::istringstream words(line);
        std::string name;
        int row = 0, column = 0, attribute = 0;
        words >> name;
        if (name.empty() || name[0] == '#') continue;
        if (name == "key") {
            out += (out.size() > 1 ? "," : "") + screenJson(screen, script);
            script.clear();
            continue;
        }
        if (!(words >> row >> column) || row < 0 || row >= selfdoc::SCREEN_ROWS || column < 0 ||
            column >= selfdoc::SCREEN_COLUMNS) {
            fprintf(stderr, "web_cluster_screen: %s:%d: no cell\n", argv[1], number);
            return 2;
        }
        if (name == "cursor") {
            screen.setCursor(static_cast<uint8_t>(row), static_cast<uint8_t>(column));
            command(script, 'K', row, column, 0, 0, "");
            continue;
        }
        words >> std::hex >> attribute >> std::dec;
        if (name == "fill") {
            int count = 0, byte = 0;
            if (!(words >> count >> std::hex >> byte)) {
                fprintf(stderr, "web_cluster_screen: %s:%d: fill needs COUNT BYTE\n", argv[1],
                        number);
                return 2;
            }
            screen.setCursor(static_cast<uint8_t>(row), static_cast<uint8_t>(column));
            screen.writeCell(static_cast<uint8_t>(byte), static_cast<uint8_t>(attribute),
                             static_cast<uint16_t>(count));
            command(script, 'B', row, column, attribute, count,
                    std::string(1, static_cast<char>(byte)));
        } else if (name == "text") {
            std::string text;
            std::getline(words >> std::ws, text);
            for (size_t at = 0; at < text.size() && column < selfdoc::SCREEN_COLUMNS;) {
                const selfdoc::GraphemeCluster cluster =
                    selfdoc::firstGraphemeCluster(text.data() + at, text.size() - at);
                const std::string bytes = text.substr(at, cluster.length);
                screen.setCursor(static_cast<uint8_t>(row), static_cast<uint8_t>(column));
                screen.writeCluster(reinterpret_cast<const uint8_t*>(bytes.data()),
                                    static_cast<uint8_t>(bytes.size()), cluster.width,
                                    static_cast<uint8_t>(attribute));
                command(script, 'C', row, column, attribute, cluster.width, bytes);
                column += cluster.width;
                at += cluster.length;
            }
        } else {
            fprintf(stderr, "web_cluster_screen: %s:%d: unknown command %s\n", argv[1], number,
                    name.c_str());
            return 2;
        }
    }
    printf("%s]\n", out.c_str());
    return 0;
}
