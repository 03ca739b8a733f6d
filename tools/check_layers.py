#!/usr/bin/env python3
"""The layer check: every #include "..." of a source file runs down the module graph.

The build writes the graph (CMakeLists.txt, tessaly_layer and engine_module) to a layers file, one
line per folder: the folder, then every folder it may include, itself and its dependencies
transitively. A file belongs to the longest folder of the file that holds it; an include belongs to
the longest folder of the file that holds its path, or to the path's first component when no line
names it (proj.linux/, tests/). An include of a folder the file's line does not list is an error, so
an include that runs back up the graph fails the build.

Usage: check_layers.py LAYERS_FILE SOURCE_ROOT
Exit status 0 when every include is allowed, 1 (with one line per offending include) otherwise.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
SOURCE_SUFFIXES = (".cpp", ".hpp", ".h", ".cc")


def read_layers(path):
    """{folder: set of folders it may include}."""
    layers = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            parts = line.split()
            if parts:
                layers[parts[0]] = set(parts)
    return layers


def owner(path, layers):
    """The longest layer folder holding `path` (a path relative to the root), else its first part."""
    best = None
    for folder in layers:
        if path.startswith(folder + "/") and (best is None or len(folder) > len(best)):
            best = folder
    return best if best is not None else path.split("/", 1)[0]


def allowed(include_owner, permitted):
    # "engine" in a game folder's line admits every engine module.
    return any(include_owner == p or include_owner.startswith(p + "/") for p in permitted)


def check_file(root, rel, layers):
    """Problems of one file (relative path), as 'file:line: message' strings."""
    layer = owner(rel, layers)
    permitted = layers.get(layer)
    if permitted is None:
        return []
    problems = []
    with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            target = m.group(1)
            if "/" not in target:  # a file next to this one
                continue
            target_owner = owner(target, layers)
            if not allowed(target_owner, permitted):
                problems.append(
                    f"{rel}:{number}: {layer} may not include \"{target}\" ({target_owner} is not below it; "
                    f"{layer} may use: {' '.join(sorted(permitted - {layer})) or 'nothing'})")
    return problems


def check_tree(root, layers):
    problems = []
    for folder in sorted(layers):
        base = os.path.join(root, folder)
        for dirpath, _, files in os.walk(base):
            for name in sorted(files):
                if not name.endswith(SOURCE_SUFFIXES):
                    continue
                rel = os.path.relpath(os.path.join(dirpath, name), root).replace(os.sep, "/")
                if owner(rel, layers) == folder:
                    problems.extend(check_file(root, rel, layers))
    return problems


def main(argv):
    if len(argv) != 3:
        print("usage: check_layers.py LAYERS_FILE SOURCE_ROOT", file=sys.stderr)
        return 2
    problems = check_tree(argv[2], read_layers(argv[1]))
    for p in problems:
        print(f"error: {p}", file=sys.stderr)
    if problems:
        print(f"layer check: {len(problems)} include(s) run back up the module graph (docs/architecture.md)",
              file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
