// The terminal's code set from the locale's name, for systems without
// locale data.
#include "terminal/locale_codeset.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

namespace selfdoc {
namespace {

// Checks three answers to whether a terminal takes UTF-8: from the code set in a locale's name,
// from the locale variables in the environment, and from a name as musl judges it. The first and
// last are tables of plain calls. The middle one depends on process-wide state, so each of its
// cases builds a guard that saves the variables, sets them, and puts them back when the loop body
// ends.
TEST(LocaleCodeset, ReadsTheCodeSetOfALocaleName) {
    const struct {
        const char* name;
        // The value none covers both a name without a dot and one with nothing after it, as
        // "en_US."; other means a code set is named but is not UTF-8. An "@" modifier is no part
        // of it: "sr_RS.UTF_8@latin" counts as "UTF_8".
        NamedCodeset codeset;
    } cases[] = {
        {"C.UTF-8", NamedCodeset::utf8},
        {"en_US.UTF-8", NamedCodeset::utf8},
        {"de_DE.utf8", NamedCodeset::utf8},
        {"fr_FR.Utf-8@euro", NamedCodeset::utf8},
        {"sr_RS.UTF_8@latin", NamedCodeset::utf8},
        {"en_US.ISO-8859-1", NamedCodeset::other},
        {"de_DE.ISO-8859-15@euro", NamedCodeset::other},
        {"ja_JP.eucJP", NamedCodeset::other},
        {"en_US.UTF-16", NamedCodeset::other},
        {"xx.UTF-88", NamedCodeset::other},
        {"C", NamedCodeset::none},
        {"POSIX", NamedCodeset::none},
        {"en_US", NamedCodeset::none},
        {"de_DE@euro", NamedCodeset::none},
        {"en_US.", NamedCodeset::none},
        {"", NamedCodeset::none},
    };
    for (const auto& c : cases) EXPECT_EQ(codesetOfLocaleName(c.name), c.codeset) << c.name;
    EXPECT_TRUE(isUtf8CodesetName("UTF-8"));
    EXPECT_TRUE(isUtf8CodesetName("utf8"));
    // The name glibc's nl_langinfo gives for the C locale's code set.
    EXPECT_FALSE(isUtf8CodesetName("ANSI_X3.4-1968"));
    EXPECT_FALSE(isUtf8CodesetName(""));
}

// Sets the three variables for the scope of a case and puts them back.
class LocaleEnvironment {
public:
    LocaleEnvironment(const char* all, const char* ctype, const char* lang) {
        for (int i = 0; i < 3; ++i) {
            const char* value = getenv(NAMES[i]);
            // Copied, since the setenv calls below may invalidate the pointer getenv returned.
            if (value) saved_[i] = value;
        }
        set("LC_ALL", all);
        set("LC_CTYPE", ctype);
        set("LANG", lang);
    }
    ~LocaleEnvironment() {
        // A variable that was unset comes back as nullptr and is unset again, not left as an empty
        // string.
        for (int i = 0; i < 3; ++i) set(NAMES[i], saved_[i] ? saved_[i]->c_str() : nullptr);
    }

private:
    static void set(const char* name, const char* value) {
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    static constexpr const char* NAMES[3] = {"LC_ALL", "LC_CTYPE", "LANG"};
    std::optional<std::string> saved_[3];
};

TEST(LocaleCodeset, TakesTheLocaleInForceAndItsCodeSetsName) {
    // Names of locales no machine has installed: the name alone decides.
    const struct {
        const char* all;
        const char* ctype;
        const char* lang;
        // The first non-empty variable decides, in the order LC_ALL, LC_CTYPE, LANG. In the third
        // row LC_ALL names ISO-8859-1, so the two UTF-8 names after it change nothing.
        bool utf8;
    } cases[] = {
        {nullptr, nullptr, "zz_ZZ.UTF-8", true},
        {nullptr, "zz_ZZ.UTF-8", "zz_ZZ.ISO-8859-1", true},
        {"zz_ZZ.ISO-8859-1", "zz_ZZ.UTF-8", "zz_ZZ.UTF-8", false},
        {"", "", "zz_ZZ.utf8", true},  // empty variables count as unset
        {"zz_ZZ.UTF-8", "C", "C", true},
        {nullptr, nullptr, "C", false},
        {nullptr, nullptr, "POSIX", false},
        {nullptr, nullptr, nullptr, false},
        {"C", nullptr, "zz_ZZ.UTF-8", false},
    };
    for (const auto& c : cases) {
        // Must outlive the call below, which reads the environment.
        LocaleEnvironment environment(c.all, c.ctype, c.lang);
        EXPECT_EQ(terminalTakesUtf8(), c.utf8)
            << (c.all ? c.all : "-") << " " << (c.ctype ? c.ctype : "-") << " "
            << (c.lang ? c.lang : "-");
    }
}

// The static viewer's answer for a name without a code set, as musl's
// setlocale and nl_langinfo give it.
TEST(LocaleCodesetTest, MuslTakesEveryNamedLocaleButCAsUtf8) {
    const struct {
        const char* name;
        bool utf8;
    } cases[] = {
        {"", false},
        {"C", false},
        {"POSIX", false},
        {"en_US", true},
        {"de_DE", true},
        {"Cx", true},
        {"a/b", false},
        {"a_name_longer_than_23ch", true},  // 23 bytes: still taken
        {"a_name_longer_than_23chr", false},
    };
    for (const auto& c : cases) EXPECT_EQ(muslLocaleTakesUtf8(c.name), c.utf8) << c.name;
}

}  // namespace
}  // namespace selfdoc
