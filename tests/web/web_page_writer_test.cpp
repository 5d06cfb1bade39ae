/*
 * Builds images from short sources with writeImage and checks what the page writer makes of them.
 * For the text, readBack parses the markup as a browser would and splits it into the stored bytes
 * and the shown text; the first must equal the image's own text, the second what the document's
 * lines show. The page test cuts its pieces out of the finished page with between and undoes the
 * packing with fromBase64 and zlib, so the writer's encoders are never checked against themselves.
 * The tests share no mutable state, as each builds its own image through imageOf.
 */
#include "authoring/web_page_writer.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "authoring/image_writer.h"
#include "authoring/web_assets.h"
#include "document/document_image.h"
#include "document/plain_text_strings.h"
#include "text/cp437.h"

namespace selfdoc {
namespace {

// The check is an EXPECT because ASSERT needs a void function. A source that fails is recorded,
// and the caller goes on with whatever image the result holds.
std::vector<uint8_t> imageOf(std::string_view source, Encoding encoding = Encoding::utf8) {
    ImageResult result = writeImage(source, encoding);
    EXPECT_TRUE(result.ok()) << (result.error ? result.error->message : "");
    return result.image;
}

// Reads UTF-8 text into code points.
std::u32string codePoints(std::string_view text) {
    // The text must be whole, valid UTF-8, since the lead byte alone decides how many bytes are
    // read. For "é", C3 A9, the length is 2 and the mask 0x7F >> 2 = 0x1F, so C3 gives 3 and then
    // 3 << 6 | 0x29 = 0xE9.
    std::u32string out;
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        char32_t point = length == 1 ? c : c & (0x7Fu >> length);
        for (size_t k = 1; k < length; ++k)
            point = point << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3Fu);
        out += point;
        i += length;
    }
    return out;
}

// What a browser reads from the annotated text: the stored bytes (hidden
// elements included, "&#0;" as NUL, each LF as CR LF) and the text shown.
struct ReadBack {
    // Takes every character, hidden or not, with a marked control glyph turned back into its byte.
    std::string stored;
    // Takes only what stands outside hidden elements, and keeps a control byte as its glyph.
    std::string shown;
};

// Walks the markup once with two flags, hidden for <i> and control for <b>. The four tags are
// tried first, so a "<" that gets as far as the glyph step is markup the page should not hold; a
// "<" of the document has to arrive as "&lt;".
ReadBack readBack(const std::string& annotated) {
    ReadBack back;
    bool hidden = false;
    bool control = false;
    for (size_t i = 0; i < annotated.size();) {
        if (annotated.compare(i, 3, "<i>") == 0) {
            EXPECT_FALSE(hidden) << "nested hidden element at " << i;
            hidden = true;
            i += 3;
            continue;
        }
        if (annotated.compare(i, 4, "</i>") == 0) {
            hidden = false;
            i += 4;
            continue;
        }
        // A control byte's glyph, marked so that it reads back as the byte.
        if (annotated.compare(i, 3, "<b>") == 0) {
            control = true;
            i += 3;
            continue;
        }
        if (annotated.compare(i, 4, "</b>") == 0) {
            control = false;
            i += 4;
            continue;
        }
        std::string glyph;
        if (annotated[i] == '&') {
            const size_t end = annotated.find(';', i);
            const std::string entity = annotated.substr(i, end + 1 - i);
            i = end + 1;
            // A NUL adds to the stored bytes alone and skips the glyph steps below, so it leaves
            // no trace in the shown text. The expected text in the test leaves NULs out to match.
            if (entity == "&#0;") {
                EXPECT_TRUE(hidden) << "a NUL outside a hidden element";
                back.stored += '\0';
                continue;
            }
            glyph = entity == "&amp;" ? "&" : entity == "&lt;" ? "<" : entity == "&gt;" ? ">" : "?";
            EXPECT_NE(glyph, "?") << "unknown entity " << entity;
        } else {
            EXPECT_NE(annotated[i], '<') << "markup other than hidden elements at " << i;
            size_t length = 1;
            // Bytes of the form 10xxxxxx continue a character, so a whole UTF-8 character is
            // handled as one glyph.
            while (i + length < annotated.size() &&
                   (static_cast<unsigned char>(annotated[i + length]) & 0xC0) == 0x80)
                ++length;
            glyph = annotated.substr(i, length);
            i += length;
        }
        // This comes before the control byte checks, since a bare LF is the one byte below 0x20
        // allowed without a mark.
        if (glyph == "\n") {
            EXPECT_FALSE(hidden) << "a line end inside a hidden element";
            back.stored += "\r\n";
            back.shown += '\n';
            continue;
        }
        if (control) {
            // The hosted image keeps UTF-8; only a control byte is a glyph
            // of code page 437 standing for a byte.
            const std::u32string points = codePoints(glyph);
            // A marked "☺" (U+263A), for example, must map back to byte 0x01. A glyph that maps to
            // a printable byte fails, as it needed no mark.
            const std::optional<uint8_t> byte = unicodeToCp437(points[0]);
            EXPECT_TRUE(byte && (*byte < 0x20 || *byte == 0x7F))
                << "a control mark around " << glyph;
            // The "?" only lets the walk go on after the failed check above.
            back.stored += static_cast<char>(byte.value_or('?'));
        } else {
            EXPECT_TRUE(glyph.size() > 1 || static_cast<uint8_t>(glyph[0]) >= 0x20)
                << "an unmarked control byte";
            back.stored += glyph;
        }
        if (!hidden) back.shown += glyph;
    }
    EXPECT_FALSE(hidden) << "an unclosed hidden element";
    return back;
}

