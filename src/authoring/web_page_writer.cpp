#include "authoring/web_page_writer.h"

#include <zlib.h>

#include <string_view>

#include "authoring/page_keys.h"
#include "authoring/web_assets.h"
#include "document/document_image.h"
#include "document/image_validator.h"
#include "document/plain_text_strings.h"
#include "text/cp437.h"
#include "text/utf8_decode.h"

namespace selfdoc {
namespace {

constexpr char HEX_DIGITS[] = "0123456789ABCDEF";
constexpr size_t CAPTION_LENGTH = 24;

std::string_view assetText(const WebAsset& asset) {
    return {reinterpret_cast<const char*>(asset.bytes), asset.size};
}

void appendHex(std::string& out, uint8_t byte) {
    out += HEX_DIGITS[byte >> 4];
    out += HEX_DIGITS[byte & 0x0F];
}

// A byte of the UTF-8 text as the page holds it: ASCII as its code page 437
// glyph (HTML's specials escaped), any other byte, part of a character
// written in UTF-8, as it is.
void appendEscapedGlyph(std::string& out, uint8_t byte) {
    if (byte >= 0x80) {
        out += static_cast<char>(byte);
        return;
    }
    switch (byte) {
        case '&':
            out += "&amp;";
            return;
        case '<':
            out += "&lt;";
            return;
        case '>':
            out += "&gt;";
            return;
        default:
            out += cp437GlyphUtf8(byte);
    }
}

std::string escapeHtml(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '"')
            out += "&quot;";
        else
            out += c;
    }
    return out;
}

