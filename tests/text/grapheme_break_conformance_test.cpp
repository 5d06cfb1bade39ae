// Unicode's own test of the cluster boundary rules, GraphemeBreakTest.txt,
// every line of it: run through the breaker a code point at a time and
// through firstGraphemeCluster over its UTF-8 form.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "text/grapheme_clusters.h"
#include "text/unicode_data_files.h"

namespace selfdoc {
namespace {

// One line of the test file: its code points, and whether a boundary lies
// before each of them (the first is always one) and at the end.
struct BreakCase {
    int line = 0;
    std::string text;
    std::vector<char32_t> cps;
    std::vector<bool> breakBefore;
};

std::vector<BreakCase> readBreakTest() {
    const std::string path = testing::unicodeDataPath("auxiliary/GraphemeBreakTest.txt");
    std::ifstream in(path);
    EXPECT_TRUE(in) << "cannot read " << path;
    std::vector<BreakCase> cases;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        const std::string data = line.substr(0, line.find('#'));
        if (data.find_first_not_of(" \t") == std::string::npos) continue;
        BreakCase test{number, line, {}, {}};
        std::istringstream fields(data);
        std::string field;
        bool pending = false;
        while (fields >> field) {
            if (field == "÷" || field == "×") {
                pending = field == "÷";
            } else {
                test.breakBefore.push_back(pending);
                test.cps.push_back(static_cast<char32_t>(std::stoul(field, nullptr, 16)));
            }
        }
        test.breakBefore.push_back(pending);
        cases.push_back(test);
    }
    return cases;
}

std::string describe(const BreakCase& test) {
    return "GraphemeBreakTest.txt:" + std::to_string(test.line) + ": " + test.text;
}

TEST(GraphemeBreakConformance, EveryLineBreaksWhereUnicodeSays) {
    const std::vector<BreakCase> cases = readBreakTest();
    ASSERT_GT(cases.size(), 600u) << "the test file seems cut short";
    for (const BreakCase& test : cases) {
        ASSERT_TRUE(test.breakBefore.front() && test.breakBefore.back()) << describe(test);
        GraphemeBreaker breaker;
        std::vector<bool> found;
        for (const char32_t cp : test.cps) found.push_back(breaker.breaksBefore(cp));
        found.push_back(true);
        EXPECT_EQ(found, test.breakBefore) << describe(test);
    }
}

// The same boundaries as byte offsets, found by walking the UTF-8 text a
// cluster at a time.
TEST(GraphemeBreakConformance, WalkingUtf8FindsTheSameClusters) {
    for (const BreakCase& test : readBreakTest()) {
        std::vector<size_t> expected;
        size_t offset = 0;
        for (size_t i = 0; i < test.cps.size(); ++i) {
            if (test.breakBefore[i]) expected.push_back(offset);
            offset += testing::utf8({test.cps[i]}).size();
        }
        const std::string text = testing::utf8(test.cps);
        std::vector<size_t> found;
        for (size_t at = 0; at < text.size();) {
            found.push_back(at);
            const GraphemeCluster cluster =
                firstGraphemeCluster(text.data() + at, text.size() - at);
            ASSERT_GT(cluster.length, 0u) << describe(test);
            at += cluster.length;
        }
        EXPECT_EQ(found, expected) << describe(test);
    }
}

}  // namespace
}  // namespace selfdoc