// The bytes of a literal, NULs included.
template <size_t N>
std::string bytes(const char (&literal)[N]) {
    // N counts the NUL that ends the literal, so N - 1 drops that one and keeps those inside.
    // Without a length the string would stop at the first NUL.
    return std::string(literal, N - 1);
}

// Holds the 254 byte values other than CR and LF, which would form line ends, and then a line that
// starts with two NULs. Most of these bytes are not valid UTF-8 in this order, so the source has
// to be read as code page 437.
std::string allBytes() {
    std::string text;
    for (int b = 0; b < 256; ++b)
        if (b != CR && b != LF) text += static_cast<char>(b);
    return text + bytes("\n\0\0 two NULs\n");
}

// The name becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores. The source is a std::string so that NULs in it survive.
struct TextCase {
    const char* name;
    std::string source;
    Encoding encoding;
};

class AnnotatedTextTest : public testing::TestWithParam<TextCase> {};

// The page's text gives back every stored byte of the image, and shows
// what `selfdoc view` prints to a pipe (a NUL's blank aside).
TEST_P(AnnotatedTextTest, GivesBackTheImageAndShowsThePlainText) {
    const std::vector<uint8_t> image = imageOf(GetParam().source, GetParam().encoding);
    const DocumentImage view(image.data());
    const ReadBack back = readBack(annotatedText(image));
    const std::string text(view.text(), view.text() + view.textLength());
    // The image's text ends with "END", which the page leaves out, so it is added back for the
    // comparison.
    EXPECT_EQ(back.stored + "END", text);
    const std::string plain = plainText(view);
    std::string expected;
    // The expected text is built from the image line by line, lastLine() included, without the
    // page writer. Bytes from 0x80 up are copied as they are, and lower ones become their code
    // page 437 glyphs, as readBack keeps them in the shown text.
    for (int16_t line = 0; line <= view.lastLine(); ++line) {
        for (const char c : shownLine(view, line))
            if (static_cast<uint8_t>(c) >= 0x80)
                expected += c;  // part of a character in UTF-8
            else if (c != 0)
                expected += cp437GlyphUtf8(static_cast<uint8_t>(c));
        expected += '\n';
    }
    EXPECT_EQ(back.shown, expected);
    // plainText prints a blank for a NUL where the page shows nothing, so the two can be equal
    // only when the source has none.
    if (GetParam().source.find('\0') == std::string::npos) {
        EXPECT_EQ(back.shown, plain);
    }
}

