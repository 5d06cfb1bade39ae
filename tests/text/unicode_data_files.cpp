/*
 * Turns a Unicode data file into one name index per code point and gives tests helpers for paths,
 * UTF-8 and code point names. The constructor cuts each line at its semicolons, parses the first
 * field as a range and stores the index of the second over that range. Later lines overwrite
 * earlier ones, so defaults have to stand before the entries that refine them.
 */
#include "text/unicode_data_files.h"

#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "text/cp437.h"

namespace selfdoc::testing {

namespace {

std::string trim(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// "0041" or "0041..005A" to the first and last code point.
void readRange(const std::string& field, char32_t& first, char32_t& last) {
    const size_t dots = field.find("..");
    first = static_cast<char32_t>(std::stoul(field.substr(0, dots), nullptr, 16));
    last = dots == std::string::npos
               ? first
               : static_cast<char32_t>(std::stoul(field.substr(dots + 2), nullptr, 16));
    // This check keeps the later writes into values_ in bounds: "0041..005A" passes as 0x41 to
    // 0x5A, while a range ending at 110000 throws.
    if (last < first || last >= codeSpace) throw std::runtime_error("bad range " + field);
}

}  // namespace

std::string unicodeDataPath(const std::string& file) {
    return std::string(SELFDOC_UNICODE_DATA) + "/" + file;
}

PropertyFile::PropertyFile(const std::string& file, const std::string& only)
    : names_{""}, values_(codeSpace, 0) {
    std::ifstream in(unicodeDataPath(file));
    if (!in) throw std::runtime_error("cannot read " + unicodeDataPath(file));
    const std::string missing = "# @missing:";
    std::string line;
    while (std::getline(in, line)) {
        std::string data = line;
        // A default line starts with '#', so it must be recognised before the comment cut would
        // empty it. With a single property asked for, unlisted code points keep index 0, the empty
        // name.
        if (line.rfind(missing, 0) == 0) {
            if (!only.empty()) continue;
            data = line.substr(missing.size());
        } else {
            data = line.substr(0, line.find('#'));
        }
        const size_t semicolon = data.find(';');
        if (trim(data).empty() || semicolon == std::string::npos) continue;
        char32_t first = 0;
        char32_t last = 0;
        readRange(trim(data.substr(0, semicolon)), first, last);
        const std::string rest = data.substr(semicolon + 1);
        const std::string name = trim(rest.substr(0, rest.find(';')));
        if (!only.empty() && name != only) continue;
        const uint16_t value = index(name);
        for (char32_t cp = first; cp <= last; ++cp) values_[cp] = value;
    }
}

// Gives a known name its old position and appends a new one. names_ starts with "", so 0 stays the
// index of no value.
uint16_t PropertyFile::index(const std::string& name) {
    for (size_t i = 0; i < names_.size(); ++i)
        if (names_[i] == name) return static_cast<uint16_t>(i);
    names_.push_back(name);
    return static_cast<uint16_t>(names_.size() - 1);
}

std::string utf8(const std::vector<char32_t>& cps) {
    std::string out;
    for (const char32_t cp : cps) appendUtf8(out, cp);
    return out;
}

std::string codePointName(char32_t cp) {
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(cp));
    return text;
}

}  // namespace selfdoc::testing
