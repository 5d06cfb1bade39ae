// The options that selfdoc replay and dosreplay share, as their --help
// explains them: the key script and the forms of the printed screen.
#pragma once

// A string literal, so that each program's help text can be one literal.
#define REPLAY_OPTIONS_HELP                                                           \
    "  --keys SCRIPT     keys separated by white space: a key name (case-blind)\n"    \
    "                    Up Down Left Right Home End PgUp PgDn Ins Del Esc Enter\n"   \
    "                    Backspace Tab Space F1..F12 Shift+F1..Shift+F10\n"           \
    "                    Ctrl+A..Ctrl+Z Alt+A..Alt+Z KP0..KP9 KP. KP- KP+;\n"         \
    "                    a single character, typed as itself; or a double-quoted\n"   \
    "                    text, typed character by character (\\\" and \\\\ inside)\n" \
    "  --screen FORM     text (default): the glyphs in UTF-8, a line a row;\n"        \
    "                    attr: two hex digits a cell, the cell attributes;\n"         \
    "                    ansi: the screen in colour, for a terminal\n"                \
    "  --cursor          add a line \"cursor ROW COL\"\n"
