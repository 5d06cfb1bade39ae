// The viewer on screens of every size a hosted console may have: the
// window takes every row between the header and the status line, lines
// take every column, and a resize draws it all again at the new size.
#include <gtest/gtest.h>

#include <memory>

#include "support/session.h"

namespace selfdoc {
namespace {

using testing::numberedLines;
using testing::Session;

struct Size {
    uint8_t columns;
    uint8_t rows;
};

constexpr Size SIZES[] = {{80, 25}, {120, 40}, {200, 60}, {255, 100}};

// Sessions hold a whole screen each: they live on the heap.
std::unique_ptr<Session> session(const std::string& text, Size size) {
    auto made = std::make_unique<Session>(text);
    made->size(size.rows, size.columns);
    return made;
}

// Lines of `width` digits, each line's number then the column's last digit.
std::string wideLines(int count, int width) {
    std::string out;
    for (int line = 1; line <= count; ++line) {
        std::string text = "L" + std::to_string(line) + ":";
        while (static_cast<int>(text.size()) < width)
            text += static_cast<char>('0' + text.size() % 10);
        out += text + "\n";
    }
    return out;
}

TEST(ScreenSize, An80By25ScreenIsTheScreenOfAViewerNeverSized) {
    for (const char* keys : {"", "PgDn PgDn Down", "End Up", "F1", "Right Right", "F \"Line 3\"",
                             "N \"40\" Enter", "T", "Esc"}) {
        SCOPED_TRACE(keys);
        const std::string text = numberedLines(300);
        auto plain = std::make_unique<Session>(text);
        plain->run(keys);
        auto sized = session(text, {80, 25});
        sized->run(keys);
        EXPECT_EQ(sized->screenText(), plain->screenText());
        EXPECT_EQ(dumpScreen(sized->console().screen(), DumpForm::attr),
                  dumpScreen(plain->console().screen(), DumpForm::attr));
        EXPECT_EQ(sized->cursor().row, plain->cursor().row);
        EXPECT_EQ(sized->cursor().column, plain->cursor().column);
    }
}

TEST(ScreenSize, TheWindowTakesEveryRowAndColumn) {
    for (const Size size : SIZES) {
        SCOPED_TRACE(::testing::Message() << +size.columns << "x" << +size.rows);
        const int window = size.rows - 2;
        auto viewer = session(wideLines(400, 300), size);
        viewer->run("");
        // The header centred on row 0, lines on every row up to the status line.
        EXPECT_EQ(viewer->row(0).find("Test banner"), (size.columns - 80) / 2 + 34u);
        EXPECT_EQ(viewer->trimmedRow(1).substr(0, 3), "L1:");
        EXPECT_EQ(viewer->trimmedRow(window).substr(0, 1 + std::to_string(window).size()),
                  "L" + std::to_string(window));
        EXPECT_EQ(viewer->row(1).size(), size.columns);
        EXPECT_EQ(viewer->row(1).back(), static_cast<char>('0' + (size.columns - 1) % 10));
        // The status line on the last row, Row= and Col= at its right end.
        const std::string status = viewer->row(size.rows - 1);
        EXPECT_EQ(status.find("Esc=Quit"), 0u);
        const std::string figures = "Row=0001,Col=001 ";
        ASSERT_GE(status.size(), figures.size());
        EXPECT_EQ(status.substr(status.size() - figures.size()), figures) << status;
        // Between the keys and the figures, spaces fill what is wider than 80.
        EXPECT_EQ(status.find(std::string(size.columns - 80u, ' ') + "Row="),
                  status.size() - figures.size() - (size.columns - 80u));
        EXPECT_EQ(viewer->cursor().row, size.rows - 1);
        EXPECT_EQ(viewer->cursor().column, size.columns - 1);
        // PgDn moves the window's height less one line; End puts the last
        // line on the window's last row; the shift steps 20 columns.
        viewer->run("PgDn");
        EXPECT_EQ(viewer->view().topLine, window - 1);
        viewer->run("End");
        EXPECT_EQ(viewer->view().topLine, 400 - window);
        EXPECT_EQ(viewer->trimmedRow(window).substr(0, 5), "L400:");
        viewer->run("Home Right Right");
        EXPECT_EQ(viewer->view().columnOffset, 40);
        EXPECT_EQ(viewer->row(1).substr(0, 3), "012");  // columns 40 to 42
        // F-keys and Find put the line on the top row.
        viewer->run("N \"100\" Enter");
        EXPECT_EQ(viewer->view().topLine, 99);
        // Quit leaves the status row blank and the cursor on the row above.
        viewer->run("Esc");
        EXPECT_EQ(viewer->trimmedRow(size.rows - 1), "");
        EXPECT_EQ(viewer->cursor().row, size.rows - 2);
    }
}

TEST(ScreenSize, LabelsAndFindPutTheirLineOnTheTopRow) {
    std::string text = numberedLines(50) + "~#1Label one\n" + numberedLines(200);
    for (const Size size : SIZES) {
        SCOPED_TRACE(::testing::Message() << +size.columns << "x" << +size.rows);
        auto viewer = session(text, size);
        viewer->run("F1");
        EXPECT_EQ(viewer->trimmedRow(1), "Label one");
        viewer->run("Home F \"line 9\" Enter");
        EXPECT_EQ(viewer->trimmedRow(1), "Line 9");
    }
}

TEST(ScreenSize, AWiderStatusLineOfALongDocumentPadsBeforeItsRow) {
    auto viewer = session(numberedLines(10050), {120, 40});
    viewer->run("End");
    const std::string status = viewer->row(39);
    EXPECT_NE(status.find("Home,End," + std::string(40, ' ') + "Row=10013,Col=001"),
              std::string::npos)
        << status;
}

TEST(ScreenSize, AWriteFailureNoticeFillsAWiderStatusLine) {
    auto viewer = session(numberedLines(100), {120, 40});
    viewer->run("T \"/no-such-folder/out.txt\" Enter");
    const std::string status = viewer->row(39);
    EXPECT_EQ(status.find("Write failed: "), 0u) << status;
    EXPECT_EQ(status.size(), 120u);
}

// A resize, in a prompt or not, leaves the screen a viewer of the new
// size would show after the same keys, for a document without colour
// codes and keys whose moves do not depend on the window's height.
TEST(ScreenSize, AResizeDrawsTheScreenAgainAtTheNewSize) {
    struct Case {
        const char* before;  // keys, then the resize
        const char* after;
        // End's window grows into the document's last lines, kept full;
        // smaller, it stays where it was, which End at that size is not.
        bool growingOnly = false;
    };
    const std::string text = wideLines(300, 300);
    for (const Case c :
         {Case{"", "Down"}, Case{"F \"l2\" Left", "\"7\" Enter"}, Case{"N \"100\" Enter", "Up"},
          Case{"N \"8\"", "\"0\" Enter"}, Case{"T \"out\" Left", "Esc"}, Case{"End", "Up", true},
          Case{"Right", "Left"}}) {
        for (const Size from : SIZES) {
            for (const Size to : SIZES) {
                if (c.growingOnly && to.rows < from.rows) continue;
                SCOPED_TRACE(::testing::Message()
                             << c.before << " | " << c.after << ": " << +from.columns << "x"
                             << +from.rows << " to " << +to.columns << "x" << +to.rows);
                auto resized = session(text, from);
                resized->thenResize(c.before, to.rows, to.columns).run(c.after);
                auto sized = session(text, to);
                sized->run(std::string(c.before) + " " + c.after);
                ASSERT_TRUE(resized->screenText() == sized->screenText());
                ASSERT_EQ(resized->cursor().row, sized->cursor().row);
                ASSERT_EQ(resized->cursor().column, sized->cursor().column);
                ASSERT_EQ(resized->view().topLine, sized->view().topLine);
            }
        }
    }
}

}  // namespace
}  // namespace selfdoc
