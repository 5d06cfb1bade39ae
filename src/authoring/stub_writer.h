// Fills the document slot of a prebuilt viewer stub.
#pragma once

#include <stdint.h>

#include <optional>
#include <string>
#include <vector>

#include "document/header_text.h"

namespace selfdoc {

// The stub's bytes with its slot holding `image` and `header`, the file
// ending after the image (slot_trim.h), or an error when the stub has no
// sound slot, the image does not fit, or the slot is not the end of what
// the program loads.
struct StubResult {
    std::vector<uint8_t> program;
    std::string error;
    // Whether the error lies with the stub (rather than the document).
    bool stubDamaged = false;

    bool ok() const { return error.empty(); }
};

StubResult fillStub(std::vector<uint8_t> stub, const std::vector<uint8_t>& image,
                    const HeaderText& header);

}  // namespace selfdoc
