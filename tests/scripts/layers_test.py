#!/usr/bin/env python3
"""Checks that no source includes a header of a higher layer.

The layers are the folders of src/ in the order src/CMakeLists.txt adds them; a folder inside
one of them (ui/qt, ui/win32) sits above it, and two such folders never include each other.
Usage: layers_test.py SOURCE_DIR
"""
import re
import sys
from pathlib import Path

src = Path(sys.argv[1]) / "src"
order = re.findall(r"^\s*add_subdirectory\((\w+)\)", (src / "CMakeLists.txt").read_text(), re.M)
if not order:
    sys.exit("no add_subdirectory lines in src/CMakeLists.txt")


def place(folder):
    """(layer index, sub-folder or None) of a folder below src/, or None outside the layers."""
    parts = Path(folder).parts
    if not parts or parts[0] not in order:
        return None
    return order.index(parts[0]), (parts[1] if len(parts) > 1 else None)


include = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
faults = []
for file in sorted(src.rglob("*")):
    if file.suffix not in (".h", ".cpp", ".ui") or not file.is_file():
        continue
    own = place(file.parent.relative_to(src))
    if own is None:
        faults.append(f"{file.relative_to(src)}: outside every layer folder")
        continue
    text = file.read_text(encoding="utf-8")
    names = include.findall(text) + re.findall(r"<header>([^<]+)</header>", text)
    for name in names:
        target = place(Path(name).parent)
        if target is None:
            continue
        higher = target[0] > own[0]
        sibling = target[0] == own[0] and target[1] is not None and target[1] != own[1]
        if higher or sibling:
            faults.append(f"{file.relative_to(src)} includes {name}")

for fault in faults:
    print(fault)
print(f"{len(faults)} includes of a higher layer in {len(order)} layers")
sys.exit(1 if faults else 0)