// A JSON string of UTF-8 text that can stand inside a <script> element.
std::string jsonString(std::string_view text) {
    std::string out = "\"";
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == '<') {
            out += "\\u00";
            appendHex(out, c);
        } else if (c == 0xE2 && i + 2 < text.size() &&
                   static_cast<unsigned char>(text[i + 1]) == 0x80 &&
                   (static_cast<unsigned char>(text[i + 2]) & 0xFE) == 0xA8) {
            // U+2028 and U+2029 end a line in older JavaScript.
            out += static_cast<unsigned char>(text[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
            i += 2;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// The bytes of line `line` as stored, without its CR LF.
std::string rawLine(const DocumentImage& image, DocumentImage::Line line) {
    std::string raw;
    for (DocumentImage::Position position = image.lineStart(line); image.byteAt(position) != CR;
         ++position)
        raw += static_cast<char>(image.byteAt(position));
    return raw;
}

// Stored bytes the line does not show, as glyphs in a hidden element; a
// NUL as the character reference the page reads back as NUL (U+FFFD).
void appendHidden(std::string& out, std::string_view raw) {
    if (raw.empty()) return;
    out += "<i>";
    for (const char c : raw) {
        if (c == 0)
            out += "&#0;";
        else
            appendEscapedGlyph(out, static_cast<uint8_t>(c));
    }
    out += "</i>";
}

// One line: the shown bytes are a subsequence of the stored ones (markup
// is left out, "~~" shows one of its tildes), so a greedy walk pairs each
// shown byte with a stored one and puts the rest into hidden elements.
void appendAnnotatedLine(std::string& out, std::string_view raw, std::string_view shown) {
    std::string line;
    std::string hidden;
    size_t next = 0;
    for (const char c : raw) {
        if (next < shown.size() && shown[next] == c) {
            appendHidden(line, hidden);
            hidden.clear();
            // A NUL shows as a blank, which would read back as a space: it
            // is kept hidden, and the page's text goes without that blank.
            // A control byte shows its glyph, which the page marks (<b>) so
            // that it reads back as the byte, not as the character it looks
            // like, which is text written in UTF-8.
            const auto byte = static_cast<uint8_t>(c);
            if (c == 0) {
                appendHidden(line, std::string_view(&c, 1));
            } else if (byte < 0x20 || byte == 0x7F) {
                line += "<b>";
                appendEscapedGlyph(line, byte);
                line += "</b>";
            } else {
                appendEscapedGlyph(line, byte);
            }
            ++next;
        } else {
            hidden += c;
        }
    }
    appendHidden(line, hidden);
    if (next != shown.size()) {
        // Not a subsequence after all: the whole line stored hidden, so
        // that the image stays whole; the page's text goes without it.
        line.clear();
        appendHidden(line, raw);
    }
    out += line;
    out += '\n';
}

// The labels whose marks "~#label" stand in `raw`, one bit each ('0' as
// bit 0 ... '9' as bit 9), read as the label jump reads them: "~~" and any
// other pair after a tilde are passed over whole.
unsigned labelMarks(std::string_view raw) {
    unsigned marks = 0;
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '~') continue;
        if (i + 1 >= raw.size()) break;
        if (raw[i + 1] != '#') {
            ++i;
            continue;
        }
        if (i + 2 >= raw.size()) break;
        if (raw[i + 2] >= '0' && raw[i + 2] <= '9') marks |= 1u << (raw[i + 2] - '0');
        ++i;  // the byte after "~#" may start a new mark
    }
    return marks;
}

// The words of a shown line for a key's caption: lines drawn with box and
// block characters keep only their words, and a leading copy of the key's
// own name is dropped.
std::string caption(std::string_view shown, const std::string& key) {
    std::string words;
    bool space = false;
    for (size_t i = 0; i < shown.size();) {
        const Utf8Character c = decodeUtf8Character(shown.data() + i, shown.size() - i);
        const size_t length = c.length == 0 ? 1 : c.length;
        // Box drawing and blocks (U+2500 to U+259F) are no words.
        const bool drawing = c.length != 0 && c.cp >= 0x2500 && c.cp <= 0x259F;
        const char first = shown[i];
        if (first == ' ' || first == 0 || first == '\t' || drawing) {
            space = !words.empty();
            i += length;
            continue;
        }
        if (space) words += ' ';
        space = false;
        words.append(shown.substr(i, length));
        i += length;
    }
    if (words == key) words.clear();
    if (words.rfind(key + " ", 0) == 0) words.erase(0, key.size() + 1);
    std::string out;
    size_t characters = 0;
    for (size_t i = 0; i < words.size();) {
        if (characters == CAPTION_LENGTH) {
            out += "\xE2\x80\xA6";  // …
            break;
        }
        const auto byte = static_cast<uint8_t>(words[i]);
        const Utf8Character c = decodeUtf8Character(words.data() + i, words.size() - i);
        const size_t length = byte < 0x80 || c.length == 0 ? 1 : c.length;
        if (byte < 0x80)
            out += cp437GlyphUtf8(byte);
        else if (c.length != 0)
            out.append(words, i, length);
        else
            out += "\xEF\xBF\xBD";  // a byte that is not UTF-8 reads as U+FFFD
        i += length;
        ++characters;
    }
    return out;
}

std::string pageTitle(const HeaderText& header) {
    size_t first = 1;
    size_t last = SCREEN_COLUMNS - 1;
    while (first < last && (header.bytes[first] == ' ' || header.bytes[first] == 0)) ++first;
    while (last > first && (header.bytes[last - 1] == ' ' || header.bytes[last - 1] == 0)) --last;
    std::string title;
    for (size_t i = first; i < last; ++i) title += cp437GlyphUtf8(header.bytes[i]);
    return title;
}

// The module in the zlib format, which browsers inflate themselves
// (DecompressionStream "deflate"); empty if zlib fails.
std::vector<uint8_t> compressed(const WebAsset& asset) {
    uLongf length = compressBound(asset.size);
    std::vector<uint8_t> out(length);
    if (compress2(out.data(), &length, asset.bytes, asset.size, Z_BEST_COMPRESSION) != Z_OK)
        return {};
    out.resize(length);
    return out;
}

std::string pageData(const HeaderText& header, const std::vector<uint8_t>& image,
                     const std::vector<uint8_t>& module) {
    std::string glyphs;
    for (int byte = 0; byte < 256; ++byte) glyphs += cp437GlyphUtf8(static_cast<uint8_t>(byte));
    std::string headerHex;
    for (const uint8_t byte : header.bytes) appendHex(headerHex, byte);
    std::string labels = "[";
    for (const LabelKey& label : labelKeys(image)) {
        if (labels.size() > 1) labels += ',';
        labels += "[" + jsonString(label.key) + "," + jsonString(label.caption) + "]";
    }
    labels += "]";
    return "{\"module\":\"" + base64(module.data(), module.size()) + "\",\"header\":\"" +
           headerHex + "\",\"glyphs\":" + jsonString(glyphs) + ",\"labels\":" + labels +
           ",\"keys\":" + pageKeyTables() + "}";
}

// The script and style without their comment lines and indentation: what
// a reader's browser needs of them, and no more.
std::string compact(std::string_view source, std::string_view commentStart) {
    std::string out;
    size_t start = 0;
    while (start < source.size()) {
        size_t end = source.find('\n', start);
        if (end == std::string_view::npos) end = source.size();
        std::string_view line = source.substr(start, end - start);
        start = end + 1;
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string_view::npos) continue;
        line.remove_prefix(first);
        if (line.substr(0, commentStart.size()) == commentStart) continue;
        out += line;
        out += '\n';
    }
    return out;
}

