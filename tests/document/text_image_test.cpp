// The front program's image of a plain-text document against the one the
// authoring tool's `view` makes: wherever the front makes one it must be
// the tool's byte for byte, near forms in place, and it must leave to the
// tool every text the tool refuses.
#include "document/text_image.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tool/command_line.h"

namespace selfdoc {
namespace {

// What `selfdoc view` of a text document shows through the tool: the
// image its own view makes of the text; nothing when the tool refuses the
// text (whose errors it prints are kept from the test's output).
std::optional<std::vector<uint8_t>> toolImage(const std::string& text) {
    std::ostringstream errors;
    std::streambuf* const standardError = std::cerr.rdbuf(errors.rdbuf());
    std::optional<tool::LoadedDocument> loaded =
        tool::loadDocumentText("document.txt", text, tool::DocumentOptions{});
    std::cerr.rdbuf(standardError);
    if (!loaded) return std::nullopt;
    return std::move(loaded->image);
}

std::optional<std::vector<uint8_t>> frontImage(const std::string& text) {
    static auto storage = std::make_unique<TextImageStorage>();
    const size_t size = layoutTextImage(text.data(), text.size(), *storage);
    if (size == 0) return std::nullopt;
    return std::vector<uint8_t>(storage->image, storage->image + size);
}

void expectSameAsTool(const std::string& text, const std::string& what) {
    const auto tool = toolImage(text);
    const auto front = frontImage(text);
    // A CR that characters of nothing part from its LF ("\r", soft hyphen,
    // "\n") is a line end to the tool, which drops those characters
    // first; the front leaves every CR not right before an LF to the tool.
    if (!front && tool && text.find("\r") != std::string::npos) return;
    // A text whose image holds more than the front's room is the tool's to
    // lay out.
    if (!front && tool) {
        const DocumentImage image(tool->data());
        if (image.textLength() > TEXT_IMAGE_MAX_TEXT_LENGTH ||
            static_cast<uint32_t>(image.lineCount()) > TEXT_IMAGE_MAX_LINE_COUNT - 1)
            return;
    }
    EXPECT_EQ(front.has_value(), tool.has_value())
        << what
        << (tool ? ": the tool makes an image, the front not"
                 : ": the front makes an image the tool would not");
    if (front && tool) {
        EXPECT_EQ(*front, *tool) << what;
    }
}

// `text` with every byte outside printable ASCII as \xHH, for a failure's
// message.
std::string escaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F) {
            out += c;
        } else {
            char hex[8];
            snprintf(hex, sizeof hex, "\\x%02X", byte);
            out += hex;
        }
    }
    return out;
}

std::string repeated(const std::string& piece, size_t times) {
    std::string text;
    text.reserve(piece.size() * times);
    for (size_t i = 0; i < times; ++i) text += piece;
    return text;
}

