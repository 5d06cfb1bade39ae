#include "authoring/typography_pass.h"

namespace selfdoc {

PassedCharacter passCharacter(std::string_view bytes, bool afterInvalid) {
    PassedCharacter passed;
    passed.decoded = decodeCharacter(bytes);
    passed.length = passed.decoded.length == 0 ? 1 : passed.decoded.length;
    if (passed.decoded.length == 0) return passed;
    passed.form = nearForm(passed.decoded.cp);
    if (passed.form && passed.form->empty() && afterInvalid) passed.form.reset();
    return passed;
}

TypographyPass convertTypography(std::string_view document) {
    TypographyPass pass;
    ReplacementTally tally;
    int line = 1;
    int column = 1;     // of the source
    int outColumn = 1;  // of the converted line
    bool inStep = true;
    bool afterInvalid = false;  // the last bytes copied are not UTF-8
    pass.text.reserve(document.size());
    pass.map.startLine();
    pass.map.mark(1, {1, 1});
    for (size_t i = 0; i < document.size();) {
        if (document[i] == '\n') {
            pass.text += '\n';
            ++i, ++line, column = outColumn = 1;
            pass.map.startLine();
            pass.map.mark(1, {line, 1});
            inStep = true;
            afterInvalid = false;
            continue;
        }
        // ASCII, most of any document, has its own form: a run of it is
        // copied as it is.
        if (static_cast<uint8_t>(document[i]) < 0x80) {
            size_t end = i + 1;
            while (end < document.size() && static_cast<uint8_t>(document[end]) < 0x80 &&
                   document[end] != '\n')
                ++end;
            if (!inStep) pass.map.mark(outColumn, {line, column});
            inStep = true;
            pass.text.append(document.substr(i, end - i));
            const int run = static_cast<int>(end - i);
            column += run, outColumn += run;
            i = end;
            afterInvalid = false;
            continue;
        }
        // Bytes that are not UTF-8 stay for the conversion to report.
        const PassedCharacter passed = passCharacter(document.substr(i), afterInvalid);
        const Utf8Character c = passed.decoded;
        // A byte order mark at the very start is no character of the text.
        const bool byteOrderMark = i == 0 && c.length != 0 && c.cp == 0xFEFF;
        const std::optional<std::string_view> form = byteOrderMark ? std::nullopt : passed.form;
        afterInvalid = c.length == 0;
        const size_t length = passed.length;
        if (!form) {
            if (!inStep) pass.map.mark(outColumn, {line, column});
            inStep = true;
            pass.text.append(document.substr(i, length));
            // A continuation byte does not start a column of its own.
            if (!(c.length == 0 && (static_cast<uint8_t>(document[i]) & 0xC0) == 0x80) &&
                !byteOrderMark)
                ++column, ++outColumn;
            i += length;
            continue;
        }
        tally.add(c.cp, line, column);
        pass.map.mark(outColumn, {line, column});
        pass.text.append(*form);
        for (size_t k = 0; k < form->size(); ++k)
            if ((static_cast<uint8_t>((*form)[k]) & 0xC0) != 0x80) ++outColumn;
        ++column;
        i += length;
        inStep = false;
    }
    pass.replacements = tally.replacements();
    return pass;
}

}  // namespace selfdoc
