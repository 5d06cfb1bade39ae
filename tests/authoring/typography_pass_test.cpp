#include "authoring/typography_pass.h"

#include <gtest/gtest.h>

#include <string>

#include "authoring/image_writer.h"

namespace selfdoc {
namespace {

// A character of nothing (soft hyphen, zero-width space, a byte order mark
// inside the text) goes, but not where taking it out would join bytes that
// are not UTF-8 into a character: the conversion must still find them.
TEST(TypographyPass, RemovesCharactersOfNothingButNeverJoinsBrokenBytes) {
    const struct {
        const char* what;
        std::string text;
        std::string converted;  // the pass's text
        bool convertible;       // whether convertText then accepts it
    } cases[] = {
        {"soft hyphen", "soft\xC2\xADhyphen\n", "softhyphen\n", true},
        {"zero-width space between letters", "a\xE2\x80\x8B\xC3\xA9\n", "a\xC3\xA9\n", true},
        {"lead byte, soft hyphen, continuation", "\xC3\xC2\xAD\xA9\n", "\xC3\xC2\xAD\xA9\n", false},
        {"broken start, then a byte order mark", "\xEF\xBB\xEF\xBB\xBF\xBF\xEF\xBB\xBF",
         "\xEF\xBB\xEF\xBB\xBF\xBF\xEF\xBB\xBF", false},
        {"a letter between the broken byte and the soft hyphen",
         "\xC3"
         "a\xC2\xAD\xA9\n",
         "\xC3"
         "a\xA9\n",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TypographyPass pass = convertTypography(c.text);
        EXPECT_EQ(pass.text, c.converted);
        EXPECT_EQ(convertText(pass.text, Encoding::utf8).ok(), c.convertible);
    }
}

}  // namespace
}  // namespace selfdoc
