/*
 * Parses command arguments and turns a DOCUMENT into an image with a header line. The reading loop
 * and the option callbacks share one Arguments object: the loop takes an option's name, then the
 * callback calls value() on that object, if the option has a value, before the next take().
 * Loading runs from readFile through prepareDocument and convertPrepared, which calls back into
 * documentHeader here, to layoutDocument. Mistakes in the arguments are thrown as UsageError. A
 * document that cannot be converted or laid out is reported where that is found, and the caller
 * just gets nothing; readFile instead hands its message back.
 */
#include "tool/command_line.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <iostream>

#include "document/document_name.h"
#include "posix/read_file.h"
#include "text/cp437.h"
#include "text/number_text.h"
#include "tool/document_source.h"

namespace selfdoc::tool {

Arguments::Arguments(std::string command, int argc, char** argv, int first)
    : command_(std::move(command)) {
    for (int i = first; i < argc; ++i) arguments_.emplace_back(argv[i]);
}

Arguments::Arguments(std::string command, std::vector<std::string> arguments)
    : command_(std::move(command)), arguments_(std::move(arguments)) {}

bool Arguments::takeEndOfOptions() {
    // Needs an argument to be left, so the reading loop asks done() first. Only the first "--" is
    // taken here: once optionsEnded_ is set, a second one stays and becomes an operand.
    if (optionsEnded_ || arguments_[next_] != "--") return false;
    optionsEnded_ = true;
    ++next_;
    return true;
}

bool Arguments::atOption() const {
    const std::string& next = arguments_[next_];
    return !optionsEnded_ && next.size() > 1 && next[0] == '-';
}

std::string Arguments::take() {
    std::string argument = arguments_[next_++];
    // Dropping the old inline value here keeps one option's value from being handed to the next.
    inlineValue_.reset();
    // A lone "-" and whatever follows "--" pass through whole, so an operand such as "--a=b"
    // behind "--" is not split.
    if (optionsEnded_ || argument.size() < 2 || argument[0] != '-') return argument;
    if (argument[1] == '-') {
        const size_t equals = argument.find('=');
        if (equals != std::string::npos) {
            inlineValue_ = argument.substr(equals + 1);
            argument.resize(equals);
        }
    } else if (argument.size() > 2) {
        // "-oout.txt" becomes "-o" with the value "out.txt". An "=" is not special in the short
        // form: "-o=x" has the value "=x".
        inlineValue_ = argument.substr(2);
        argument.resize(2);
    }
    return argument;
}

std::string Arguments::value(const std::string& option) {
    // An empty inline value still counts: "--width=" gives "" and does not reach for the next
    // argument.
    if (inlineValue_) {
        std::string result = *inlineValue_;
        // Clearing it marks the value as used; otherwise inlineValueLeft() would make the reading
        // loop refuse the option.
        inlineValue_.reset();
        return result;
    }
    if (done()) throw UsageError{command_ + ": " + option + " needs a value"};
    // Taken whatever it looks like, which is what lets "-o -" work; "-o --strict" likewise gives
    // "--strict" as the value.
    return arguments_[next_++];
}

namespace {

// An option's one name for telling a repeated option: the long one.
std::string canonicalOption(const std::string& name) {
    if (name == "-o") return "--output";
    return name;
}

}  // namespace

std::optional<std::vector<std::string>> readCommandOperands(
    Arguments& arguments, const char* help,
    const std::function<bool(const std::string& option)>& option) {
    std::vector<std::string> operands;
    std::vector<std::string> given;
    while (!arguments.done()) {
        if (arguments.takeEndOfOptions()) continue;
        if (!arguments.atOption()) {
            operands.push_back(arguments.take());
            continue;
        }
        const std::string name = arguments.take();
        // Help ends the reading at once: arguments behind it are not looked at and no operand is
        // required, but a mistake in front of it has already thrown.
        if (name == "--help" || name == "-h") {
            std::cout << help;
            return std::nullopt;
        }
        const std::string canonical = canonicalOption(name);
        if (std::find(given.begin(), given.end(), canonical) != given.end())
            throw UsageError{arguments.command() + ": " + name + " given more than once"};
        given.push_back(canonical);
        // The callback gets the name as typed, so it has to know both "-o" and "--output"; the
        // canonical name serves the repeat check alone.
        if (!option(name))
            throw UsageError{arguments.command() + ": unknown option '" + name + "'"};
        // A callback that accepts an option without calling value() leaves the inline text behind,
        // as with "--strict=yes".
        if (arguments.inlineValueLeft())
            throw UsageError{arguments.command() + ": " + name + " takes no value"};
    }
    if (operands.empty()) throw UsageError{arguments.command() + ": no DOCUMENT given"};
    if (std::count(operands.begin(), operands.end(), STANDARD_INPUT) > 1)
        throw UsageError{arguments.command() +
                         ": standard input (-) given more than once; it can be read only once"};
    return operands;
}

std::optional<std::string> readCommandLine(
    Arguments& arguments, const char* help,
    const std::function<bool(const std::string& option)>& option) {
    std::optional<std::vector<std::string>> operands = readCommandOperands(arguments, help, option);
    if (!operands) return std::nullopt;
    if (operands->size() > 1)
        throw UsageError{arguments.command() + ": more than one DOCUMENT given"};
    return operands->front();
}

bool takeDocumentOption(const std::string& option, Arguments& arguments, DocumentOptions& options) {
    if (option == "--banner") {
        // The banner is always UTF-8, whatever --encoding says of the
        // document: it comes from the command line.
        std::vector<uint8_t> bytes;
        // Converted into a local first, so options.banner changes only when the conversion had no
        // errors. Of several errors, the first is the one shown.
        const std::vector<ImageError> errors = convertBanner(arguments.value(option), bytes);
        if (!errors.empty()) throw UsageError{"--banner: " + errors.front().message};
        options.banner = std::move(bytes);
        return true;
    }
    if (option == "--from") {
        const std::string name = arguments.value(option);
        if (name == "markdown" || name == "md")
            options.format = SourceFormat::markdown;
        else if (name == "text")
            options.format = SourceFormat::text;
        else
            throw UsageError{"unknown --from '" + name + "' (use markdown or text)"};
        return true;
    }
    if (option == "--width") {
        const std::string value = arguments.value(option);
        int width = 0;
        // The length test keeps a long run of digits from overflowing std::stoi. "100" counts as a
        // number and then fails the range, "020" is taken as 20, and "" and "+40" are no numbers.
        const bool number =
            !value.empty() && value.size() <= 3 &&
            std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (number) width = std::stoi(value);
        if (!number || width < 20 || width > 80)
            throw UsageError{"--width '" + value + "': give a number of cells from 20 to 80"};
        options.width = width;
        return true;
    }
    if (option == "--encoding") {
        const std::string name = arguments.value(option);
        if (name == "utf-8" || name == "utf8" || name == "UTF-8")
            options.encoding = Encoding::utf8;
        else if (name == "cp437" || name == "CP437")
            options.encoding = Encoding::cp437;
        else
            throw UsageError{"unknown encoding '" + name + "' (use utf-8 or cp437)"};
        return true;
    }
    return false;
}

void reportError(const std::string& message) { std::cerr << "selfdoc: " << message << "\n"; }

void reportDocumentError(const std::string& path, const ImageError& error) {
    reportError(placeInDocument(path, error.line, error.column) + ": " + error.message);
}

std::optional<FileIdentity> sourceFile(const std::string& path) {
    struct stat info {};
    // fstat looks at the open descriptor, so input redirected from a file yields that file's
    // identity although its name is not known here.
    const int found =
        path == STANDARD_INPUT ? fstat(STDIN_FILENO, &info) : stat(path.c_str(), &info);
    if (found != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    return FileIdentity{info.st_dev, info.st_ino};
}

bool isDocumentsFile(const std::string& output, const std::string& document) {
    // Equal names match without asking the file system. Other spellings are caught below by device
    // and inode, which also match through hard links and, since stat follows them, symbolic links.
    // An output that does not exist yet fails stat and is no match.
    if (output == document && document != STANDARD_INPUT) return true;
    const std::optional<FileIdentity> source = sourceFile(document);
    struct stat info {};
    return source && stat(output.c_str(), &info) == 0 && info.st_dev == source->device &&
           info.st_ino == source->inode;
}

bool readFile(const std::string& path, std::string& contents, std::string& error, size_t limit,
              const char* what) {
    // The bytes gather in a local, so contents stays untouched unless the whole read succeeds.
    std::string read;
    const auto append = [](void* into, const char* bytes, size_t length) {
        static_cast<std::string*>(into)->append(bytes, length);
    };
    const ReadOutcome outcome = path == STANDARD_INPUT
                                    ? readDescriptorInPieces(STDIN_FILENO, limit, append, &read)
                                    : readFileInPieces(path.c_str(), limit, append, &read);
    const std::string name = documentName(path);
    if (outcome.directory) {
        error = name + ": cannot read: it is a directory";
        return false;
    }
    if (outcome.tooLarge) {
        error = name + ": more than " + withSeparators(limit) + " bytes, too large for " + what;
        return false;
    }
    if (outcome.error != 0) {
        // The length read so far tells a file that broke off midway from one that gave nothing at
        // all.
        error = name + (outcome.length == 0 ? ": cannot read: " : ": read failed: ") +
                std::strerror(outcome.error);
        return false;
    }
    contents = std::move(read);
    return true;
}

std::string baseName(const std::string& path) {
    // "docs/a.md" gives "a.md"; a path ending in "/" gives an empty string.
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

namespace {

// The banner when none is given (document/document_name.h).
std::vector<uint8_t> defaultBanner(const std::string& path) {
    // The qualifier is needed: a plain defaultBanner would find this function and hide the outer
    // one.
    const DefaultBanner banner = selfdoc::defaultBanner(path.data(), path.size());
    return std::vector<uint8_t>(banner.bytes, banner.bytes + banner.length);
}

}  // namespace

std::optional<std::string> bannerCut(const DocumentOptions& options) {
    if (!options.banner || options.banner->size() <= BANNER_LENGTH) return std::nullopt;
    const std::vector<uint8_t>& bytes = *options.banner;
    std::string left;
    // Code page 437 has one byte per character, so size() counts characters and each byte left out
    // becomes one UTF-8 glyph in the message.
    for (size_t i = BANNER_LENGTH; i < bytes.size(); ++i) left += cp437GlyphUtf8(bytes[i]);
    return "--banner is " + std::to_string(bytes.size()) + " characters, but the header shows " +
           std::to_string(static_cast<int>(BANNER_LENGTH)) + "; it is cut, leaving out \"" + left +
           "\"";
}

HeaderText documentHeader(const std::string& path, const DocumentOptions& options) {
    const std::vector<uint8_t> bytes = options.banner ? *options.banner : defaultBanner(path);
    // bannerCut answers nothing when options holds no banner, so a default banner is held to the
    // limit by the min below without a warning.
    if (const std::optional<std::string> cut = bannerCut(options))
        std::cerr << "selfdoc: warning: " << *cut << "\n";
    const size_t length = std::min<size_t>(bytes.size(), BANNER_LENGTH);
    return makeHeaderText(bytes.data(), static_cast<uint16_t>(length));
}

std::optional<LoadedDocument> layoutDocument(const std::string& path, const ReadDocument& document,
                                             uint32_t maxTextLength, std::string_view target) {
    ImageResult result = layoutImage(document.lines, maxTextLength, target);
    if (!result.ok()) {
        reportDocumentError(path, *result.error);
        return std::nullopt;
    }
    return LoadedDocument{std::move(result.image), document.header};
}

std::optional<LoadedDocument> loadDocumentText(const std::string& path, const std::string& contents,
                                               const DocumentOptions& options) {
    std::optional<ReadDocument> document =
        convertPrepared(path, prepareDocument(contents, path, options), options);
    // convertPrepared has already printed the problem; reporting it here too would show it twice.
    if (!document) return std::nullopt;
    return layoutDocument(path, *document);
}

std::optional<LoadedDocument> loadDocument(const std::string& path,
                                           const DocumentOptions& options) {
    std::string contents;
    std::string error;
    if (!readFile(path, contents, error)) {
        reportError(error);
        return std::nullopt;
    }
    return loadDocumentText(path, contents, options);
}

std::string documentName(const std::string& path) {
    return path == STANDARD_INPUT ? "<stdin>" : path;
}

std::string placeInDocument(const std::string& path, int line, int column) {
    std::string place = documentName(path);
    if (line > 0) place += ":" + std::to_string(line);
    if (line > 0 && column > 0) place += ":" + std::to_string(column);
    return place;
}

}  // namespace selfdoc::tool
