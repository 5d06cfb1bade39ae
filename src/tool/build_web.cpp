/*
 * Writes a document as a web page and checks finished pages. Building lays out the image, lets
 * writeWebPage wrap it in the carried assets, and replaces OUTPUT with the result. Checking walks
 * a page from front to back, decoding and inflating the embedded module to see that it is whole.
 * The size query builds an empty document's page in memory.
 */
#include "tool/build_web.h"

#include <zlib.h>

#include <algorithm>

#include "authoring/output_file.h"
#include "authoring/web_assets.h"
#include "authoring/web_page_writer.h"

namespace selfdoc::tool {

int buildWebPage(const BuildJob& job) {
    const std::optional<LoadedDocument> loaded =
        layoutDocument(job.document, job.read, WEB_MAX_TEXT_LENGTH, "the web page");
    if (!loaded) return EXIT_DOCUMENT;
    const WebPageResult page = writeWebPage(loaded->image, loaded->header);
    if (!page.ok()) {
        // Damaged assets are selfdoc's own fault and call for reinstalling; other errors are
        // passed on as they are.
        reportError(page.assetsDamaged ? "the web page carried by selfdoc is damaged: " +
                                             page.error + "; reinstall selfdoc"
                                       : page.error);
        return EXIT_DOCUMENT;
    }
    std::string error;
    if (!replaceFile(job.output, std::vector<uint8_t>(page.page.begin(), page.page.end()), false,
                     error)) {
        reportError(error);
        return EXIT_DOCUMENT;
    }
    return EXIT_OK;
}

namespace {

// The bytes of base64 `text`; nothing when it is not base64.
std::optional<std::vector<uint8_t>> fromBase64(std::string_view text) {
    static constexpr std::string_view ALPHABET =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // Padding is required, so the length must be a multiple of four; empty text passes and gives
    // no bytes.
    if (text.size() % 4 != 0) return std::nullopt;
    std::vector<uint8_t> out;
    uint32_t group = 0;
    int bits = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '=') {
            // Padding may fill just the last one or two places. In "QQ==" the first '=' is at
            // index 2 and passes; "Q===" fails because index 1 is too early, and "QQ=A" because
            // something other than '=' follows.
            if (i + 2 < text.size() || (i + 1 < text.size() && text[i + 1] != '='))
                return std::nullopt;
            break;
        }
        const size_t value = ALPHABET.find(text[i]);
        if (value == std::string_view::npos) return std::nullopt;
        // Each character adds six bits, and a byte is taken off the top once eight are waiting.
        // For "TW", 19 and 22 make 1238 with 12 bits; shifted right by 4 that is 77, 'M', and 4
        // bits wait. Used bits stay in `group`, but the cast to uint8_t drops them.
        group = group << 6 | static_cast<uint32_t>(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<uint8_t>(group >> bits));
        }
    }
    return out;
}

// Whether zlib-format `compressed` inflates, whole, to bytes that open as
// a WebAssembly module does.
bool inflatesToModule(const std::vector<uint8_t>& compressed) {
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return false;
    stream.next_in = const_cast<Bytef*>(compressed.data());
    stream.avail_in = static_cast<uInt>(compressed.size());
    // One 64 KiB buffer is reused for all output and just the first four bytes are kept, so memory
    // stays bounded however large the module is.
    std::vector<uint8_t> out(1 << 16);
    std::vector<uint8_t> opening;
    int status = Z_OK;
    // The loop goes on only while inflate answers Z_OK. A complete stream ends it with
    // Z_STREAM_END, input that runs out with Z_BUF_ERROR, and corrupt data with an error status.
    while (status == Z_OK) {
        stream.next_out = out.data();
        stream.avail_out = static_cast<uInt>(out.size());
        status = inflate(&stream, Z_NO_FLUSH);
        const size_t produced = out.size() - stream.avail_out;
        for (size_t i = 0; i < produced && opening.size() < 4; ++i) opening.push_back(out[i]);
        if (status == Z_BUF_ERROR && stream.avail_in == 0) break;  // the stream ends early
    }
    inflateEnd(&stream);
    static constexpr uint8_t WASM[4] = {0, 'a', 's', 'm'};
    // Input left over after the stream's end is refused too, as is output shorter than the four
    // opening bytes.
    return status == Z_STREAM_END && stream.avail_in == 0 && opening.size() == 4 &&
           std::equal(opening.begin(), opening.end(), WASM);
}