TEST(TextImage, AgreesWithTheToolOnEachKindOfText) {
    const struct {
        const char* what;
        std::string text;
        bool front;  // whether the front shows it itself
    } cases[] = {
        {"empty", "", true},
        {"one line, no line end", "hello", true},
        {"LF lines", "a\nb\n", true},
        {"CR LF lines", "a\r\nb\r\n", true},
        {"mixed line ends and empty lines", "a\r\n\n\r\nb", true},
        {"byte order mark", "\xEF\xBB\xBFtext\n", true},
        {"byte order mark only", "\xEF\xBB\xBF", true},
        {"markup and control bytes", "~1Ecolour~07 ~#a label ~~\t\x01\x7F\n", true},
        {"box drawing and accents", "\xE2\x95\x94\xE2\x95\x90 caf\xC3\xA9 \xC3\x9C\n", true},
        {"glyphs of control bytes", "\xE2\x98\xBA \xE2\x8C\x82\n", true},
        {"lone CR", "a\rb\n", false},
        {"CR at the end", "a\r", false},
        {"CR CR LF", "a\r\r\n", false},
        {"near forms", "\xE2\x80\x9Cquoted\xE2\x80\x9D \xE2\x80\x94 \xE2\x80\xA6 \xE2\x82\xAC\n",
         true},
        {"near forms of nothing", "soft\xC2\xADhyphen\xE2\x80\x8B\n", true},
        {"near forms not ASCII", "\xE2\x8B\x85 \xE2\x9C\x93\n", true},
        {"byte order marks, twice", "\xEF\xBB\xBF\xEF\xBB\xBFtext\n", true},
        {"last line of nothing", "a\n\xC2\xAD\xE2\x80\x8B", true},
        {"only characters of nothing", "\xC2\xAD", true},
        {"empty line of nothing, then text", "\xC2\xAD\nb", true},
        // The hosted image keeps UTF-8: what code page 437 lacks or would
        // store as a line end byte is the front's to show.
        {"no code page 437 form", "\xE4\xB8\xAD\n", true},
        {"glyph stored as CR", "\xE2\x99\xAA\n", true},
        {"glyph stored as LF", "\xE2\x97\x99\n", true},
        {"stray continuation byte", "a\x80z\n", false},
        {"cut short at the end", "a\xC3", false},
        {"overlong form", "\xC0\xAF\n", false},
        {"surrogate", "\xED\xA0\x80\n", false},
        {"byte order mark inside", "a\xEF\xBB\xBF\n", true},
        {"code page 437 bytes", "\x82\x8A\n", false},
        // Empty lines that filled a segment image (CR LF and a 2-byte entry
        // each) are well within the front's room.
        {"most empty lines", repeated("\n", 16381), true},
        {"one empty line too many for a segment", repeated("\n", 16382), true},
        {"text too long", repeated(std::string(99, 'x') + "\n", 700), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(frontImage(c.text).has_value(), c.front);
        expectSameAsTool(c.text, c.what);
    }
}

// Around the segment's end: texts of every length near the largest image,
// in short and long lines, where either limit (the text's, the segment's)
// decides.
TEST(TextImage, AgreesWithTheToolAtTheSizeLimits) {
    for (const size_t lineLength : {size_t{0}, size_t{1}, size_t{40}, size_t{79}, size_t{4000}}) {
        const size_t perLine = lineLength + 2 + 2;  // CR LF and a line-table entry
        const size_t lines = (SEGMENT_SIZE - SEGMENT_IMAGE_HEADER_SIZE) / perLine;
        const std::string line = std::string(lineLength, 'y') + "\n";
        std::string text = repeated(line, lines > 3 ? lines - 3 : 0);
        for (int step = 0; step < 8 && text.size() < 300000; ++step) {
            for (const size_t extra : {size_t{0}, size_t{1}, size_t{2}, size_t{3}}) {
                SCOPED_TRACE("line length " + std::to_string(lineLength) + ", " +
                             std::to_string(text.size()) + " bytes and " + std::to_string(extra));
                expectSameAsTool(text + std::string(extra, 'z'), "near the limit");
            }
            text += line;
        }
    }
}

// Every fixture document, and each cut at an arbitrary byte (which may
// split a UTF-8 sequence or a CR LF).
TEST(TextImage, AgreesWithTheToolOnTheFixtures) {
    int shown = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(SELFDOC_FIXTURES)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".txt") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream contents;
        contents << in.rdbuf();
        const std::string text = contents.str();
        expectSameAsTool(text, entry.path().filename().string());
        if (frontImage(text)) ++shown;
        for (size_t cut = 1; cut < text.size(); cut += 1 + text.size() / 13)
            expectSameAsTool(text.substr(0, cut),
                             entry.path().filename().string() + " cut at " + std::to_string(cut));
    }
    // The fixtures hold documents of both kinds.
    EXPECT_GT(shown, 0);
}

// Texts of random bytes drawn from the pieces where the two could part:
// line ends, multi-byte characters with and without a code page 437 form,
// broken sequences.
TEST(TextImage, AgreesWithTheToolOnRandomTexts) {
    // The first SHOWABLE pieces make texts the front shows, but for the
    // lone CR (piece 5).
    const std::vector<std::string> pieces = {"a",
                                             "~",
                                             " ",
                                             "\n",
                                             "\r\n",
                                             "\r",
                                             "\t",
                                             "\xC3\xA9",
                                             "\xE2\x95\x90",
                                             "\xE2\x80\x9C",
                                             "\xC2\xAD",
                                             "\xEF\xBB\xBF",
                                             "\xE2\x8B\x85",
                                             "\xE4\xB8\xAD",
                                             "\xC3",
                                             "\x80",
                                             "\xE2\x99\xAA",
                                             "\xF0\x9F\x98\x80",
                                             "\xF4\x90\x80\x80",
                                             std::string(1, '\0')};
    constexpr size_t SHOWABLE = 13;
    std::mt19937 random(20261225);
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        const int count = static_cast<int>(random() % 24);
        // Half the texts stay showable, so that both answers are exercised.
        const bool plain = round % 2 == 0;
        for (int i = 0; i < count; ++i) {
            const size_t pick = random() % (plain ? SHOWABLE : pieces.size());
            text += pieces[pick == 5 && plain ? 0 : pick];
        }
        expectSameAsTool(text, "random text \"" + escaped(text) + "\"");
        if (HasFailure()) break;
    }
}

}  // namespace
}  // namespace selfdoc