// The last two cases pass through cp437 and bytes() because they hold raw bytes and NULs. The
// html_specials case holds "</pre>" and "&amp;" as document text, which must come back as typed
// and not act as markup.
INSTANTIATE_TEST_SUITE_P(
    Documents, AnnotatedTextTest,
    testing::Values(
        TextCase{"plain", "one line\nand another\n", Encoding::utf8},
        TextCase{"empty", "", Encoding::utf8},
        TextCase{"leading_blank_lines", "\n\nthird\n", Encoding::utf8},
        TextCase{"colour_codes", "~1FWhite on blue ~4Ered~1F and ~8Fblinking~07\n", Encoding::utf8},
        TextCase{"codes_like_text", "~1F1 ~41A ~414 a~61b ~AB\n", Encoding::utf8},
        TextCase{"tildes", "a ~~ tilde, ~~~~ two, a lone ~ and ~ZZ and at the end ~\n~1\n~\n",
                 Encoding::utf8},
        TextCase{"label_marks", "~#1start\nmid ~#2line ~~#3 no mark ~#\n~#0~1Fcoloured\n",
                 Encoding::utf8},
        TextCase{"html_specials", "<pre> & </pre> &amp; <!-- x --> </script> \"'\n",
                 Encoding::utf8},
        TextCase{"box_drawing", "╔═╗ ░▒▓ █ ☺ ♥ ⌂ é ß π ñ\n", Encoding::utf8},
        TextCase{"trailing_spaces", "spaces   \n \n", Encoding::utf8},
        TextCase{"every_byte", allBytes(), Encoding::cp437},
        TextCase{"nul_in_markup", bytes("~\0 ~#\0 x\0~1F\0\n"), Encoding::cp437}),
    [](const testing::TestParamInfo<TextCase>& param) { return std::string(param.param.name); });

// The pairs are key name and caption, in the order labelKeys must return them.
struct LabelCase {
    const char* name;
    const char* source;
    std::vector<std::pair<std::string, std::string>> keys;
};

class LabelKeysTest : public testing::TestWithParam<LabelCase> {};

// The results are copied into pairs so that they compare with the expected list in one step, order
// included.
TEST_P(LabelKeysTest, NamesTheKeysOfTheDocumentsMarks) {
    std::vector<std::pair<std::string, std::string>> keys;
    for (const LabelKey& key : labelKeys(imageOf(GetParam().source)))
        keys.emplace_back(key.key, key.caption);
    EXPECT_EQ(keys, GetParam().keys);
}

// A caption is the shown text of the mark's line, without box drawing or the key's own name: " F1
// ═╡ Getting started ╞═════" gives "Getting started". Keys come in key order, so F1 precedes F3
// though its mark is later, and digit 0 means F10. Of two marks with one digit the first counts. A
// long caption is cut to 24 characters and an ellipsis, and an empty one still gets its key.
INSTANTIATE_TEST_SUITE_P(
    Documents, LabelKeysTest,
    testing::Values(
        LabelCase{"none", "no marks ~~#1 here\n", {}},
        LabelCase{"heading_in_a_box",
                  "~#1~30 F1 ~1E═╡ ~1FGetting started ~1E╞═════~17\n",
                  {{"F1", "Getting started"}}},
        LabelCase{"label_zero_is_f10", "~#0~30 F10~1E═╡ ~1FAbout ~1E╞═══\n", {{"F10", "About"}}},
        LabelCase{"mid_line_and_order",
                  "intro\nsee ~#3three here\n~#1one\n",
                  {{"F1", "one"}, {"F3", "see three here"}}},
        LabelCase{"first_mark_names_the_key", "~#2first\n~#2second\n", {{"F2", "first"}}},
        LabelCase{"mark_after_a_mark", "~#~#4four\n", {{"F4", "#4four"}}},
        LabelCase{"long_caption",
                  "~#5A caption much longer than any key can hold\n",
                  {{"F5", "A caption much longer th\u2026"}}},
        LabelCase{"empty_caption", "~#6\n", {{"F6", ""}}}),
    [](const testing::TestParamInfo<LabelCase>& param) { return std::string(param.param.name); });

// The lengths from 0 to 6 cover no padding, one "=" and two. The last pair checks bytes above 0x7F
// and the digit "/": FF FE splits into 63, 63 and 56, which is "//4=".
TEST(Base64Test, EncodesTheStandardVectors) {
    const std::vector<std::pair<std::string, std::string>> vectors = {{"", ""},
                                                                      {"f", "Zg=="},
                                                                      {"fo", "Zm8="},
                                                                      {"foo", "Zm9v"},
                                                                      {"foob", "Zm9vYg=="},
                                                                      {"fooba", "Zm9vYmE="},
                                                                      {"foobar", "Zm9vYmFy"},
                                                                      {"\xFF\xFE", "//4="}};
    for (const auto& [plain, encoded] : vectors)
        EXPECT_EQ(base64(reinterpret_cast<const uint8_t*>(plain.data()), plain.size()), encoded);
}

