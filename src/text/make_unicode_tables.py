#!/usr/bin/env python3
"""Writes the Unicode tables of src/text (unicode_tables.h declares them).

Reads the Unicode Character Database as Debian's unicode-data installs it
and writes one C++ source of constant arrays that need no library:

  characterRuns   every code point's class byte (grapheme break property,
                  Extended_Pictographic, Emoji, display width) as sorted
                  runs: entry i is (first << 8) | class and holds up to the
                  next entry's first, so a binary search finds any code
                  point's class.
  caseFoldRuns    simple case folding (CaseFolding.txt, statuses C and S)
                  as runs of code points that fold by the same offset, one
                  code point in every `stride`.

The Hangul syllables, which alternate LV and LVT every 28 code points,
stand in characterRuns as one LV run; the generated constants say where it
lies and how often LV comes, and the generator checks the data says so.

Usage: make_unicode_tables.py UCD_FOLDER OUTPUT.cpp
"""
import re
import sys
from pathlib import Path

CODE_SPACE = 0x110000
VERSION = "15.0.0"

# The grapheme break property values, in the order of GraphemeBreak in
# text/unicode_properties.h.
GRAPHEME_BREAK = ["Other", "CR", "LF", "Control", "Extend", "ZWJ", "Regional_Indicator", "Prepend",
                  "SpacingMark", "L", "V", "T", "LV", "LVT"]
EXTENDED_PICTOGRAPHIC_BIT = 0x10
EMOJI_BIT = 0x20
WIDTH_SHIFT = 6
ZERO_WIDTH_CATEGORIES = {"Mn", "Me", "Cf", "Cc", "Zl", "Zp"}
SOFT_HYPHEN = 0x00AD

LINE = re.compile(r"^([0-9A-F]{4,6})(?:\.\.([0-9A-F]{4,6}))?\s*;\s*([^;#]*?)\s*(?:;|#|$)")
MISSING = re.compile(r"^#\s*@missing:\s*([0-9A-F]{4,6})\.\.([0-9A-F]{4,6})\s*;\s*([^;#]*?)\s*(?:#|$)")


def fail(message):
    sys.exit(f"make_unicode_tables.py: {message}")


def read_property(path, wanted=None, default=None):
    """A list of CODE_SPACE values from a property file: its @missing lines
    first, then its explicit lines; `wanted` keeps only those values (a
    binary property file lists several), and code points without one get
    `default`."""
    values = [default] * CODE_SPACE
    try:
        text = path.read_text(encoding="utf-8")
    except OSError as error:
        fail(f"cannot read {path}: {error.strerror}")
    header = text.split("\n", 1)[0]
    if VERSION not in header and "emoji-data" not in header:
        fail(f"{path} is not of Unicode {VERSION} (its first line: {header})")
    for number, line in enumerate(text.splitlines(), 1):
        missing = MISSING.match(line)
        if missing and wanted is None:
            first, last = int(missing.group(1), 16), int(missing.group(2), 16)
            values[first:last + 1] = [missing.group(3)] * (last - first + 1)
            continue
        if not line or line.startswith("#"):
            continue
        match = LINE.match(line)
        if not match:
            fail(f"{path}:{number}: not a property line: {line}")
        first = int(match.group(1), 16)
        last = int(match.group(2) or match.group(1), 16)
        value = match.group(3)
        if wanted is not None and value not in wanted:
            continue
        values[first:last + 1] = [value] * (last - first + 1)
    return values


def check_emoji_version(path):
    text = path.read_text(encoding="utf-8")
    if not re.search(r"^# Used with Emoji Version " + re.escape(VERSION.rsplit(".", 1)[0]) + r"\b", text,
                     re.MULTILINE):
        fail(f"{path} is not of Emoji {VERSION.rsplit('.', 1)[0]}")


def hangul_syllables(grapheme_break):
    """The first and last Hangul syllable and the period of LV among them,
    checked against the data: an LV, then LVTs up to the next LV."""
    syllables = [cp for cp, value in enumerate(grapheme_break) if value in ("LV", "LVT")]
    first, last = syllables[0], syllables[-1]
    if len(syllables) != last - first + 1 or grapheme_break[first] != "LV":
        fail("the Hangul syllables (LV, LVT) are not one range starting with LV")
    lv = [cp for cp in syllables if grapheme_break[cp] == "LV"]
    period = lv[1] - lv[0]
    for cp in syllables:
        expected = "LV" if (cp - first) % period == 0 else "LVT"
        if grapheme_break[cp] != expected:
            fail(f"U+{cp:04X} is {grapheme_break[cp]}, not {expected} as every {period}th syllable")
    return first, last, period


