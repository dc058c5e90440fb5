#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Draws splash.bmp, the 128 x 64 monochrome start-up screen that the
examples pack: a frame, the word "mivo", a wave and a dithered bar, and
splash.png, the same screen as an OLED shows it, ink lit white on black,
for the examples that convert a picture, and splash.art, that screen as
text, '#' for ink, which the firmware that prints it must match. Run it from this folder to redraw
the committed files; the output is the same on every run."""

import math
import struct
import zlib

WIDTH, HEIGHT = 128, 64

GLYPHS = {
    "m": [".....", ".....", "##.#.", "#.#.#", "#.#.#", "#.#.#", "#.#.#"],
    "i": ["..#..", ".....", ".##..", "..#..", "..#..", "..#..", ".###."],
    "v": [".....", ".....", "#...#", "#...#", "#...#", ".#.#.", "..#.."],
    "o": [".....", ".....", ".###.", "#...#", "#...#", "#...#", ".###."],
}
BAYER = [[0, 8, 2, 10], [12, 4, 14, 6], [3, 11, 1, 9], [15, 7, 13, 5]]


def draw():
    ink = [[False] * WIDTH for _ in range(HEIGHT)]
    for x in range(WIDTH):
        ink[0][x] = ink[HEIGHT - 1][x] = True
    for y in range(HEIGHT):
        ink[y][0] = ink[y][WIDTH - 1] = True

    scale, left, top = 4, 18, 4
    for n, letter in enumerate("mivo"):
        for row, line in enumerate(GLYPHS[letter]):
            for col, dot in enumerate(line):
                if dot == "#":
                    for dy in range(scale):
                        for dx in range(scale):
                            ink[top + row * scale + dy][left + n * 24 + col * scale + dx] = True

    for x in range(4, WIDTH - 4):
        y = 38 + round(3 * math.sin(x * 2 * math.pi / 31))
        ink[y][x] = ink[y + 1][x] = True

    for y in range(46, 58):
        for x in range(8, WIDTH - 8):
            level = 16 * (x - 8) // (WIDTH - 16)
            ink[y][x] = BAYER[y % 4][x % 4] < level
    return ink


def bmp(ink):
    stride = WIDTH // 8
    pixels = bytearray()
    for y in reversed(range(HEIGHT)):  # bottom row first
        for byte in range(stride):
            bits = 0
            for bit in range(8):
                if ink[y][byte * 8 + bit]:
                    bits |= 0x80 >> bit
            pixels.append(bits)
    palette = bytes([255, 255, 255, 0, 0, 0, 0, 0])  # 0 paper, 1 ink
    offset = 14 + 40 + len(palette)
    header = b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 1, 0, len(pixels), 2835, 2835, 2, 2)
    return header + info + palette + bytes(pixels)


def png(ink):
    """A 1-bit grayscale PNG, 1 (white) where there is ink."""
    raw = bytearray()
    for y in range(HEIGHT):
        raw.append(0)  # no filter
        for byte in range(WIDTH // 8):
            bits = 0
            for bit in range(8):
                if ink[y][byte * 8 + bit]:
                    bits |= 0x80 >> bit
            raw.append(bits)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    ihdr = struct.pack(">IIBBBBB", WIDTH, HEIGHT, 1, 0, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) +
            chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


if __name__ == "__main__":
    with open("splash.bmp", "wb") as out:
        out.write(bmp(draw()))
    with open("splash.png", "wb") as out:
        out.write(png(draw()))
    with open("splash.art", "w", encoding="ascii", newline="\n") as out:
        out.writelines("".join("#" if dot else "." for dot in row) + "\n" for row in draw())
