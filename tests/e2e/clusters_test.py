#!/usr/bin/env python3
"""The terminal renderer with grapheme clusters in real terminals: a
screen of Chinese, Japanese, Greek, Russian, Polish and emoji drawn
through writeCluster (cluster_screen_print) shows in tmux, and in GNU
screen in tmux, as `replay --screen text` would print it. Rows of the
scripts agree cell for cell; on the emoji row, whose sequences terminals
count apart, what comes after them stands where it belongs.

    clusters_test.py --program PATH (tmux | screen)
"""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import terminal_view_test as terminal  # noqa: E402


def run(program, host):
    session = terminal.Session(None, "clusters-" + host,
                               host="tmux" if host == "tmux" else "screen")
    try:
        dump = os.path.join(session.dir, "dump.txt")
        session.start("%s %s; sleep 60" % (program, dump))
        session.wait_for(lambda: None if os.path.exists(dump) and
                         open(dump, encoding="utf-8").read().count("\n") == 25
                         else "no dump yet", "the dump")
        want = [line.rstrip() for line in open(dump, encoding="utf-8").read().split("\n")[:25]]

        def check():
            got = [line.rstrip() for line in
                   session.tmux("capture-pane", "-p", "-N").rstrip("\n").split("\n")]
            got += [""] * (25 - len(got))
            for row in range(25):
                if "😀" in want[row]:
                    # What follows the emoji stands at its column.
                    if not got[row].endswith("|end"):
                        return "row %d: %r, want it to end in |end" % (row, got[row])
                    continue
                if got[row] != want[row]:
                    return "row %d:\n got %r\nwant %r" % (row, got[row], want[row])
            if session.cursor() != (24, 79):
                return "cursor at %r, want (24, 79)" % (session.cursor(),)
            return None
        session.wait_for(check, "the screen of clusters in " + host)
    finally:
        session.stop()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("host", choices=["tmux", "screen"])
    arguments = parser.parse_args()
    try:
        run(os.path.abspath(arguments.program), arguments.host)
    except terminal.Failure as failure:
        print("FAIL", failure, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
