#!/usr/bin/env python3
"""Checks that each source file under src/ is named in one place of the build.

A file that two builds compile (a library and a static stub, the web
program and a test module) belongs to one list of src/sources.cmake, which
both builds take, so that a file added to a folder, or taken out of it,
changes one list. Fails (exit 1, one line per file) on a file of src/ that
CMake files under src/, tests/ or cmake/ or the top-level CMakeLists.txt
name more than once.

Usage: sources_listed_once.py SOURCE_ROOT
"""
import re
import sys
from pathlib import Path

# A path ending in a source file's name, with any variable before it.
SOURCE = re.compile(r"[A-Za-z0-9_./${}-]*\.(?:cpp|S)\b")
VARIABLE = re.compile(r"^(?:\$\{[A-Za-z0-9_]+\}/)+")
COMMENT = re.compile(r"#.*$")


def cmake_files(root):
    files = [root / "CMakeLists.txt"]
    for folder in ("src", "tests", "cmake"):
        files += sorted((root / folder).rglob("CMakeLists.txt"))
        files += sorted((root / folder).rglob("*.cmake"))
    return files


def resolve(name, cmake_file, root):
    """The file under src/ that NAME in CMAKE_FILE stands for, or None."""
    rest = VARIABLE.sub("", name)
    if "$" in rest:
        return None
    for candidate in (cmake_file.parent / rest, root / rest, root / "src" / rest):
        if candidate.is_file():
            path = candidate.resolve()
            if (root / "src").resolve() in path.parents:
                return path.relative_to(root.resolve()).as_posix()
    return None


def main():
    root = Path(sys.argv[1])
    places = {}
    for cmake_file in cmake_files(root):
        text = cmake_file.read_text(encoding="utf-8")
        for number, line in enumerate(text.splitlines(), 1):
            for name in SOURCE.findall(COMMENT.sub("", line)):
                source = resolve(name, cmake_file, root)
                if source:
                    where = f"{cmake_file.relative_to(root).as_posix()}:{number}"
                    places.setdefault(source, []).append(where)
    faults = [f"{source} is named in {len(where)} places: {', '.join(where)} (list it once, "
              "in src/sources.cmake when more than one build compiles it)"
              for source, where in sorted(places.items()) if len(where) > 1]
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
