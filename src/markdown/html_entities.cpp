/*
 * Turns one character reference into UTF-8 text. Numeric references are parsed and encoded, named
 * ones are looked up in a table, and a reference it cannot resolve gives nullopt.
 */
#include "markdown/html_entities.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "text/cp437.h"

namespace selfdoc::markdown {
namespace {

struct Named {
    std::string_view name;
    std::string_view text;
};

constexpr Named NAMED[] = {
#include "markdown/html_entity_names.inc"
};

}  // namespace

std::optional<std::string> decodeEntity(std::string_view entity) {
    // The least size of 3 leaves the body at least one character, so body[0] can be read.
    if (entity.size() < 3 || entity.front() != '&' || entity.back() != ';') return std::nullopt;
    const std::string_view body = entity.substr(1, entity.size() - 2);
    char32_t cp = 0;
    if (body[0] == '#') {
        const bool hex = body.size() > 1 && (body[1] == 'x' || body[1] == 'X');
        // The copy supplies the NUL that strtoul needs: "&#x41;" gives the digits "41", read in
        // base 16 as U+0041, "A".
        const std::string digits(body.substr(hex ? 2 : 1));
        if (digits.empty() || digits.size() > 8) return std::nullopt;
        char* end = nullptr;
        const unsigned long value = std::strtoul(digits.c_str(), &end, hex ? 16 : 10);
        if (*end != '\0') return std::nullopt;
        // As CommonMark says: U+0000, surrogates and values past U+10FFFF
        // stand for U+FFFD.
        cp = value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)
                 ? char32_t{0xFFFD}
                 : static_cast<char32_t>(value);
    } else {
        // The binary search needs NAMED sorted by name in string_view order; an entry out of place
        // could be missed.
        const auto found = std::lower_bound(
            std::begin(NAMED), std::end(NAMED), body,
            [](const Named& named, std::string_view name) { return named.name < name; });
        if (found == std::end(NAMED) || found->name != body) return std::nullopt;
        return std::string(found->text);
    }
    std::string text;
    appendUtf8(text, cp);
    return text;
}

}  // namespace selfdoc::markdown
