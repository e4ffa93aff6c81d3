#!/usr/bin/env python3
"""Draws the engine's icon for the desktop menu: a quill dipping into a mere at dusk.

The icon is drawn below as text, 16 x 16, one character per pixel, with the palette
PALETTE ('.' is transparent), and written at each size the package installs by repeating
every pixel (nearest neighbour), so the pixel-art look of the bundled games is kept.

Run from anywhere: python3 tools/make_icon.py
The pictures go to packaging/icons/hicolor/SIZExSIZE/apps/quillmere.png.
"""
import os

from png import write_png

TOOLS = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(os.path.dirname(TOOLS), "packaging", "icons", "hicolor")

# Every size is a whole multiple of the drawing's 16 pixels.
SIZES = (16, 32, 48, 64, 128, 256)

PALETTE = {
    ".": (0, 0, 0, 0),
    "k": (16, 20, 40, 255),      # outline
    "n": (28, 36, 64, 255),      # dusk sky (the menus' background)
    "m": (58, 76, 124, 255),     # sky near the water
    "y": (250, 206, 92, 255),    # the quill's vane (the menus' highlight)
    "Y": (200, 150, 60, 255),    # the vane's shade
    "w": (236, 240, 250, 255),   # the shaft and the nib
    "b": (60, 120, 200, 255),    # water
    "B": (40, 84, 160, 255),     # deep water
    "r": (150, 200, 240, 255),   # ripples
}

ICON = """
..kkkkkkkkkkkk..
.knnnnnnnnnnyykk
knnnnnnnnnnyyYnk
knnnnnnnnnyyYwnk
knnnnnnnnyyYwnnk
knnnnnnnyyYwynnk
knnnnnnyyYwyynnk
knnnnnyyYwyynnnk
knmmmyyYwyymmmmk
kmmmmmYwyymmmmmk
kmmmmmwYmmmmmmmk
kbbbbwbbbbbbbbbk
kbbrrwrrbbbbbbbk
kBbbbrbbbbrrbbBk
.kBBbbbbbbbbBBk.
..kkkkkkkkkkkk..
"""


def picture(art):
    rows = [line for line in art.strip("\n").split("\n")]
    if len(rows) != 16 or any(len(row) != 16 for row in rows):
        raise ValueError("the icon is drawn 16 x 16")
    return [[PALETTE[c] for c in row] for row in rows]


def scaled(rows, factor):
    return [[pixel for pixel in row for _ in range(factor)] for row in rows for _ in range(factor)]


def main():
    rows = picture(ICON)
    for size in SIZES:
        path = os.path.join(OUT, "%dx%d" % (size, size), "apps", "quillmere.png")
        write_png(path, scaled(rows, size // 16))


if __name__ == "__main__":
    main()
