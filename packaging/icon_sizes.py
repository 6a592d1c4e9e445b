#!/usr/bin/env python3
"""Scales the application icon down to the hicolor theme's sizes for the package.

Usage: icon_sizes.py SOURCE.png OUTPUT_DIR SIZE...
Writes OUTPUT_DIR/SIZExSIZE/apps/velmora.png for each SIZE (python3-pil, Lanczos filter).
The PNG files carry no time stamp, so the same source gives the same bytes."""
import sys
from pathlib import Path

from PIL import Image


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    source = Image.open(sys.argv[1]).convert("RGBA")
    output = Path(sys.argv[2])
    for size in (int(text) for text in sys.argv[3:]):
        if size > source.width or size > source.height:
            sys.exit(f"icon_sizes.py: {size} px is larger than the {source.width} px source")
        folder = output / f"{size}x{size}" / "apps"
        folder.mkdir(parents=True, exist_ok=True)
        icon = source if size == source.width else source.resize((size, size), Image.LANCZOS)
        icon.save(folder / "velmora.png", optimize=True)


if __name__ == "__main__":
    main()
