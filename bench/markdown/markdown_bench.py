#!/usr/bin/env python3
"""Times the Markdown conversion and measures its memory.

- the time of `selfdoc convert` on one line of 1 MB (of `*a* `, of `&amp;`)
  and on 100,000 `&#x1F600;` on one line and on lines of their own: the
  conversion's time must grow with the input, not with its square;
- the peak resident memory of `check`, `convert` and `build` (the tool
  process, from getrusage of the child) on a 1 MB Markdown document: at
  most 10 x the input;
- `selfdoc convert` on a 50 KB README against Debian's `cmark-gfm -t
  plaintext` on it: at most 2 x.

    python3 bench/markdown/markdown_bench.py --selfdoc build/release/bin/selfdoc
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
MB = 1000 * 1000  # the tool reads documents of up to 1 MiB


def run(command):
    """Runs `command`; answers (seconds, exit status)."""
    start = time.perf_counter()
    status = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode
    return time.perf_counter() - start, status


def peak_memory(command, work):
    """The peak resident memory of `command`'s processes in bytes, and its
    exit status, through GNU time: a child of this script would count the
    script's own memory (Linux keeps the peak of a process across exec)."""
    report = os.path.join(work, "time-report")
    status = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report] + command,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode
    with open(report) as f:
        kilobytes = int(f.read().split()[-1])
    return kilobytes * 1024, status


def best_of(command, repeats):
    times = []
    for _ in range(repeats):
        seconds, _ = run(command)
        times.append(seconds)
    return statistics.median(times)


def readme_of(size):
    """The project's own Markdown (README and docs) repeated to `size` bytes."""
    parts = []
    for name in ["README.md", "docs/architecture.md", "docs/example.md"]:
        path = os.path.join(ROOT, name)
        if os.path.exists(path):
            with open(path, encoding="utf-8") as f:
                parts.append(f.read())
    text = "\n".join(parts)
    out = text
    while len(out.encode()) < size:
        out += "\n" + text
    return out.encode()[:size].decode("utf-8", "ignore")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--selfdoc", default=os.path.join(ROOT, "build/release/bin/selfdoc"))
    parser.add_argument("--repeats", type=int, default=5)
    args = parser.parse_args()
    selfdoc = os.path.abspath(args.selfdoc)
    work = tempfile.mkdtemp(prefix="markdown-bench-")
    try:
        def write(name, text):
            path = os.path.join(work, name)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
            return path

        out = os.path.join(work, "out")
        print("time of `selfdoc convert` (a time that grows with the square shows here)")
        lines = {
            "1 MB line of '*a* '": "*a* " * (MB // 4 - 1) + "\n",
            "1 MB line of '&amp;'": "&amp;" * (MB // 5 - 1) + "\n",
            "100,000 '&#x1F600;' on one line": "&#x1F600;" * 100000 + "\n",
            "100,000 '&#x1F600;' a line each": "&#x1F600;\n" * 100000,
            "1 MB of the README": readme_of(MB),
        }
        for label, text in lines.items():
            path = write("line.md", text)
            seconds, status = run([selfdoc, "convert", path, "-o", out])
            print(f"  {label:34} {seconds * 1000:9.1f} ms" + (f"  (exit {status})" if status else ""))

        print("peak memory of the tool on 1 MB of Markdown (target: 10 x the input)")
        if not os.path.exists("/usr/bin/time"):
            print("  GNU time is not installed (apt-get install time)")
            return
        inputs = {"an empty document": "", "1 MB of the README": readme_of(MB),
                  "1 MB line of '*a* '": "*a* " * (MB // 4)}
        for label, text in inputs.items():
            path = write("big.md", text)
            size = os.path.getsize(path)
            for command in (["check", path], ["convert", path, "-o", out],
                            ["build", path, "-o", out]):
                rss, status = peak_memory([selfdoc] + command, work)
                times = f"{rss / size:5.1f} x" if size else "       "
                print(f"  {label:22} {command[0]:8} {rss / MB:7.1f} MB  {times}  (exit {status})")

        print("a 50 KB README: `selfdoc convert` (to standard output, as cmark-gfm writes, and to a")
        print("file, which it replaces only once written and synced) against `cmark-gfm -t plaintext`")
        path = write("readme.md", readme_of(50 * 1000))
        cmark = shutil.which("cmark-gfm")
        theirs = best_of([cmark, "-t", "plaintext", path], args.repeats) if cmark else None
        for label, to in (("-o -", "-"), ("-o FILE", out)):
            ours = best_of([selfdoc, "convert", path, "-o", to], args.repeats)
            if theirs:
                print(f"  selfdoc convert {label:8} {ours * 1000:.1f} ms, cmark-gfm {theirs * 1000:.1f} ms: "
                      f"{ours / theirs:.2f} x (target: at most 2 x)")
            else:
                print(f"  selfdoc convert {label:8} {ours * 1000:.1f} ms; cmark-gfm is not installed "
                      "(apt-get install cmark-gfm)")
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    sys.exit(main())
