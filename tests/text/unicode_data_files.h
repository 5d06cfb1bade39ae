// The Unicode Character Database files the tables are made from, read again
// in the tests by a parser of their own, so that the tables' packing and
// lookup are checked against the data itself. SELFDOC_UNICODE_DATA names
// the folder (tests/text/CMakeLists.txt).
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

namespace selfdoc::testing {

inline constexpr char32_t codeSpace = 0x110000;

std::string unicodeDataPath(const std::string& file);

// A property file as one value per code point: "" where the file says
// nothing (its @missing lines are applied first, as the data's defaults).
// With `only`, a file listing several binary properties gives "only" for
// the code points it lists under that name and "" for the rest.
class PropertyFile {
public:
    explicit PropertyFile(const std::string& file, const std::string& only = "");
    const std::string& operator[](char32_t cp) const { return names_[values_[cp]]; }

private:
    uint16_t index(const std::string& name);
    std::vector<std::string> names_;
    std::vector<uint16_t> values_;
};

// The UTF-8 form of code points.
std::string utf8(const std::vector<char32_t>& cps);

// "U+00C4": a code point as failure messages name it.
std::string codePointName(char32_t cp);

}  // namespace selfdoc::testing