// Returns what lies between the first start and the next end after it, so an earlier copy of end
// does not matter.
std::string between(const std::string& page, const std::string& start, const std::string& end) {
    const size_t from = page.find(start);
    EXPECT_NE(from, std::string::npos) << start;
    const size_t to = page.find(end, from + start.size());
    EXPECT_NE(to, std::string::npos) << end;
    return page.substr(from + start.size(), to - from - start.size());
}

// Gathers 6 bits a character and emits a byte once 8 are waiting. For "Zm8=", 25 and 38 make 12
// bits, which give "f" and leave 4; 60 makes them 10, which give "o", and the last 2 are dropped.
// Old bits shifted out of the top of the word have been emitted already.
std::vector<uint8_t> fromBase64(const std::string& text) {
    static const std::string ALPHABET =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::vector<uint8_t> out;
    uint32_t bits = 0;
    int count = 0;
    for (const char c : text) {
        if (c == '=') break;
        bits = bits << 6 | static_cast<uint32_t>(ALPHABET.find(c));
        count += 6;
        if (count >= 8) {
            count -= 8;
            out.push_back(static_cast<uint8_t>(bits >> count & 0xFF));
        }
    }
    return out;
}

// The banner and the document both hold markup characters, so a piece written without escaping
// would end its element early and fail a comparison below.
TEST(WebPageTest, HoldsTheTitleTextAndModule) {
    const std::string banner = "<b>Tom & \"Jerry\"</b>";
    const HeaderText header = makeHeaderText(reinterpret_cast<const uint8_t*>(banner.data()),
                                             static_cast<uint16_t>(banner.size()));
    const std::vector<uint8_t> image = imageOf("~1FA </pre></script> document\n~#1One\n");
    const WebPageResult result = writeWebPage(image, header);
    ASSERT_TRUE(result.ok()) << result.error;
    const std::string& page = result.page;
    EXPECT_EQ(page.find("<!--selfdoc:"), std::string::npos) << "a marker left unfilled";
    EXPECT_EQ(between(page, "<title>", "</title>"),
              "&lt;b&gt;Tom &amp; &quot;Jerry&quot;&lt;/b&gt;");
    EXPECT_EQ(between(page, "<pre id=\"text\">\n", "</pre>"), annotatedText(image));

    const std::string data =
        between(page, "<script type=\"application/json\" id=\"data\">", "</script>");
    EXPECT_EQ(data.find('<'), std::string::npos) << "the data could end its script element";
    EXPECT_NE(data.find("\"labels\":[[\"F1\",\"One\"]]"), std::string::npos) << data.substr(0, 200);
    // The module inflates to the one selfdoc carries.
    const std::vector<uint8_t> compressed = fromBase64(between(data, "\"module\":\"", "\""));
    // The spare byte lets a module that is one byte too long inflate and then fail the comparison,
    // rather than only run out of room. length goes in as the room and comes out as the size
    // inflated, hence the resize.
    std::vector<uint8_t> module(WEB_MODULE.size + 1);
    uLongf length = module.size();
    ASSERT_EQ(uncompress(module.data(), &length, compressed.data(), compressed.size()), Z_OK);
    module.resize(length);
    EXPECT_EQ(module, std::vector<uint8_t>(WEB_MODULE.bytes, WEB_MODULE.bytes + WEB_MODULE.size));
    // The header line: 80 bytes in hex, the banner centred in it.
    const std::string hex = between(data, "\"header\":\"", "\"");
    // This has to be an ASSERT, because std::stoi throws on the empty string that a short header
    // would give.
    ASSERT_EQ(hex.size(), 160u);
    for (size_t i = 0; i < SCREEN_COLUMNS; ++i)
        EXPECT_EQ(std::stoi(hex.substr(2 * i, 2), nullptr, 16), header.bytes[i]) << "byte " << i;
}

// Dropping the last byte is enough to make the image unsound. The refusal must be told apart from
// damaged assets, and must leave no partial page behind.
TEST(WebPageTest, RefusesAnImageThatIsNotSound) {
    std::vector<uint8_t> image = imageOf("text\n");
    image.pop_back();
    const HeaderText header = makeHeaderText(nullptr, 0);
    const WebPageResult result = writeWebPage(image, header);
    EXPECT_FALSE(result.ok());
    EXPECT_FALSE(result.assetsDamaged);
    EXPECT_TRUE(result.page.empty());
}

}  // namespace
}  // namespace selfdoc