def character_classes(ucd):
    grapheme_break = read_property(ucd / "auxiliary/GraphemeBreakProperty.txt")
    emoji_path = ucd / "emoji/emoji-data.txt"
    check_emoji_version(emoji_path)
    pictographic = read_property(emoji_path, {"Extended_Pictographic"})
    emoji = read_property(emoji_path, {"Emoji"})
    presentation = read_property(emoji_path, {"Emoji_Presentation"})
    east_asian = read_property(ucd / "EastAsianWidth.txt")
    category = read_property(ucd / "extracted/DerivedGeneralCategory.txt")
    ignorable = read_property(ucd / "DerivedCoreProperties.txt", {"Default_Ignorable_Code_Point"})
    hangul = hangul_syllables(grapheme_break)

    classes = bytearray(CODE_SPACE)
    for cp in range(CODE_SPACE):
        gcb = grapheme_break[cp]
        if gcb not in GRAPHEME_BREAK:
            fail(f"U+{cp:04X} has the grapheme break property {gcb}, which the tables do not know")
        if gcb == "LVT" and hangul[0] <= cp <= hangul[1]:
            gcb = "LV"
        if (category[cp] in ZERO_WIDTH_CATEGORIES and cp != SOFT_HYPHEN) or \
                grapheme_break[cp] in ("V", "T") or (ignorable[cp] and category[cp] == "Cn"):
            width = 0
        elif east_asian[cp] in ("W", "F") or presentation[cp]:
            width = 2
        else:
            width = 1
        classes[cp] = GRAPHEME_BREAK.index(gcb) | (EXTENDED_PICTOGRAPHIC_BIT if pictographic[cp] else 0) \
            | (EMOJI_BIT if emoji[cp] else 0) | (width << WIDTH_SHIFT)
    return classes, hangul


def runs_of(classes):
    runs = []
    for cp in range(CODE_SPACE):
        if cp == 0 or classes[cp] != classes[cp - 1]:
            runs.append((cp << 8) | classes[cp])
    return runs


def case_fold_runs(ucd):
    """(first, count, stride, offset) runs of simple case folding."""
    folds = {}
    path = ucd / "CaseFolding.txt"
    read_property(path)  # checks the version
    for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        if not line or line.startswith("#"):
            continue
        fields = [field.strip() for field in line.split(";")]
        if len(fields) < 3:
            fail(f"{path}:{number}: not a case folding line: {line}")
        if fields[1] in ("C", "S"):
            folds[int(fields[0], 16)] = int(fields[2], 16)
    runs = []
    for cp in sorted(folds):
        offset = folds[cp] - cp
        if runs:
            first, count, stride, run_offset = runs[-1]
            next_cp = first + count * stride
            if run_offset == offset and count == 1 and cp - first in (1, 2):
                runs[-1] = (first, 2, cp - first, offset)
                continue
            if run_offset == offset and count > 1 and cp == next_cp:
                runs[-1] = (first, count + 1, stride, offset)
                continue
        runs.append((cp, 1, 1, offset))
    for first, count, stride, offset in runs:
        if count > 0x3FF or not -0x110000 < offset < 0x110000:
            fail(f"the case folding run at U+{first:04X} does not fit its entry")
    return runs, folds


def two_stage_bytes(classes, block):
    blocks = {}
    for start in range(0, CODE_SPACE, block):
        blocks.setdefault(bytes(classes[start:start + block]), len(blocks))
    index_bytes = 1 if len(blocks) <= 256 else 2
    return (CODE_SPACE // block) * index_bytes + len(blocks) * block


def main():
    if len(sys.argv) != 3:
        fail("usage: make_unicode_tables.py UCD_FOLDER OUTPUT.cpp")
    ucd, output = Path(sys.argv[1]), Path(sys.argv[2])
    classes, hangul = character_classes(ucd)
    runs = runs_of(classes)
    folds, _ = case_fold_runs(ucd)
    smallest_two_stage = min(two_stage_bytes(classes, 1 << bits) for bits in range(5, 10))
    lines = [
        f"// Made by src/text/make_unicode_tables.py from the Unicode {VERSION} data; do not edit.",
        f"// characterRuns: {len(runs)} runs, {4 * len(runs)} bytes (a two-stage table of the same",
        f"// classes would take {smallest_two_stage} bytes at best); caseFoldRuns: {len(folds)} runs,",
        f"// {8 * len(folds)} bytes.",
        '#include "text/unicode_tables.h"',
        "",
        "namespace selfdoc::unicode_tables {",
        "",
        f"const uint32_t characterRuns[{len(runs)}] = {{"]
    for start in range(0, len(runs), 6):
        lines.append("    " + " ".join(f"0x{run:08X}," for run in runs[start:start + 6]))
    lines += ["};",
              f"const uint32_t characterRunCount = {len(runs)};",
              "",
              f"const char32_t hangulSyllableFirst = 0x{hangul[0]:04X};",
              f"const char32_t hangulSyllableLast = 0x{hangul[1]:04X};",
              f"const uint32_t hangulSyllablePeriod = {hangul[2]};",
              "",
              f"const CaseFoldRun caseFoldRuns[{len(folds)}] = {{"]
    for first, count, stride, offset in folds:
        lines.append(f"    {{0x{(first << 11) | ((count - 1) << 1) | (stride - 1):08X}, {offset}}},")
    lines += ["};",
              f"const uint32_t caseFoldRunCount = {len(folds)};",
              "",
              "}  // namespace selfdoc::unicode_tables",
              ""]
    text = "\n".join(lines)
    if not output.exists() or output.read_text(encoding="utf-8") != text:
        output.write_text(text, encoding="utf-8")


if __name__ == "__main__":
    main()
