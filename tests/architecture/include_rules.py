#!/usr/bin/env python3
"""Checks the folders of src/ against the table of docs/architecture.md.

Fails (exit 1, one line per finding) on an include the table does not allow,
on a cycle between folders, on a folder the table does not list, and on a
folder holding more than a quarter of the source lines under src/.

Usage: include_rules.py SOURCE_ROOT
"""
import re
import sys
from pathlib import Path

SOURCE_SUFFIXES = {".h", ".cpp", ".S", ".js", ".css", ".html"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)
ROW = re.compile(r"^\|\s*`([a-z0-9_/]+)/`\s*\|[^|]*\|([^|]*)\|\s*$")


def read_table(architecture):
    """The table's rows: folder -> the folders it may include."""
    allowed = {}
    for line in architecture.read_text(encoding="utf-8").splitlines():
        match = ROW.match(line)
        if match:
            allowed[match.group(1)] = set(re.findall(r"`([a-z0-9_/]+)/`", match.group(2)))
    return allowed


def source_files(src):
    return sorted(p for p in src.rglob("*") if p.is_file() and p.suffix in SOURCE_SUFFIXES)


def folder_of(path, src):
    return path.parent.relative_to(src).as_posix()


def include_graph(src, files):
    """(folder, included folder) -> the first place that includes it."""
    edges = {}
    for path in files:
        if path.suffix not in {".h", ".cpp", ".S"}:
            continue
        folder = folder_of(path, src)
        text = path.read_text(encoding="utf-8", errors="replace")
        for match in INCLUDE.finditer(text):
            included = match.group(1)
            target = folder if "/" not in included else included.rsplit("/", 1)[0]
            if target == folder:
                continue
            line = text.count("\n", 0, match.start()) + 1
            edges.setdefault((folder, target), f"{path.relative_to(src.parent)}:{line}")
    return edges


def find_cycle(edges):
    """A cycle of folders as a list, or None."""
    graph = {}
    for source, target in edges:
        graph.setdefault(source, set()).add(target)
    state = {}
    stack = []

    def visit(node):
        state[node] = "open"
        stack.append(node)
        for nxt in sorted(graph.get(node, ())):
            if state.get(nxt) == "open":
                return stack[stack.index(nxt):] + [nxt]
            if nxt not in state:
                found = visit(nxt)
                if found:
                    return found
        stack.pop()
        state[node] = "done"
        return None

    for node in sorted(graph):
        if node not in state:
            found = visit(node)
            if found:
                return found
    return None


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    root = Path(sys.argv[1])
    src = root / "src"
    architecture = root / "docs" / "architecture.md"
    allowed = read_table(architecture)
    if not allowed:
        print(f"{architecture}: no folder table found")
        return 1
    files = source_files(src)
    problems = []

    folders = {folder_of(p, src) for p in files} - {"."}
    for folder in sorted(folders - set(allowed)):
        problems.append(f"src/{folder}/: not in the folder table of {architecture.name}")
    for folder in sorted(set(allowed) - folders):
        problems.append(f"{architecture.name}: lists {folder}/, which holds no source file")

    edges = include_graph(src, files)
    for (source, target), place in sorted(edges.items()):
        if source in allowed and target not in allowed[source]:
            problems.append(f"{place}: {source}/ includes {target}/, which the table does not allow")

    cycle = find_cycle(edges)
    if cycle:
        problems.append("folders include each other in a cycle: " + " -> ".join(cycle))

    lines = {}
    for path in files:
        folder = folder_of(path, src)
        count = path.read_bytes().count(b"\n")
        lines[folder] = lines.get(folder, 0) + count
    total = sum(lines.values())
    for folder, count in sorted(lines.items()):
        if count * 4 > total:
            problems.append(f"src/{folder}/ holds {count} of the {total} source lines under src/, "
                            "more than a quarter: split it")

    for problem in problems:
        print(problem)
    if not problems:
        print(f"include_rules: {len(folders)} folders, {len(edges)} folder includes, "
              f"{total} source lines: as the table says")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
