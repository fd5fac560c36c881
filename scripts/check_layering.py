#!/usr/bin/env python3
"""Fails when an include crosses the layering of the source tree.

Every include form counts (quoted, angle, relative): each is resolved to a
file of the tree the way the compiler finds it, and files that are no part
of the tree (system headers) are left alone.

  platform/            the device API and its emulated implementation
  common/              on platform/ (never platform/emulated/)
  KivTools/, KivWakeUp/, KivToolsShortCut/
                       on common/ and platform/; never each other
  KivTools/rules/      the programs' rules that explain a device: on common/
                       and platform/ alone, no other folder of KivTools/
  emulator/            on platform/, common/ and KivTools/rules/; no other
                       program code
  tests/support/       the fixtures: anything
  tests/, bench/       anything

A program's tests may also use tests/support/, through headers that bring
no platform/emulated/ header with them, however deep: the fixtures give
program tests types of their own. No folder includes another that includes
it back, however far around (a folder of KivTools/ counts with its
subfolders).

The services of platform/emulated/ stand on floors (SERVICE_FLOORS, lowest
first): a service includes only those of lower floors, none beside or above
it, and every service folder is on a floor.

  check_layering.py [SOURCE_ROOT]
"""

import os
import re
import sys
from pathlib import PurePosixPath

PROGRAMS = ("KivTools", "KivWakeUp", "KivToolsShortCut")
RULES = "KivTools/rules"
SCANNED = ("common", "platform", *PROGRAMS, "emulator", "tests", "bench")
EMULATED = "platform/emulated"
SERVICE_FLOORS = (
    ("storage",),
    ("ipc",),
    ("clock",),
    ("process",),
    ("toolkit", "telephony", "pim", "devices"),
    ("shell",),
)
FLOOR = {service: n for n, floor in enumerate(SERVICE_FLOORS) for service in floor}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def top(path):
    return path.split("/", 1)[0]


def under(path, folder):
    return path == folder or path.startswith(folder + "/")


def is_test(path):
    return re.search(r"_test(_util)?\.(cc|h)$|_test_fixture\.h$", path) is not None


def resolve(files, including, kind, target):
    """The tree-relative path an include names, or None outside the tree."""
    candidates = []
    if kind == '"':
        candidates.append(os.path.join(os.path.dirname(including), target))
    candidates.append(target)
    for candidate in candidates:
        path = os.path.normpath(candidate).replace(os.sep, "/")
        if path.startswith("../"):
            continue
        if path in files:
            return path
    return None


def allowed(source, target):
    """None when source may include target, else why not."""
    if under(target, "tests/support") and (is_test(source) or top(source) in ("tests", "bench")):
        return None
    owner = top(source)
    if owner in ("tests", "bench"):
        return None
    to = top(target)
    if owner == "platform":
        if to == "platform":
            return None
        return "platform/ knows no program code, emulator or tests"
    if under(target, "platform/emulated"):
        if owner == "emulator":
            return None
        return "program code uses platform/ and tests/support/, never platform/emulated/"
    if owner == "common":
        if to in ("common", "platform"):
            return None
        return "common/ stands on platform/ alone"
    if under(source, RULES) and to == "KivTools" and not under(target, RULES):
        return "KivTools/rules/ stands on common/ and platform/ alone"
    if owner in PROGRAMS:
        if to in (owner, "common", "platform"):
            return None
        if to in PROGRAMS:
            return "the programs never include each other"
        return "program code uses platform/ and tests/support/"
    if owner == "emulator":
        if to in ("emulator", "common", "platform") or under(target, RULES):
            return None
        return "emulator/ includes no program code but KivTools/rules/, and no tests"
    return None


def service_of(path):
    """The service folder of platform/emulated/ a file is in ("" for none)."""
    parts = path.split("/")
    return parts[2] if len(parts) > 3 else ""


def service_order(source, target):
    """None when a file of one service may include one of another, else why not."""
    if not (under(source, EMULATED) and under(target, EMULATED)):
        return None
    a, b = service_of(source), service_of(target)
    if a == b:
        return None
    for service in (a, b):
        if service not in FLOOR:
            name = f"{EMULATED}/{service}/" if service else f"a file directly in {EMULATED}/"
            return f"{name} is on no floor of SERVICE_FLOORS in scripts/check_layering.py"
    if FLOOR[b] >= FLOOR[a]:
        return f"{EMULATED}/{a}/ includes only services below it, and {b}/ is not"
    return None


def program_test(path):
    return is_test(path) and top(path) in ("common", *PROGRAMS)


def emulated_chain(includes, start):
    """The shortest include chain from start to a platform/emulated/ header, or None."""
    parent = {start: None}
    queue = [start]
    for path in queue:
        if under(path, EMULATED):
            chain = []
            while path is not None:
                chain.append(path)
                path = parent[path]
            return chain[::-1]
        for _, target in includes.get(path, ()):
            if target not in parent:
                parent[target] = path
                queue.append(target)
    return None


def folder_of(path):
    """The node of the folder graph a file belongs to, or None."""
    if top(path) in ("tests", "bench"):
        return None
    parts = path.split("/")[:-1]
    if parts[0] == "KivTools" and len(parts) > 2:
        parts = parts[:2]
    return "/".join(parts)


def find_cycle(edges):
    """One cycle of the graph as a list of nodes, or None."""
    graph = {}
    for a, b in edges:
        graph.setdefault(a, set()).add(b)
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


def sources(root):
    for folder in SCANNED:
        for dirpath, dirnames, filenames in os.walk(os.path.join(root, folder)):
            dirnames[:] = sorted(d for d in dirnames if d != "node_modules")
            for name in sorted(filenames):
                if name.endswith((".cc", ".h")):
                    full = os.path.join(dirpath, name)
                    yield os.path.relpath(full, root).replace(os.sep, "/")


def read_includes(root, files, source):
    """(line number, tree path) of each include of source that names a file of the tree."""
    with open(os.path.join(root, source), encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            match = INCLUDE.match(line)
            if match:
                target = resolve(files, source, match.group(1), match.group(2))
                if target is not None:
                    yield number, target


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    root = os.path.abspath(root)
    problems = []
    edges = set()
    files = set(sources(root))
    includes = {source: list(read_includes(root, files, source)) for source in sorted(files)}
    for source, found in includes.items():
        for number, target in found:
            why = allowed(source, target) or service_order(source, target)
            if why:
                problems.append(f"{source}:{number} includes {target}: {why}")
            elif program_test(source) and under(target, "tests/support"):
                chain = emulated_chain(includes, target)
                if chain:
                    problems.append(
                        f"{source}:{number} includes {target}, which brings "
                        + " -> ".join(chain[1:])
                        + ": program tests use the fixtures' own types, never emulated ones"
                    )
            a, b = folder_of(source), folder_of(target)
            if a and b and a != b:
                edges.add((a, b))
    cycle = find_cycle(edges)
    if cycle:
        problems.append("folders include each other in a cycle: " + " -> ".join(cycle))
    for problem in problems:
        print("layering: " + problem, file=sys.stderr)
    if problems:
        return 1
    print("layering: clean")
    return 0


if __name__ == "__main__":
    sys.exit(main())
