#!/usr/bin/env python3
"""The size figures the docs state against the one definition of them,
src/document/image_limits.h: each figure that header defines stands, with
thousands separators, in docs/image.md, the README, the man page and the
manual, so that none of them can keep a limit the code no longer has."""
import re
import sys
from pathlib import Path

root = Path(sys.argv[1])
header = (root / "src/document/image_limits.h").read_text()


def constant(name):
    match = re.search(r"constexpr uint\d+_t " + name + r" = ([^;]+);", header)
    if not match:
        sys.exit(f"image_limits.h defines no {name}")
    text = match.group(1).replace("'", "").replace("u", "")
    return int(eval(text, {}))  # shifts and literals only


figures = {
    "HOSTED_MAX_TEXT_LENGTH": constant("HOSTED_MAX_TEXT_LENGTH"),
    "HOSTED_MAX_LINES": constant("HOSTED_MAX_LINES"),
    "WEB_MAX_TEXT_LENGTH": constant("WEB_MAX_TEXT_LENGTH"),
}
if constant("IMAGE_FORMAT_VERSION") != 3:
    sys.exit("the docs describe format version 3; describe the new version")
documents = ["docs/image.md", "README.md", "docs/selfdoc.1", "docs/manual.txt"]
failures = []
for document in documents:
    text = re.sub(r"\s+", " ", (root / document).read_text())
    for name, value in figures.items():
        if f"{value:,}" not in text:
            failures.append(f"{document} does not state {name} ({value:,})")
for failure in failures:
    print(failure)
sys.exit(1 if failures else 0)