// The text between `open` and the next `close` after it, or nothing.
std::optional<std::string_view> part(std::string_view page, std::string_view open,
                                     std::string_view close, size_t& from) {
    const size_t start = page.find(open, from);
    if (start == std::string_view::npos) return std::nullopt;
    const size_t end = page.find(close, start + open.size());
    if (end == std::string_view::npos) return std::nullopt;
    // `from` moves past the closing mark on success and stays put on failure. Successive calls
    // therefore find parts only in page order. The result is a view into `page`, which must
    // outlive it.
    from = end + close.size();
    return page.substr(start + open.size(), end - start - open.size());
}

// The string value of "name" in the page's data, or nothing.
std::optional<std::string_view> dataString(std::string_view data, std::string_view name) {
    // The value ends at the next quote, with no handling of escapes. That suits the hex and base64
    // values read here, which contain no quotes.
    const std::string key = "\"" + std::string(name) + "\":\"";
    const size_t start = data.find(key);
    if (start == std::string_view::npos) return std::nullopt;
    const size_t end = data.find('"', start + key.size());
    if (end == std::string_view::npos) return std::nullopt;
    return data.substr(start + key.size(), end - start - key.size());
}

}  // namespace

void checkWebPage(std::string_view page, std::string& problem, uint32_t& lines, std::string&) {
    constexpr char CUT[] = ": it was cut short or damaged";
    // Carried through all the part() calls, so text, data and script must follow one another. The
    // first failure sets `problem` and returns with `lines` untouched.
    size_t from = 0;
    const std::optional<std::string_view> text = part(page, "<pre id=\"text\">\n", "</pre>", from);
    if (!text) {
        problem = std::string("its document's text does not close") + CUT;
        return;
    }
    const std::optional<std::string_view> data =
        part(page, "<script type=\"application/json\" id=\"data\">", "</script>", from);
    if (!data) {
        problem =
            std::string("its data (the viewer's program and the header line) does not close") + CUT;
        return;
    }
    const std::optional<std::string_view> header = dataString(*data, "header");
    // The header is 80 pairs of hex digits, 160 characters; lowercase digits are refused.
    if (!header || header->size() != 2 * 80 ||
        !std::all_of(header->begin(), header->end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); })) {
        problem = "its header line is damaged";
        return;
    }
    const std::optional<std::string_view> module = dataString(*data, "module");
    std::optional<std::vector<uint8_t>> compressed;
    // A missing module leaves `compressed` empty, so it gets the same message as one that does not
    // decode.
    if (module) compressed = fromBase64(*module);
    if (!compressed || !inflatesToModule(*compressed)) {
        problem = "its viewer's program is damaged";
        return;
    }
    if (!part(page, "<script>\n", "</script>", from)) {
        problem = std::string("its script does not close") + CUT;
        return;
    }
    constexpr std::string_view END = "</body>\n</html>\n";
    // The length test must come first: with a 10-byte page, subtracting the 16 bytes of END would
    // wrap round. The last test keeps the ending from overlapping the parts already found.
    if (page.size() < END.size() || page.substr(page.size() - END.size()) != END ||
        page.size() - END.size() < from) {
        problem = std::string("it ends before its closing </html>") + CUT;
        return;
    }
    // The newline after the opening tag belongs to the mark searched for, so it is not counted:
    // "a\nb\n" gives 2.
    lines = static_cast<uint32_t>(std::count(text->begin(), text->end(), '\n'));
}

bool webTargetAvailable() { return true; }

const char* webUnavailableReason() { return ""; }

uint32_t webViewerSize() {
    // The page of an empty document, as build writes it: the assets are
    // stored compressed, so their sum says nothing of a page's size.
    const ImageResult empty = layoutImage({});
    const WebPageResult page = writeWebPage(empty.image, makeHeaderText(nullptr, 0));
    // A page that cannot be made gives the size 0.
    return page.ok() ? static_cast<uint32_t>(page.page.size()) : 0;
}

}  // namespace selfdoc::tool
