#!/usr/bin/env python3
"""Draws the application icon (velmora.png): a dark rounded tile with a window bar, a log
line and a progress bar two-thirds full. Standard library only; run it again after a change.

The shapes are laid out on a 64-unit grid and drawn at 256 pixels, each pixel the average of
4 x 4 samples so that edges are smooth; the build scales this master down to the hicolor
sizes (icon_sizes.py)."""
import struct
import sys
import zlib
from pathlib import Path

SIZE = 256
GRID = 64
SAMPLES = 4


def inside_rounded(x, y, left, top, right, bottom, radius):
    cx = min(max(x, left + radius), right - radius)
    cy = min(max(y, top + radius), bottom - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2 and left <= x <= right and top <= y <= bottom


def colour_at(px, py):
    if not inside_rounded(px, py, 2, 2, 62, 62, 10):
        return (0, 0, 0, 0)
    if 48 <= px <= 54 and 6 <= py <= 10:
        return (230, 236, 244, 255)  # close box, drawn over the title bar
    if 2 <= py < 14:
        return (52, 120, 196, 255)  # title bar
    if inside_rounded(px, py, 10, 38, 54, 50, 3):
        if px < 10 + 44 * 2 / 3:
            return (86, 196, 120, 255)  # progress done
        return (70, 78, 92, 255)  # progress to go
    if 10 <= px <= 44 and 22 <= py <= 26:
        return (200, 206, 214, 255)  # caption line
    if 10 <= px <= 32 and 30 <= py <= 33:
        return (150, 158, 170, 255)  # task line
    return (36, 42, 54, 255)


def pixel(x, y):
    # Colours are averaged weighted by their alpha, so that a transparent sample does not
    # darken the edge.
    scale = GRID / SIZE
    totals = [0, 0, 0, 0]
    for sy in range(SAMPLES):
        for sx in range(SAMPLES):
            r, g, b, a = colour_at((x + (sx + 0.5) / SAMPLES) * scale,
                                   (y + (sy + 0.5) / SAMPLES) * scale)
            totals[0] += r * a
            totals[1] += g * a
            totals[2] += b * a
            totals[3] += a
    alpha = totals[3]
    if alpha == 0:
        return (0, 0, 0, 0)
    return (round(totals[0] / alpha), round(totals[1] / alpha), round(totals[2] / alpha),
            round(alpha / (SAMPLES * SAMPLES)))


def png(width, height, rows):
    raw = b"".join(b"\x00" + bytes(v for p in row for v in p) for row in rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def main():
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).with_name("velmora.png")
    rows = [[pixel(x, y) for x in range(SIZE)] for y in range(SIZE)]
    out.write_bytes(png(SIZE, SIZE, rows))


if __name__ == "__main__":
    main()
