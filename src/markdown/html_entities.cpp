#include "markdown/html_entities.h"

#include <cstdlib>

#include "text/cp437.h"

namespace selfdoc::markdown {
namespace {

struct Named {
    std::string_view name;
    char32_t character;
};

// The names writers use; a rarer one stays as written.
constexpr Named NAMED[] = {
    {"amp", '&'},      {"lt", '<'},       {"gt", '>'},       {"quot", '"'},      {"apos", '\''},
    {"nbsp", 0xA0},    {"copy", 0xA9},    {"reg", 0xAE},     {"trade", 0x2122},  {"hellip", 0x2026},
    {"mdash", 0x2014}, {"ndash", 0x2013}, {"lsquo", 0x2018}, {"rsquo", 0x2019},  {"ldquo", 0x201C},
    {"rdquo", 0x201D}, {"sbquo", 0x201A}, {"bdquo", 0x201E}, {"laquo", 0xAB},    {"raquo", 0xBB},
    {"euro", 0x20AC},  {"pound", 0xA3},   {"yen", 0xA5},     {"cent", 0xA2},     {"sect", 0xA7},
    {"para", 0xB6},    {"deg", 0xB0},     {"plusmn", 0xB1},  {"times", 0xD7},    {"divide", 0xF7},
    {"middot", 0xB7},  {"bull", 0x2022},  {"frac12", 0xBD},  {"frac14", 0xBC},   {"frac34", 0xBE},
    {"micro", 0xB5},   {"larr", 0x2190},  {"rarr", 0x2192},  {"uarr", 0x2191},   {"darr", 0x2193},
    {"harr", 0x2194},  {"le", 0x2264},    {"ge", 0x2265},    {"ne", 0x2260},     {"asymp", 0x2248},
    {"infin", 0x221E}, {"check", 0x2713}, {"shy", 0xAD},     {"thinsp", 0x2009}, {"ensp", 0x2002},
    {"emsp", 0x2003},  {"zwj", 0x200D},   {"zwnj", 0x200C},  {"auml", 0xE4},     {"ouml", 0xF6},
    {"uuml", 0xFC},    {"Auml", 0xC4},    {"Ouml", 0xD6},    {"Uuml", 0xDC},     {"szlig", 0xDF},
    {"eacute", 0xE9},  {"egrave", 0xE8},  {"agrave", 0xE0},  {"ccedil", 0xE7},   {"ntilde", 0xF1},
    {"AElig", 0xC6},   {"aelig", 0xE6},   {"alpha", 0x3B1},  {"pi", 0x3C0},      {"sigma", 0x3C3},
    {"Sigma", 0x3A3},  {"Omega", 0x3A9},
};

}  // namespace

std::optional<std::string> decodeEntity(std::string_view entity) {
    if (entity.size() < 3 || entity.front() != '&' || entity.back() != ';') return std::nullopt;
    const std::string_view body = entity.substr(1, entity.size() - 2);
    char32_t cp = 0;
    if (body[0] == '#') {
        const bool hex = body.size() > 1 && (body[1] == 'x' || body[1] == 'X');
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
        for (const Named& named : NAMED)
            if (named.name == body) cp = named.character;
        if (cp == 0) return std::nullopt;
    }
    std::string text;
    appendUtf8(text, cp);
    return text;
}

}  // namespace selfdoc::markdown
