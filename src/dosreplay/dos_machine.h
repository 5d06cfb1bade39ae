// A PC in an emulator for the DOS program: loads an executable as DOS does
// (a program segment prefix, the load module after it, the registers from
// the MZ header), runs it in real mode on the Unicorn engine and serves the
// BIOS video and keyboard services and the DOS services it calls into a
// 25 x 80 screen in memory, a scripted key source and the files of a folder,
// which is drive C:.
#pragma once

#include <stdint.h>

#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/screen_buffer.h"

namespace selfdoc::dosreplay {

struct RunOptions {
    std::vector<Key> keys;
    // Where the write-out's files are created and opened: the root of
    // drive C:, which is also the current folder (dos_names.h says how
    // names are read).
    std::filesystem::path directory = ".";
    // The program's full name in its environment block (dosProgramName).
    std::string programName = "A:\\PROGRAM.EXE";
    // The DOS version function 30h answers; below 3 the functions DOS 3
    // brought (5Ah, 60h) stop the run.
    uint8_t dosVersion = 5;
    // The byte every memory cell above the load module holds at start, so
    // that a program relying on cleared memory shows it; also the mark the
    // stack's deepest use is measured against.
    uint8_t fill = 0xF6;
    // Bytes the disk takes before a write stores fewer than asked; a
    // deleted or emptied file gives its bytes back.
    uint64_t diskFree = UINT64_MAX;
    // Called each time the program waits for a key, with the number of keys
    // it has had so far, before it gets the next one (or the run stops
    // because the keys ran out).
    std::function<void(const ScreenBuffer&, size_t keysRead)> onKeyWait;
    // Upper bound of the emulated run in wall time.
    uint32_t timeoutMilliseconds = 30000;
};

enum class RunEnd {
    terminated,  // INT 20h: the program ended
    keysRanOut,  // it waited for a key after the script's last one
    failed,      // the executable was refused or the emulated program went wrong
};

struct RunResult {
    RunEnd end = RunEnd::failed;
    std::string error;  // for RunEnd::failed: what went wrong, where
    ScreenBuffer screen;
    size_t keysRead = 0;
    // Bytes from the top of the segment down to the deepest stack byte the
    // program changed.
    uint32_t stackDepth = 0;
};

// Runs the executable held in `program`. An executable that breaks the
// layout the builder makes is refused before it runs.
RunResult runExecutable(std::span<const uint8_t> program, const RunOptions& options);

}  // namespace selfdoc::dosreplay
