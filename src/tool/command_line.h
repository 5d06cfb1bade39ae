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

namespace selfdoc::tool {

constexpr int EXIT_OK = 0;
constexpr int EXIT_DOCUMENT = 1;
constexpr int EXIT_USAGE = 2;

// Thrown for a command line that does not parse; main prints it and exits 2.
struct UsageError {
    std::string message;
};

// Walks a command's arguments: options with or without a value, and
// positional operands.
class Arguments {
public:
    Arguments(std::string command, int argc, char** argv, int first);

    const std::string& command() const { return command_; }
    bool done() const { return next_ >= arguments_.size(); }
    // The next argument is an option (starts with "-" and is not "-").
    bool atOption() const;
    // The next argument is exactly `argument`.
    bool nextIs(const std::string& argument) const {
        return !done() && arguments_[next_] == argument;
    }
    // Takes the next argument; for "--name=value" the name part.
    std::string take();
    // The value of the option just taken (inline "=value" or the next argument).
    std::string value(const std::string& option);

private:
    std::string command_;
    std::vector<std::string> arguments_;
    size_t next_ = 0;
    std::optional<std::string> inlineValue_;
};

// Reads a command's arguments: its one DOCUMENT, --help (printing `help`)
// and every other option through `option`, which answers false for an
// option it does not know. Answers the DOCUMENT, or nothing when the help
// was asked for; a usage error throws.
std::optional<std::string> readCommandLine(
    Arguments& arguments, const char* help,
    const std::function<bool(const std::string& option)>& option);

// Options every command that reads a document takes.
struct DocumentOptions {
    std::optional<std::string> banner;
    Encoding encoding = Encoding::utf8;
};

// Handles --banner and --encoding; answers false for any other option.
bool takeDocumentOption(const std::string& option, Arguments& arguments, DocumentOptions& options);

// A document as read: its lines in code page 437 and its header line.
struct ReadDocument {
    std::vector<std::vector<uint8_t>> lines;
    HeaderText header;
};

// A document laid out for the hosted viewer: its image and header line.
struct LoadedDocument {
    std::vector<uint8_t> image;
    HeaderText header;
};

// Reads DOCUMENT, once (it may be a pipe), and converts its text; on
// failure prints "selfdoc: FILE:LINE:COL: message" to standard error and
// answers nothing.
std::optional<ReadDocument> readDocument(const std::string& path, const DocumentOptions& options);

// Lays out the image of the document read from `path`; on failure reports
// as readDocument does.
std::optional<LoadedDocument> layoutDocument(const std::string& path, const ReadDocument& document);

// readDocument followed by layoutDocument.
std::optional<LoadedDocument> loadDocument(const std::string& path, const DocumentOptions& options);

// Where in a document a problem is: "FILE:LINE:COL", or "FILE:LINE" and
// "FILE" when the column or the line is 0 (not known).
std::string placeInDocument(const std::string& path, int line, int column);

// Prints "selfdoc: message" to standard error.
void reportError(const std::string& message);
// Prints "selfdoc: FILE:LINE:COL: message" for a problem of the document at `path`.
void reportDocumentError(const std::string& path, const ImageError& error);

// Reads a whole file; false with `error` set when it cannot.
bool readFile(const std::string& path, std::string& contents, std::string& error);

}  // namespace selfdoc::tool
