#!/usr/bin/env python3
"""Draws the include graph of src/ folder by folder and checks its direction.

Each folder of src/ is a layer; a folder may include only itself and the
folders below it. With --check the script prints every include that points
up the stack and exits 1 if there is one.

usage: include_graph.py [--check] [SRC_DIR]
"""
import os
import re
import sys

# Bottom to top. A folder may include the folders listed before it.
LAYERS = [
    "platform/sys",
    "platform/kit",
    "platform/gfx",
    "platform/term",
    "design",
    "layout",
    "output",
    "jobs",
    "shell",
    "cli",
    ".",
]
# Folders on the same level that must not include each other.
PEERS = [{"platform/kit", "platform/gfx"}, {"shell", "cli"}]

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def folder_of(path):
    """The layer a path below src/ belongs to: its longest listed folder."""
    for layer in sorted(LAYERS, key=len, reverse=True):
        if layer != "." and path.startswith(layer + "/"):
            return layer
    return "."


def main(argv):
    check = "--check" in argv
    args = [a for a in argv if not a.startswith("--")]
    src = args[0] if args else os.path.join(os.path.dirname(__file__), "..", "src")
    edges = {}
    for root, _, files in os.walk(src):
        for name in files:
            if not name.endswith((".cpp", ".hpp")):
                continue
            full = os.path.join(root, name)
            rel = os.path.relpath(full, src)
            here = folder_of(rel)
            with open(full, encoding="utf-8") as f:
                for line in f:
                    m = INCLUDE.match(line)
                    if not m or "/" not in m.group(1):
                        continue
                    there = folder_of(m.group(1))
                    if there != here:
                        edges.setdefault((here, there), []).append(f"{rel} -> {m.group(1)}")
    rank = {layer: i for i, layer in enumerate(LAYERS)}
    bad = []
    for (a, b), uses in sorted(edges.items()):
        up = rank.get(b, len(LAYERS)) > rank.get(a, len(LAYERS))
        peer = any(a in p and b in p for p in PEERS)
        mark = "  UP" if up or peer else ""
        print(f"{a:14} -> {b:14} {len(uses):3} includes{mark}")
        if up or peer:
            bad.extend(uses)
    if check and bad:
        print("\nIncludes that point up the stack:")
        for use in bad:
            print("  " + use)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
