// The document of the running viewer stub: what its slot holds, read and
// checked. Every stub's entry point (the terminal one, the Windows one)
// shows it or prints why it cannot; stub_document.cpp defines the slot, so
// that its marker stands once in the program. Freestanding: the Windows
// stub has no C library.
#pragma once

#include <stdint.h>

#include "document/header_text.h"

namespace selfdoc {

struct StubDocument {
    const uint8_t* image = nullptr;  // checked by validateImage
    HeaderText header{};
    // Why the slot holds no document to show, for "selfdoc: " to lead:
    // three texts to write one after another, the middle one the image
    // check's words (or empty).
    const char* problem[3] = {"", "", ""};
};

// Reads the slot into `document`; false, with its problem set, when the
// slot is empty or damaged.
bool readStubDocument(StubDocument& document);

}  // namespace selfdoc
