/*
 * Turns the text of a DOCUMENT into markup, then checks or converts that markup while reporting
 * places in the text as its author wrote it. prepareDocument comes first and yields the markup
 * with a place map, a title and findings of its own. checkPrepared and convertPrepared both take
 * that result, along with the options, and can be run one after the other on it because they leave
 * it unchanged. They work on the markup, so the lines and columns they get back go through the map
 * before anyone sees them.
 */
#include "tool/document_source.h"

#include <algorithm>

#include "authoring/typography_pass.h"
#include "document/document_name.h"
#include "markdown/markdown_converter.h"

namespace selfdoc::tool {
namespace {

// With strict these start out as errors with their suffix in place. applyStrict touches warnings
// only, so it does not add the suffix a second time.
std::vector<Finding> replacementFindings(const std::vector<Replacement>& replacements,
                                         bool strict) {
    std::vector<Finding> findings;
    for (const Replacement& r : replacements)
        findings.push_back(
            Finding{strict ? Severity::error : Severity::warning, r.line, r.column,
                    replacementMessage(r) +
                        (strict ? " (an error with --strict)" : "; --strict makes this an error")});
    return findings;
}

bool inFileOrder(const Finding& a, const Finding& b) {
    return a.line != b.line ? a.line < b.line : a.column < b.column;
}

}  // namespace

SourceFormat sourceFormat(const std::string& path, const DocumentOptions& options) {
    if (options.format) return *options.format;
    return isMarkdownName(path.c_str()) ? SourceFormat::markdown : SourceFormat::text;
}

PreparedDocument prepareDocument(const std::string& contents, const std::string& path,
                                 const DocumentOptions& options) {
    PreparedDocument prepared;
    if (sourceFormat(path, options) == SourceFormat::markdown) {
        // The resolved format decides, not the name: --from text lets a file with a Markdown name
        // be read as code page 437.
        if (options.encoding == Encoding::cp437)
            throw UsageError{"--encoding cp437 is for text documents; Markdown is read as UTF-8"};
        markdown::Conversion conversion =
            markdown::convertMarkdown(withoutByteOrderMark(contents, Encoding::utf8), options.width,
                                      options.form == TextForm::cp437);
        prepared.markup = std::move(conversion.markup);
        prepared.map = std::move(conversion.map);
        prepared.title = std::move(conversion.title);
        // Conversion warnings stay warnings here even with --strict; applyStrict raises them
        // later, in checkPrepared.
        for (const markdown::ConversionWarning& w : conversion.warnings)
            prepared.findings.push_back(
                Finding{Severity::warning, w.place.line, w.place.column, w.message});
        for (Finding& f : replacementFindings(conversion.replacements, options.strict))
            prepared.findings.push_back(std::move(f));
        std::stable_sort(prepared.findings.begin(), prepared.findings.end(), inFileOrder);
        return prepared;
    }
    // Near forms only where the text is code page 437: every hosted target
    // shows each character as itself.
    if (options.encoding == Encoding::cp437 || options.form == TextForm::utf8) {
        // The map, title and findings stay as default-constructed, since the text goes through
        // without any conversion.
        prepared.markup = contents;
        return prepared;
    }
    TypographyPass pass = convertTypography(contents);
    prepared.markup = std::move(pass.text);
    prepared.map = std::move(pass.map);
    prepared.findings = replacementFindings(pass.replacements, options.strict);
    return prepared;
}

void applyStrict(std::vector<Finding>& findings, bool strict) {
    if (!strict) return;
    for (Finding& finding : findings) {
        if (finding.severity != Severity::warning) continue;
        finding.severity = Severity::error;
        finding.message += " (an error with --strict)";
    }
}

SourcePlace placeInSource(const PreparedDocument& document, int line, int column) {
    return document.map.find(line, column);
}

CheckReport checkPrepared(const PreparedDocument& document, const DocumentOptions& options) {
    CheckReport report = checkDocument(document.markup, options.encoding, options.form);
    for (Finding& finding : report.findings) {
        if (finding.line == 0) continue;
        const SourcePlace place = document.map.find(finding.line, finding.column);
        finding.line = place.line;
        // A column of 0 is kept, so that a finding known only by its line does not gain a column
        // from the map.
        finding.column = finding.column == 0 ? 0 : place.column;
    }
    for (LabelMark& mark : report.labels) {
        const SourcePlace place = document.map.find(mark.line, mark.column);
        mark.line = place.line;
        mark.column = place.column;
    }
    // Joined only after the loop above: these already carry source places, and a second trip
    // through the map could move them to wrong lines.
    report.findings.insert(report.findings.end(), document.findings.begin(),
                           document.findings.end());
    // The sort is stable, so at the same place the check's findings stay ahead of those from
    // preparation.
    std::stable_sort(report.findings.begin(), report.findings.end(), inFileOrder);
    // Comes after the merge so that it covers both lists.
    applyStrict(report.findings, options.strict);
    return report;
}

std::optional<ReadDocument> convertPrepared(const std::string& path,
                                            const PreparedDocument& prepared,
                                            const DocumentOptions& options) {
    ConvertedText converted = convertText(prepared.markup, options.encoding, options.form);
    if (!converted.ok()) {
        ImageError e = *converted.error;
        const SourcePlace place = placeInSource(prepared, e.line, e.column);
        e.line = place.line;
        e.column = e.column == 0 ? 0 : place.column;
        reportDocumentError(path, e);
        return std::nullopt;
    }
    // The front matter's title is the banner --banner would give, cut
    // to the header without a word: no one typed it for the header.
    DocumentOptions headed = options;
    std::vector<uint8_t> title;
    // --banner wins over the title. A title that does not convert is passed over without a
    // message, and documentHeader then uses the file name.
    if (!headed.banner && !prepared.title.empty() && convertBanner(prepared.title, title).empty()) {
        // Cutting before documentHeader runs is what keeps bannerCut quiet, as it warns only above
        // BANNER_LENGTH. The min keeps resize from padding a shorter title with zero bytes.
        title.resize(std::min<size_t>(title.size(), BANNER_LENGTH));
        headed.banner = std::move(title);
    }
    return ReadDocument{std::move(converted.lines), documentHeader(path, headed)};
}

}  // namespace selfdoc::tool
