// The front program's image of a plain-text document against the authoring
// tool's: wherever the front makes one it must be the tool's byte for byte,
// and it must leave to the tool every text the tool would change, warn of
// or refuse.
#include "document/text_image.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "authoring/image_writer.h"
#include "authoring/typography_pass.h"

namespace selfdoc {
namespace {

// What `selfdoc view` of a text document shows through the tool: the
// image of the text with its near forms in place; nothing when the tool
// replaces a character (the front must not show the text unchanged) or
// refuses the text.
std::optional<std::vector<uint8_t>> toolImage(const std::string& text) {
    const TypographyPass pass = convertTypography(text);
    if (!pass.replacements.empty()) return std::nullopt;
    ImageResult result = writeImage(pass.text);
    if (!result.ok()) return std::nullopt;
    return std::move(result.image);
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
    EXPECT_EQ(front.has_value(), tool.has_value())
        << what << (tool ? ": the tool makes an image, the front not"
                         : ": the front makes an image the tool would not");
    if (front && tool) {
        EXPECT_EQ(*front, *tool) << what;
    }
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
        {"near form (curly quote)", "\xE2\x80\x9Cquoted\xE2\x80\x9D\n", false},
        {"no code page 437 form", "\xE4\xB8\xAD\n", false},
        {"glyph stored as CR", "\xE2\x99\xAA\n", false},
        {"glyph stored as LF", "\xE2\x97\x99\n", false},
        {"stray continuation byte", "a\x80z\n", false},
        {"cut short at the end", "a\xC3", false},
        {"overlong form", "\xC0\xAF\n", false},
        {"surrogate", "\xED\xA0\x80\n", false},
        {"byte order mark inside", "a\xEF\xBB\xBF\n", false},
        {"code page 437 bytes", "\x82\x8A\n", false},
        // An empty line takes its CR LF and its table entry: 4 bytes of the
        // segment, beside the header, the end line and its entry.
        {"most empty lines", repeated("\n", 16381), true},
        {"one empty line too many", repeated("\n", 16382), false},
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
    for (const size_t lineLength : {0, 1, 40, 79, 4000}) {
        const size_t perLine = lineLength + 2 + 2;  // CR LF and a line-table entry
        const size_t lines = (SEGMENT_SIZE - IMAGE_HEADER_SIZE) / perLine;
        const std::string line = std::string(lineLength, 'y') + "\n";
        std::string text = repeated(line, lines > 3 ? lines - 3 : 0);
        for (int step = 0; step < 8 && text.size() < 300000; ++step) {
            for (const size_t extra : {0, 1, 2, 3}) {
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
            expectSameAsTool(text.substr(0, cut), entry.path().filename().string() + " cut at " +
                                                      std::to_string(cut));
    }
    // The fixtures hold documents of both kinds.
    EXPECT_GT(shown, 0);
}

// Texts of random bytes drawn from the pieces where the two could part:
// line ends, multi-byte characters with and without a code page 437 form,
// broken sequences.
TEST(TextImage, AgreesWithTheToolOnRandomTexts) {
    const std::vector<std::string> pieces = {
        "a",          "~",           " ",        "\n",       "\r\n",     "\r",
        "\t",         "\xC3\xA9",    "\xE2\x95\x90", "\xE2\x80\x9C", "\xE4\xB8\xAD", "\xC3",
        "\x80",       "\xEF\xBB\xBF", "\xE2\x99\xAA", "\xF0\x9F\x98\x80", "\xF4\x90\x80\x80", std::string(1, '\0')};
    std::mt19937 random(20261225);
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        const int count = static_cast<int>(random() % 24);
        // Most texts stay showable, so that both answers are exercised.
        const bool plain = round % 2 == 0;
        for (int i = 0; i < count; ++i) {
            const size_t pick = random() % (plain ? 9 : pieces.size());
            text += pieces[pick == 5 && plain ? 0 : pick];
        }
        expectSameAsTool(text, "random text " + std::to_string(round));
        if (HasFailure()) break;
    }
}

}  // namespace
}  // namespace selfdoc
