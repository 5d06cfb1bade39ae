// Whether a program selfdoc built is whole: what `selfdoc verify` tells.
// A program cut short (a download or copy that stopped, a full disk) or
// otherwise damaged cannot say so itself: a Linux program cut before its
// last page is killed by the kernel before any of its code runs. So the
// tool reads the file as the system that starts it would (the ELF
// program headers, the PE section table, the MZ header's load size, the
// web page's parts) and then the document it carries, validated as the
// viewer validates it.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

namespace selfdoc::tool {

struct ProgramCheck {
    // What the file is: "a program for linux-x86_64", "a web page" ...;
    // empty when it is no program selfdoc builds.
    std::string kind;
    // What is missing or wrong; empty when the program is whole.
    std::string problem;
    // The document's lines, when the program is whole.
    uint32_t lines = 0;
    // What this selfdoc could not look at (a DOS program's layout, where it
    // was built without the DOS program); empty when it looked at all.
    std::string unchecked;

    // The file is a viewer stub whose slot holds no document yet.
    bool emptyStub = false;

    bool whole() const { return !kind.empty() && problem.empty(); }
};

ProgramCheck checkProgram(const std::vector<uint8_t>& file);

}  // namespace selfdoc::tool
