#!/usr/bin/env python3
"""Writes a plain-text selfdoc document of a given size and line count.

    make_document.py OUTPUT [--bytes N] [--lines N]

Lines of prose of varying length, none wider than 80 cells (numbered, so that each screen differs),
with a colour code on every 50th line and the ten label marks ~#1 ... ~#0
spread evenly through the text, so that F1-F10 jump across all of it. The
text is the given number of bytes (LF line ends) to within one line.
"""

import argparse

WORDS = ("the quick brown fox jumps over a lazy dog while seven wizards box "
         "and quiet nymphs vex a jolly judge of sphinx quartz").split()


def lines_of(total_bytes, line_count):
    mean = total_bytes / line_count - 1  # without its LF
    written = 0
    label_every = line_count // 10
    for number in range(line_count):
        prefix = "%07d " % (number + 1)
        if number % label_every == label_every // 2 and number // label_every < 10:
            prefix += "~#%d" % ((number // label_every + 1) % 10)
        if number % 50 == 0:
            prefix += "~0E"
        # Lengths from 0.8 to 1.2 of the mean, the same pattern every 97
        # lines, and what earlier lines came short of the mean made up here;
        # none wider than the screen (codes take no room).
        wanted = int(mean * 0.8 + (number * 37 % 97) * mean * 0.4 / 96)
        wanted = max(0, wanted + int(number * (mean + 1) - written))
        wanted = min(wanted, 79 + len(prefix) - len(prefix.split(" ")[0]) - 1)
        words = []
        length = len(prefix)
        index = number
        while length < wanted:
            word = WORDS[index % len(WORDS)]
            words.append(word)
            length += len(word) + 1
            index += 7
        line = (prefix + " ".join(words))[:max(wanted, len(prefix))]
        written += len(line) + 1
        yield line


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("output")
    parser.add_argument("--bytes", type=int, default=64 << 20)
    parser.add_argument("--lines", type=int, default=1_000_000)
    arguments = parser.parse_args()
    with open(arguments.output, "w", encoding="ascii", newline="\n") as out:
        for line in lines_of(arguments.bytes, arguments.lines):
            out.write(line + "\n")


if __name__ == "__main__":
    main()
