// A test program for the terminal tests: draws a screen of grapheme
// clusters (Chinese, Japanese, Greek, Russian, Polish, emoji) through the
// Console's writeCluster, as the viewer's drawing will, and shows it on the
// terminal through the renderer. It writes the screen as `replay --screen
// text` prints it to DUMP, then waits until standard input ends.
//
//   cluster_screen_print DUMP
#include <stdio.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "console/screen_buffer.h"
#include "console/screen_dump.h"
#include "terminal/terminal_renderer.h"
#include "text/grapheme_clusters.h"
#include "text/string_sink.h"

namespace {

// Writes `text` from `column` on, a cluster at a time, each as wide as
// Unicode makes it.
void writeText(selfdoc::ScreenBuffer& screen, uint8_t row, uint8_t column, const std::string& text,
               uint8_t attribute) {
    for (size_t at = 0; at < text.size() && column < selfdoc::SCREEN_COLUMNS;) {
        const selfdoc::GraphemeCluster cluster =
            selfdoc::firstGraphemeCluster(text.data() + at, text.size() - at);
        screen.setCursor(row, column);
        screen.writeCluster(reinterpret_cast<const uint8_t*>(text.data() + at),
                            static_cast<uint8_t>(cluster.length), cluster.width, attribute);
        column = static_cast<uint8_t>(column + cluster.width);
        at += cluster.length;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: cluster_screen_print DUMP\n");
        return 2;
    }
    selfdoc::ScreenBuffer screen;
    screen.scrollDown(0, 0, 0, 24, 79, 0x1F);
    const std::vector<std::string> lines = {
        "中文：汉字的文本，简体与繁體。",
        "日本語のテキスト、ひらがなとカタカナ。",
        "Ελληνικά: Καλημέρα κόσμε",
        "Русский: Съешь же ещё этих булок",
        "Polski: Zażółć gęślą jaźń",
        "Emoji: 😀 ✅ ❤️ 👩‍🔬 🇵🇱 e\xCC\x81 |end",
    };
    for (size_t i = 0; i < lines.size(); ++i)
        writeText(screen, static_cast<uint8_t>(2 + 2 * i), 2, lines[i], 0x1F);
    screen.setCursor(24, 0);
    screen.writeCell(' ', 0x70, 80);
    writeText(screen, 24, 1, "status ─ line", 0x70);
    screen.setCursor(24, 79);
    std::ofstream(argv[1]) << selfdoc::dumpScreen(screen, selfdoc::DumpForm::text);

    selfdoc::RendererOptions options;
    options.backColourErase = true;
    selfdoc::TerminalRenderer renderer(options);
    selfdoc::StringSink out;
    out.append("\x1b[?7l");  // automatic margins off, as the viewer sets them
    renderer.update(screen, out);
    fwrite(out.bytes.data(), 1, out.bytes.size(), stdout);
    fflush(stdout);
    char byte;
    while (read(0, &byte, 1) > 0) {
    }
    return 0;
}