// Fills the template's markers "<!--selfdoc:NAME-->", each exactly once.
bool fillTemplate(std::string_view page,
                  const std::vector<std::pair<std::string, std::string>>& parts, std::string& out,
                  std::string& error) {
    constexpr std::string_view MARKER = "<!--selfdoc:";
    std::vector<bool> used(parts.size(), false);
    size_t start = 0;
    for (;;) {
        const size_t marker = page.find(MARKER, start);
        out += page.substr(start, marker - start);
        if (marker == std::string_view::npos) break;
        const size_t nameStart = marker + MARKER.size();
        const size_t close = page.find("-->", nameStart);
        if (close == std::string_view::npos) {
            error = "the page template has an unclosed marker";
            return false;
        }
        const std::string_view name = page.substr(nameStart, close - nameStart);
        size_t index = 0;
        while (index < parts.size() && parts[index].first != name) ++index;
        if (index == parts.size() || used[index]) {
            error = "the page template has an unknown or repeated marker " + std::string(name);
            return false;
        }
        used[index] = true;
        out += parts[index].second;
        start = close + 3;
    }
    for (size_t i = 0; i < parts.size(); ++i)
        if (!used[i]) {
            error = "the page template lacks the marker " + parts[i].first;
            return false;
        }
    return true;
}

}  // namespace

std::string base64(const uint8_t* bytes, size_t length) {
    static constexpr char ALPHABET[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((length + 2) / 3 * 4);
    for (size_t i = 0; i < length; i += 3) {
        const uint32_t group = static_cast<uint32_t>(bytes[i]) << 16 |
                               (i + 1 < length ? static_cast<uint32_t>(bytes[i + 1]) << 8 : 0) |
                               (i + 2 < length ? bytes[i + 2] : 0);
        out += ALPHABET[group >> 18 & 63];
        out += ALPHABET[group >> 12 & 63];
        out += i + 1 < length ? ALPHABET[group >> 6 & 63] : '=';
        out += i + 2 < length ? ALPHABET[group & 63] : '=';
    }
    return out;
}

std::string annotatedText(const std::vector<uint8_t>& imageBytes) {
    const DocumentImage image(imageBytes.data());
    std::string out;
    for (DocumentImage::Line line = 0; line <= image.lastLine(); ++line)
        appendAnnotatedLine(out, rawLine(image, line), shownLine(image, line));
    return out;
}

std::vector<LabelKey> labelKeys(const std::vector<uint8_t>& imageBytes) {
    const DocumentImage image(imageBytes.data());
    // The first line of each label's mark, in one walk over the document.
    constexpr unsigned ALL_LABELS = (1u << 10) - 1;
    DocumentImage::Line firstLine[10] = {};
    unsigned found = 0;
    for (DocumentImage::Line line = 0; line <= image.lastLine() && found != ALL_LABELS; ++line) {
        const unsigned marks = labelMarks(rawLine(image, line)) & ~found;
        for (unsigned label = 0; label < 10; ++label)
            if (marks & 1u << label) firstLine[label] = line;
        found |= marks;
    }
    std::vector<LabelKey> keys;
    for (int number = 1; number <= 10; ++number) {
        const unsigned label = static_cast<unsigned>(number % 10);
        if (!(found & 1u << label)) continue;
        const std::string key = "F" + std::to_string(number);
        keys.push_back({key, caption(shownLine(image, firstLine[label]), key)});
    }
    return keys;
}

WebPageResult writeWebPage(const std::vector<uint8_t>& image, const HeaderText& header) {
    WebPageResult result;
    const ImageCheck check = validateImage(image.data(), image.size());
    if (!check.ok()) {
        result.error = std::string("the document image is not sound: ") + check.problem;
        return result;
    }
    const std::vector<uint8_t> module = compressed(WEB_MODULE);
    if (module.empty()) {
        result.error = "cannot compress the web program";
        return result;
    }
    const std::vector<std::pair<std::string, std::string>> parts = {
        {"TITLE", escapeHtml(pageTitle(header))},
        {"LOADING", compact(assetText(WEB_LOADING), "//")},
        {"STYLE", compact(assetText(WEB_STYLE), "/*")},
        {"TEXT", annotatedText(image)},
        {"DATA", pageData(header, image, module)},
        {"SCRIPT", compact(assetText(WEB_SCRIPT), "//")},
    };
    if (!fillTemplate(assetText(WEB_PAGE), parts, result.page, result.error)) {
        result.page.clear();
        result.assetsDamaged = true;
    }
    return result;
}

}  // namespace selfdoc
