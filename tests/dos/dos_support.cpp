/*
 * Runs one document with one key script on two sides, the DOS executable under dosreplay and the
 * host viewer on an in-memory console, and brings both to a Trace whose screens compare as plain
 * text. buildExecutable and writeBytes put the program on disk for runDos, which cuts the
 * replayer's printed output into snapshots; runHost takes its snapshots directly from the console.
 * Both rest on one layout, four characters per cell and a line end per row, which the status row
 * functions index by offset and difference decodes.
 */
#include "dos_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "authoring/mz_writer.h"
#include "console/key_names.h"
#include "console/screen_dump.h"
#include "support/posix_memory_console.h"
#include "support/run_program.h"
#include "support/temp_folder.h"
#include "viewer/viewer.h"

namespace selfdoc::dostest {
namespace fs = std::filesystem;

HeaderText headerFor(const std::string& banner) {
    return makeHeaderText(reinterpret_cast<const uint8_t*>(banner.data()),
                          static_cast<uint16_t>(banner.size()));
}

std::vector<uint8_t> buildExecutable(const std::string& text, Encoding encoding,
                                     const std::string& banner) {
    DosExecutable built = layoutDosExecutable(dosFlatImage(), text, encoding, headerFor(banner));
    // A failed layout is recorded without stopping, so the caller still gets whatever bytes there
    // are.
    EXPECT_TRUE(built.ok()) << (built.error ? built.error->message : "");
    return built.bytes;
}

void writeBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // ASSERT_TRUE returns from this function alone; a caller that must stop has to check for the
    // failure itself.
    ASSERT_TRUE(out.good()) << "cannot write " << path;
}

std::vector<uint8_t> readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // Stream buffer iterators take each byte as it is, white space included; a file that cannot be
    // opened reads as empty.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Keyed by bare name in a sorted map, so two folders compare equal whatever order the directory
// lists them in. Subfolders are passed over.
std::map<std::string, std::vector<uint8_t>> filesIn(const fs::path& folder) {
    std::map<std::string, std::vector<uint8_t>> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file())
            files[entry.path().filename().string()] = readBytes(entry.path());
    return files;
}

std::string snapshot(const ScreenBuffer& screen) {
    return dumpScreen(screen, DumpForm::cells) + dumpCursor(screen);
}

Trace runDos(const fs::path& program, const std::string& script, const fs::path& folder,
             const std::vector<std::string>& extra) {
    std::vector<std::string> arguments = {DOSREPLAY,  program.string(), "--keys",
                                          script,     "--screen",       "cells",
                                          "--cursor", "--each-key",     "--stack-depth"};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    const testing::ProgramResult result = testing::runProgram(arguments, folder.string());
    Trace trace;
    trace.status = result.status;
    trace.errors = result.err;
    std::istringstream lines(result.out);
    std::string line;
    // Points at the snapshot being filled. Growing trace.waits may move its strings, so the
    // pointer is taken anew after each emplace_back; lines before the first marker belong to no
    // snapshot and are dropped.
    std::string* current = nullptr;
    while (std::getline(lines, line)) {
        if (line.rfind("--- key ", 0) == 0) {
            trace.waits.emplace_back();
            current = &trace.waits.back();
        } else if (line == "--- end") {
            current = &trace.final;
        } else if (line.rfind("stack ", 0) == 0) {
            // Skips the six characters of "stack ", so "stack 412" gives 412.
            trace.stackDepth = static_cast<uint32_t>(std::stoul(line.substr(6)));
        } else if (current != nullptr) {
            *current += line + "\n";
        }
    }
    return trace;
}

namespace {

// The in-memory console, taking a snapshot each time the viewer asks for a key.
class TracingConsole : public PosixMemoryConsole {
public:
    TracingConsole(std::vector<Key> keys, Trace& trace)
        : PosixMemoryConsole(std::move(keys)), trace_(trace) {}
    bool readKey(Key& key) override {
        // Taken before the key is fetched, so a wait that finds no key left is recorded too.
        trace_.waits.push_back(snapshot(screen()));
        return MemoryConsole::readKey(key);
    }

private:
    Trace& trace_;
};

}  // namespace

