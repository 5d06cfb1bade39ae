// Building DOS executables and running them in dosreplay, next to the host
// core on the in-memory console, for the tests of the DOS program.
#pragma once

#include <stdint.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "authoring/image_writer.h"
#include "console/screen_buffer.h"
#include "draw/drawing.h"

namespace selfdoc::dostest {

HeaderText headerFor(const std::string& banner);

// The executable of `text`; a document the writer refuses fails the test.
std::vector<uint8_t> buildExecutable(const std::string& text, Encoding encoding = Encoding::utf8,
                                     const std::string& banner = "DOS test");

void writeBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> readBytes(const std::filesystem::path& path);
// Every regular file of a folder by name, with its bytes.
std::map<std::string, std::vector<uint8_t>> filesIn(const std::filesystem::path& folder);

// What a run shows: the screen (cells and cursor) each time the viewer
// waits for a key, and as it stands at the end.
struct Trace {
    std::vector<std::string> waits;
    std::string final;
    uint32_t stackDepth = 0;  // DOS runs only
    int status = 0;           // dosreplay's exit status
    std::string errors;       // dosreplay's standard error
};

// The screen as 25 lines of 80 cells, 4 hex digits each (character, then
// attribute), and the line "cursor ROW COL": the form dosreplay prints
// with --screen cells --cursor.
std::string snapshot(const ScreenBuffer& screen);

// Runs the executable at `program` in dosreplay with the key script, its
// files in `folder`; `extra` adds options.
Trace runDos(const std::filesystem::path& program, const std::string& script,
             const std::filesystem::path& folder, const std::vector<std::string>& extra = {});
// Runs the host core on the same document and keys, its files in `folder`.
Trace runHost(const std::string& text, Encoding encoding, const std::string& banner,
              const std::string& script, const std::filesystem::path& folder);

// The text of row 24 in a snapshot, without the spaces at its end.
std::string statusText(const std::string& snapshot);

// The reason after "Write failed: " names the platform's error; where both
// screens show the notice, it is blanked before they are compared.
void maskFailureReason(std::string& snapshot);

// Empty when the two snapshots agree, else the first row that differs in
// both, readably.
std::string difference(const std::string& host, const std::string& dos);

}  // namespace selfdoc::dostest
