#include "tool/command_line.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include <algorithm>

namespace selfdoc::tool {

Arguments::Arguments(std::string command, int argc, char** argv, int first)
    : command_(std::move(command)) {
    for (int i = first; i < argc; ++i) arguments_.emplace_back(argv[i]);
}

bool Arguments::atOption() const {
    const std::string& next = arguments_[next_];
    return next.size() > 1 && next[0] == '-';
}

std::string Arguments::take() {
    std::string argument = arguments_[next_++];
    inlineValue_.reset();
    const size_t equals = argument.find('=');
    if (argument.rfind("--", 0) == 0 && equals != std::string::npos) {
        inlineValue_ = argument.substr(equals + 1);
        argument.resize(equals);
    }
    return argument;
}

std::string Arguments::value(const std::string& option) {
    if (inlineValue_) {
        std::string result = *inlineValue_;
        inlineValue_.reset();
        return result;
    }
    if (done()) throw UsageError{command_ + ": " + option + " needs a value"};
    return arguments_[next_++];
}

std::optional<std::string> readCommandLine(
    Arguments& arguments, const char* help,
    const std::function<bool(const std::string& option)>& option) {
    std::optional<std::string> document;
    while (!arguments.done()) {
        if (!arguments.atOption()) {
            if (document) throw UsageError{arguments.command() + ": more than one DOCUMENT given"};
            document = arguments.take();
            continue;
        }
        const std::string name = arguments.take();
        if (name == "--help" || name == "-h") {
            std::cout << help;
            return std::nullopt;
        }
        if (!option(name)) throw UsageError{arguments.command() + ": unknown option '" + name + "'"};
    }
    if (!document) throw UsageError{arguments.command() + ": no DOCUMENT given"};
    return document;
}

bool takeDocumentOption(const std::string& option, Arguments& arguments, DocumentOptions& options) {
    if (option == "--banner") {
        options.banner = arguments.value(option);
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

bool readFile(const std::string& path, std::string& contents, std::string& error) {
    std::error_code ignored;
    if (std::filesystem::is_directory(path, ignored)) {
        // A directory opens as a stream that reads as empty.
        error = path + ": cannot read: it is a directory";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot read: " + std::strerror(errno);
        return false;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad()) {
        error = path + ": read failed: " + std::strerror(errno);
        return false;
    }
    contents = buffer.str();
    return true;
}

namespace {

std::string baseName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The banner's bytes in code page 437; characters with no form there
// become "?" so that a banner never stops a document from showing.
std::vector<uint8_t> bannerBytes(const std::string& text, Encoding encoding) {
    std::vector<uint8_t> bytes;
    const ConvertedText converted = convertText(text, encoding);
    if (converted.ok()) {
        for (const std::vector<uint8_t>& line : converted.lines) {
            if (!bytes.empty()) bytes.push_back(' ');
            bytes.insert(bytes.end(), line.begin(), line.end());
        }
    } else {
        for (char c : text)
            bytes.push_back(static_cast<unsigned char>(c) < 0x80 ? static_cast<uint8_t>(c) : '?');
    }
    for (uint8_t& b : bytes)
        if (b == CR || b == LF) b = ' ';
    return bytes;
}

}  // namespace

std::optional<ReadDocument> readDocument(const std::string& path, const DocumentOptions& options) {
    std::string contents;
    std::string error;
    if (!readFile(path, contents, error)) {
        reportError(error);
        return std::nullopt;
    }
    ConvertedText converted = convertText(contents, options.encoding);
    if (!converted.ok()) {
        reportDocumentError(path, *converted.error);
        return std::nullopt;
    }
    const std::string banner = options.banner ? *options.banner : baseName(path);
    const std::vector<uint8_t> bytes =
        bannerBytes(banner, options.banner ? options.encoding : Encoding::utf8);
    const size_t length = std::min<size_t>(bytes.size(), BANNER_LENGTH);
    return ReadDocument{std::move(converted.lines),
                        makeHeaderText(bytes.data(), static_cast<uint16_t>(length))};
}

std::optional<LoadedDocument> layoutDocument(const std::string& path,
                                             const ReadDocument& document) {
    ImageResult result = layoutImage(document.lines);
    if (!result.ok()) {
        reportDocumentError(path, *result.error);
        return std::nullopt;
    }
    return LoadedDocument{std::move(result.image), document.header};
}

std::optional<LoadedDocument> loadDocument(const std::string& path,
                                           const DocumentOptions& options) {
    std::optional<ReadDocument> document = readDocument(path, options);
    if (!document) return std::nullopt;
    return layoutDocument(path, *document);
}

std::string placeInDocument(const std::string& path, int line, int column) {
    std::string place = path;
    if (line > 0) place += ":" + std::to_string(line);
    if (line > 0 && column > 0) place += ":" + std::to_string(column);
    return place;
}

}  // namespace selfdoc::tool
