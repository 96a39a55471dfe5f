#!/usr/bin/env python3
"""Draws the home-screen icons of the web app: the white dot with the four shapes flying at
it, on the game's night sky. Usage: make_icons.py OUT_DIR"""
import math
import struct
import sys
import zlib

SKY = (5, 6, 15)
DOT = (255, 255, 255)
# The four shape colours of the game, far apart for colour-blind players too.
SHAPES = [((255, 176, 0), "square", (-0.30, 0.28)), ((0, 190, 255), "diamond", (0.30, 0.28)),
          ((255, 90, 160), "circle", (-0.30, -0.28)), ((120, 230, 90), "triangle", (0.30, -0.28))]


def inside(kind, x, y, r):
    if kind == "square":
        return abs(x) <= r and abs(y) <= r
    if kind == "diamond":
        return abs(x) + abs(y) <= r * 1.3
    if kind == "circle":
        return x * x + y * y <= r * r
    # An upward triangle.
    return y >= -r * 0.8 and abs(x) <= (r - y) * 0.62 and y <= r


def colour_at(u, v, safe):
    """u, v in -1..1 (v up); `safe` shrinks the drawing into a maskable icon's safe circle."""
    u, v = u / safe, v / safe
    if u * u + v * v <= 0.16 * 0.16:
        return DOT
    glow = max(0.0, 1.0 - math.hypot(u, v) / 0.32)
    for colour, kind, (cx, cy) in SHAPES:
        if inside(kind, u - cx * 1.9, v - cy * 1.9, 0.13):
            return colour
    return tuple(int(s + (d - s) * glow * 0.35) for s, d in zip(SKY, DOT))


def icon(size, safe=1.0):
    samples = 3  # supersampling for smooth edges
    rows = []
    for py in range(size):
        row = bytearray([0])
        for px in range(size):
            acc = [0, 0, 0]
            for sy in range(samples):
                for sx in range(samples):
                    u = ((px + (sx + 0.5) / samples) / size) * 2 - 1
                    v = 1 - ((py + (sy + 0.5) / samples) / size) * 2
                    c = colour_at(u, v, safe)
                    for i in range(3):
                        acc[i] += c[i]
            row += bytes(int(a / samples ** 2) for a in acc)
        rows.append(bytes(row))
    raw = b"".join(rows)

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data))

    header = struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
            chunk(b"IEND", b""))


def main():
    out = sys.argv[1]
    for name, size, safe in [("icon-192.png", 192, 1.0), ("icon-512.png", 512, 1.0),
                             ("icon-maskable-512.png", 512, 0.8 / 1.0)]:
        with open(f"{out}/{name}", "wb") as f:
            f.write(icon(size, safe))


if __name__ == "__main__":
    main()