Trace runHost(const std::string& text, Encoding encoding, const std::string& banner,
              const std::string& script, const fs::path& folder) {
    // Declared before the console, which holds a reference to it.
    Trace trace;
    std::vector<Key> keys;
    std::string error;
    EXPECT_TRUE(parseKeyScript(script, keys, error)) << error;
    ImageResult image = writeImage(text, encoding);
    EXPECT_TRUE(image.ok());
    if (!image.ok()) return trace;
    const DocumentImage document(image.image.data());
    const HeaderText header = headerFor(banner);
    TracingConsole console(std::move(keys), trace);
    Viewer viewer(console, document, header);
    {
        // The host's file services take names relative to the working folder.
        const testing::WorkingDirectory inFolder(folder);
        runViewer(viewer);
    }
    trace.final = snapshot(console.screen());
    return trace;
}

namespace {

// Two hex digits of character, two more for the rest of the cell, and the line end: 80 columns
// would make 321.
constexpr size_t ROW_CHARACTERS = SCREEN_COLUMNS * 4 + 1;
const std::string FAILURE_PREFIX = "Write failed: ";

}  // namespace

// The shot must hold every screen row, as substr throws when the offset lies past the end.
std::string statusText(const std::string& shot) {
    const size_t row = (SCREEN_ROWS - 1) * ROW_CHARACTERS;
    std::string text;
    for (size_t column = 0; column < SCREEN_COLUMNS; ++column)
        text.push_back(static_cast<char>(std::stoi(shot.substr(row + 4 * column, 2), nullptr, 16)));
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// Works in place and leaves a shot alone if it is too short or its last row does not start with
// the prefix.
void maskFailureReason(std::string& shot) {
    if (shot.size() < SCREEN_ROWS * ROW_CHARACTERS) return;
    const size_t row = (SCREEN_ROWS - 1) * ROW_CHARACTERS;
    for (size_t i = 0; i < FAILURE_PREFIX.size(); ++i) {
        const int character = std::stoi(shot.substr(row + 4 * i, 2), nullptr, 16);
        if (character != static_cast<uint8_t>(FAILURE_PREFIX[i])) return;
    }
    // Only the character digits from column 14 on are overwritten; the cell's other two digits
    // still count in the comparison.
    for (size_t column = FAILURE_PREFIX.size(); column < SCREEN_COLUMNS; ++column) {
        shot[row + 4 * column] = '?';
        shot[row + 4 * column + 1] = '?';
    }
}

std::string difference(const std::string& host, const std::string& dos) {
    if (host == dos) return "";
    std::istringstream a(host);
    std::istringstream b(dos);
    std::string rowA;
    std::string rowB;
    for (int row = 0;; ++row) {
        const bool moreA = static_cast<bool>(std::getline(a, rowA));
        const bool moreB = static_cast<bool>(std::getline(b, rowB));
        // Reached when the rows all matched though the strings did not, as when only one ends in a
        // line end.
        if (!moreA && !moreB) return "they differ in length";
        if (rowA == rowB) continue;
        const auto characters = [](const std::string& cells) {
            std::string text;
            for (size_t i = 0; i + 3 < cells.size(); i += 4) {
                const int c = std::stoi(cells.substr(i, 2), nullptr, 16);
                text.push_back(c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '.');
            }
            return text;
        };
        std::ostringstream out;
        out << "row " << row << " differs:\n  host: " << characters(rowA)
            << "\n  dos:  " << characters(rowB) << "\n  host cells: " << rowA
            << "\n  dos cells:  " << rowB;
        return out.str();
    }
}

}  // namespace selfdoc::dostest
