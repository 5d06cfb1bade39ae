// The CommonMark examples (npm package commonmark-spec,
// pinned in tests/markdown/package-lock.json): every example converts, and
// its converted document passes check with no error but "too large" and the
// characters of the example that code page 437 lacks; every word of the
// example's expected output text appears in the converted document.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <sstream>

#include "authoring/document_check.h"
#include "authoring/typography_pass.h"
#include "markdown/html_entities.h"
#include "markdown/markdown_converter.h"
#include "support/file_contents.h"

namespace selfdoc {
namespace {

const std::string EXAMPLES_FILE = SELFDOC_COMMONMARK_EXAMPLES;

struct Example {
    int number = 0;
    int line = 0;  // of the examples file
    std::string markdown;
    std::string html;
};

// The examples as the examples file writes them: a fence of 32 backticks and
// "example", the Markdown, a line ".", the HTML, the closing fence; "→"
// stands for a TAB.
std::vector<Example> readExamples(const std::string& text) {
    const std::string open = std::string(32, '`') + " example";
    const std::string close = std::string(32, '`');
    std::vector<Example> examples;
    std::istringstream lines(text);
    std::string line;
    int lineNumber = 0;
    Example* current = nullptr;
    bool inHtml = false;
    while (std::getline(lines, line)) {
        ++lineNumber;
        if (line == "<!-- END TESTS -->") break;
        if (!current) {
            if (line == open) {
                examples.push_back(
                    Example{static_cast<int>(examples.size()) + 1, lineNumber, "", ""});
                current = &examples.back();
                inHtml = false;
            }
            continue;
        }
        if (line == close) {
            current = nullptr;
            continue;
        }
        if (line == "." && !inHtml) {
            inHtml = true;
            continue;
        }
        for (size_t at; (at = line.find("→")) != std::string::npos;) line.replace(at, 3, "\t");
        (inHtml ? current->html : current->markdown) += line + "\n";
    }
    return examples;
}

// The text of HTML: its tags left out, its character references decoded.
std::string htmlText(const std::string& html) {
    std::string text;
    for (size_t i = 0; i < html.size(); ++i) {
        if (html[i] == '<') {
            const size_t end = html.find('>', i);
            if (end == std::string::npos) break;
            text += ' ';
            i = end;
        } else if (html[i] == '&') {
            const size_t end = html.find(';', i);
            const std::optional<std::string> decoded =
                end == std::string::npos ? std::nullopt
                                         : markdown::decodeEntity(html.substr(i, end - i + 1));
            if (decoded) {
                text += *decoded;
                i = end;
            } else {
                text += '&';
            }
        } else {
            text += html[i];
        }
    }
    return text;
}

// The characters the reader sees in converted markup: colour codes and
// label marks left out, "~~" as one tilde.
std::string shownText(const std::string& markup) {
    std::string text;
    for (size_t i = 0; i < markup.size(); ++i) {
        if (markup[i] == '~' && i + 1 < markup.size()) {
            if (markup[i + 1] == '~') {
                text += '~';
                ++i;
                continue;
            }
            if (markup[i + 1] == '#' && i + 2 < markup.size()) {
                i += 2;
                continue;
            }
            if (i + 2 < markup.size() && std::isxdigit(static_cast<unsigned char>(markup[i + 1])) &&
                std::isxdigit(static_cast<unsigned char>(markup[i + 2]))) {
                i += 2;
                continue;
            }
        }
        text += markup[i];
    }
    return text;
}

// Text without white space and quote margins: a word wrapped or broken over
// lines is whole in it.
std::string squeezed(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (std::isspace(static_cast<unsigned char>(text[i]))) continue;
        if (text.compare(i, 3, "│") == 0) {
            i += 2;
            continue;
        }
        out += text[i];
    }
    return out;
}

std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> found;
    std::istringstream in(text);
    for (std::string word; in >> word;) found.push_back(word);
    return found;
}

// Examples where Debian's md4c (0.4.8, which follows CommonMark 0.30)
// parses otherwise than 0.31.2 says: it takes Unicode symbols such as "£"
// for no punctuation, so that "*£*" is emphasis there.
constexpr int PARSED_AS_IN_0_30[] = {354};

bool parsedAsIn030(int number) {
    return std::find(std::begin(PARSED_AS_IN_0_30), std::end(PARSED_AS_IN_0_30), number) !=
           std::end(PARSED_AS_IN_0_30);
}

class CommonMarkTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { examples_ = readExamples(testing::readAll(EXAMPLES_FILE)); }
    static std::vector<Example> examples_;
};

std::vector<Example> CommonMarkTest::examples_;

TEST_F(CommonMarkTest, TheSpecificationHoldsItsExamples) {
    // The pinned version's examples; fewer means spec.txt was misread.
    EXPECT_GE(examples_.size(), 600u)
        << EXAMPLES_FILE << ": missing or misread; scripts/install-deps installs it (npm ci in "
        << "tests/markdown)";
}

TEST_F(CommonMarkTest, EveryExampleConvertsAndChecksWithoutErrors) {
    for (const Example& example : examples_) {
        const markdown::Conversion conversion = markdown::convertMarkdown(example.markdown);
        const CheckReport report = checkDocument(conversion.markup, Encoding::utf8);
        for (const Finding& finding : report.findings) {
            if (finding.severity != Severity::error) continue;
            const bool allowed =
                report.tooLarge ||
                finding.message.find("has no code page 437 form") != std::string::npos;
            EXPECT_TRUE(allowed) << "example " << example.number << " (spec.txt line "
                                 << example.line << "): " << finding.message << "\n"
                                 << conversion.markup;
        }
    }
}

TEST_F(CommonMarkTest, EveryWordOfTheExpectedTextIsShown) {
    for (const Example& example : examples_) {
        const markdown::Conversion conversion = markdown::convertMarkdown(example.markdown);
        // HTML is left out, and says so: its text is not expected.
        bool htmlLeftOut = false;
        for (const markdown::ConversionWarning& warning : conversion.warnings)
            htmlLeftOut = htmlLeftOut || warning.message.find("HTML") != std::string::npos;
        if (htmlLeftOut || parsedAsIn030(example.number)) continue;
        const std::string shown = squeezed(shownText(conversion.markup));
        for (const std::string& word : words(htmlText(example.html))) {
            // The word as typography converts it, as the document shows it.
            const std::string expected = squeezed(convertTypography(word).text);
            EXPECT_NE(shown.find(expected), std::string::npos)
                << "example " << example.number << " (spec.txt line " << example.line << "): \""
                << expected << "\" is not shown\n"
                << example.markdown << "---\n"
                << conversion.markup;
        }
    }
}

}  // namespace
}  // namespace selfdoc
