// Shared pieces of the selfdoc commands: argument parsing, loading a
// document, reporting errors.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "authoring/image_writer.h"
#include "document/header_text.h"
#include "document/image_limits.h"
#include "posix/posix_files.h"

namespace selfdoc::tool {

constexpr int EXIT_OK = 0;
constexpr int EXIT_DOCUMENT = 1;
constexpr int EXIT_USAGE = 2;

// Thrown for a command line that does not parse; main prints it and exits 2.
struct UsageError {
    std::string message;
};

// The DOCUMENT operand that names standard input.
constexpr char STANDARD_INPUT[] = "-";

// Walks a command's arguments as POSIX utilities take them: options before,
// between and after the operands until "--", which ends the options;
// "--name=value" and "-nVALUE" carry their value inline.
class Arguments {
public:
    Arguments(std::string command, int argc, char** argv, int first);
    Arguments(std::string command, std::vector<std::string> arguments);

    const std::string& command() const { return command_; }
    bool done() const { return next_ >= arguments_.size(); }
    // The next argument is "--" before any other: takes it and answers true.
    bool takeEndOfOptions();
    // The next argument is an option: it starts with "-", is not "-" (standard
    // input) and comes before "--".
    bool atOption() const;
    // The next argument is exactly `argument`.
    bool nextIs(const std::string& argument) const {
        return !done() && arguments_[next_] == argument;
    }
    // Takes the next argument: an operand as it is, an option by its name
    // ("--name" of "--name=value", "-n" of "-nVALUE").
    std::string take();
    // The value of the option just taken (inline, or the next argument).
    std::string value(const std::string& option);
    // The option just taken came with an inline value that no value() took.
    bool inlineValueLeft() const { return inlineValue_.has_value(); }

private:
    std::string command_;
    std::vector<std::string> arguments_;
    size_t next_ = 0;
    bool optionsEnded_ = false;
    std::optional<std::string> inlineValue_;
};

// Reads a command's arguments: its operands, --help (printing `help`) and
// every other option through `option`, which answers false for an option
// it does not know. An option given twice (-o and --output are one) is a
// usage error. Answers the operands, at least one, or nothing when the
// help was asked for; a usage error throws.
std::optional<std::vector<std::string>> readCommandOperands(
    Arguments& arguments, const char* help,
    const std::function<bool(const std::string& option)>& option);

// readCommandOperands for a command that takes exactly one DOCUMENT.
std::optional<std::string> readCommandLine(
    Arguments& arguments, const char* help,
    const std::function<bool(const std::string& option)>& option);

// How a document is written: selfdoc's own markup, or Markdown.
enum class SourceFormat { text, markdown };

// The width Markdown is wrapped to when no --width is given.
constexpr int DEFAULT_MARKDOWN_WIDTH = 78;

// Options every command that reads a document takes.
struct DocumentOptions {
    // The banner given with --banner, in code page 437.
    std::optional<std::vector<uint8_t>> banner;
    Encoding encoding = Encoding::utf8;
    std::optional<SourceFormat> format;  // --from; else by the file name's ending
    int width = DEFAULT_MARKDOWN_WIDTH;  // --width: the cells Markdown is wrapped to
    bool strict = false;                 // --strict: every warning is an error
    // How the target's image stores the text: UTF-8 on every hosted target,
    // code page 437 (typography in its near forms) for the DOS program.
    TextForm form = TextForm::utf8;
};

// Handles --banner, --encoding, --from and --width; answers false for any
// other option. A banner with a character code page 437 cannot show is a
// usage error.
bool takeDocumentOption(const std::string& option, Arguments& arguments, DocumentOptions& options);

// A document as read: its text in selfdoc's markup (Markdown converted, the
// typography replaced), its lines in code page 437 and its header line.
struct ReadDocument {
    std::vector<std::vector<uint8_t>> lines;
    HeaderText header;
};

// What a --banner longer than the header leaves out, as a warning's
// message; nothing for one that fits.
std::optional<std::string> bannerCut(const DocumentOptions& options);

// The banner a document gets: --banner's, or else its file name's, cut to
// the header's width. A banner longer than that is cut with a warning on
// standard error, naming what was left out.
HeaderText documentHeader(const std::string& path, const DocumentOptions& options);

// A document laid out for the hosted viewer: its image and header line.
struct LoadedDocument {
    std::vector<uint8_t> image;
    HeaderText header;
};

// Lays out the hosted image of the document read from `path`, at most
// `maxTextLength` bytes of text (a target's limit, named `target` in the
// refusal); on failure prints "selfdoc: FILE:LINE:COL: message" to
// standard error and answers nothing.
std::optional<LoadedDocument> layoutDocument(const std::string& path, const ReadDocument& document,
                                             uint32_t maxTextLength = HOSTED_MAX_TEXT_LENGTH,
                                             std::string_view target = "a hosted target");

// The document `view` and `replay` show of `contents`, the text of the
// DOCUMENT at `path`: converted (convertPrepared) and laid out, with its
// header; on failure reports as layoutDocument does.
std::optional<LoadedDocument> loadDocumentText(const std::string& path, const std::string& contents,
                                               const DocumentOptions& options);

// Reads DOCUMENT, once (it may be a pipe), and loads its text
// (loadDocumentText).
std::optional<LoadedDocument> loadDocument(const std::string& path, const DocumentOptions& options);

// The last part of a path: its file name.
std::string baseName(const std::string& path);

// How messages name the document at `path`: "<stdin>" for standard input.
std::string documentName(const std::string& path);

// Where in a document a problem is: "FILE:LINE:COL", or "FILE:LINE" and
// "FILE" when the column or the line is 0 (not known).
std::string placeInDocument(const std::string& path, int line, int column);

// Prints "selfdoc: message" to standard error.
void reportError(const std::string& message);
// Prints "selfdoc: FILE:LINE:COL: message" for a problem of the document at `path`.
void reportDocumentError(const std::string& path, const ImageError& error);

// The most bytes selfdoc reads as a DOCUMENT: what the largest image holds
// (document/image_limits.h), so that no document that fits is refused, and
// a bound at which an endless source (/dev/zero) is refused.
constexpr size_t DOCUMENT_SIZE_LIMIT = HOSTED_MAX_TEXT_LENGTH;
// What the refusal says of it; one figure with the limit.
static_assert(HOSTED_MAX_TEXT_LENGTH == 256u << 20);
constexpr const char* DOCUMENT_LIMIT_REASON =
    "a document, whose image holds at most 256 MiB of text";

// The regular file DOCUMENT `path` is (standard input's, for "-"), for the
// write-out to keep away from; nothing for a pipe, a device or a name that
// reaches no file.
std::optional<FileIdentity> sourceFile(const std::string& path);

// Whether OUTPUT `output` is the file DOCUMENT `document` is read from:
// the same name (but "-"), or by any name the regular file sourceFile
// gives, standard input's for "-".
bool isDocumentsFile(const std::string& output, const std::string& document);

// Reads a whole file, or standard input for "-", once (it may be a pipe),
// and at most `limit` bytes of it; false with `error` set when it cannot,
// naming `what` the file is when it holds more.
bool readFile(const std::string& path, std::string& contents, std::string& error,
              size_t limit = DOCUMENT_SIZE_LIMIT, const char* what = DOCUMENT_LIMIT_REASON);

}  // namespace selfdoc::tool
