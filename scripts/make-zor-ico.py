#!/usr/bin/env python3
"""Draws the terminal's icon, resources/zor.ico: a blue rounded plate with a white rising
price line, at 16, 32, 48 and 256 pixels (PNG images inside the ICO container)."""
import math
import struct
import sys
import zlib


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def pixel(x, y):
    """RGBA of the icon at unit coordinates (0..1)."""
    r = 0.18
    cx, cy = min(max(x, r), 1 - r), min(max(y, r), 1 - r)
    outside = math.hypot(x - cx, y - cy) - r
    if outside > 0.01:
        return (0, 0, 0, 0)
    alpha = 255 if outside < -0.01 else int(255 * (0.01 - outside) / 0.02)
    top, bottom = (40, 110, 190), (15, 50, 110)
    base = [int(top[i] + (bottom[i] - top[i]) * y) for i in range(3)]
    line = [(0.18, 0.72), (0.40, 0.50), (0.55, 0.62), (0.82, 0.28)]
    d = min(segment_distance(x, y, *line[i], *line[i + 1]) for i in range(len(line) - 1))
    ink = max(0.0, min(1.0, (0.06 - d) / 0.02))
    color = [int(base[i] + (255 - base[i]) * ink) for i in range(3)]
    return (*color, alpha)


def png(size):
    rows = b""
    for row in range(size):
        rows += b"\0" + b"".join(bytes(pixel((col + 0.5) / size, (row + 0.5) / size)) for col in range(size))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")


def main(path):
    sizes = [16, 32, 48, 256]
    images = [png(s) for s in sizes]
    out = struct.pack("<HHH", 0, 1, len(sizes))
    offset = 6 + 16 * len(sizes)
    for size, image in zip(sizes, images):
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    with open(path, "wb") as f:
        f.write(out + b"".join(images))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "resources/zor.ico")
