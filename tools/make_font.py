#!/usr/bin/env python3
"""Builds the bundled fonts from the pixel art in tools/font/glyphs.txt.

For every font below it writes one PNG per glyph (white ink on a transparent ground, so
text colors can tint it) into content/common/fonts/<folder>/, and it writes the FONT
definitions that name those pictures into content/common/fonts.txt. The glyphs are drawn
5 pixels wide and up to 9 high; each picture adds one empty column on the right and one
empty row at the bottom, which space the letters and the lines. A font's scale enlarges
every pixel into a square of that many pixels.

Run from anywhere: python3 tools/make_font.py
"""
import os
import sys

from png import write_png

TOOLS = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(TOOLS)
ART = os.path.join(TOOLS, "font", "glyphs.txt")
COMMON = os.path.join(ROOT, "content", "common")

GLYPH_WIDTH = 5
GLYPH_HEIGHT = 9
SPECIAL = ("SPACE", "UNKNOWN", "CURSOR")
INK = (255, 255, 255, 255)
CLEAR = (0, 0, 0, 0)

# (object name, folder under content/common/fonts, scale, what it is for)
FONTS = [
    ("DEFAULT_FONT", "default", 1, "the font of labels, buttons and text inputs"),
    ("LARGE_FONT", "large", 2, "the same letters twice as large, for titles"),
]


def read_glyphs(path):
    """The blocks of the art file: {name: [rows]}; every character 32-126 and the special
    names must be there, each exactly once."""
    glyphs, current = {}, None
    with open(path, encoding="ascii") as art:
        for number, line in enumerate(art, 1):
            line = line.rstrip("\n")
            if not line.strip() or line.startswith(";"):
                continue
            if line.startswith("char "):
                current = line[5:]
                if len(current) != 1 and current not in SPECIAL:
                    sys.exit(f"{path}:{number}: unknown glyph name {current!r}")
                if current in glyphs:
                    sys.exit(f"{path}:{number}: glyph {current!r} drawn twice")
                glyphs[current] = []
                continue
            if current is None or len(line) != GLYPH_WIDTH or set(line) - set(".#"):
                sys.exit(f"{path}:{number}: expected a row of {GLYPH_WIDTH} '.' or '#'")
            glyphs[current].append(line)
            if len(glyphs[current]) > GLYPH_HEIGHT:
                sys.exit(f"{path}:{number}: more than {GLYPH_HEIGHT} rows")
    wanted = [chr(code) for code in range(33, 127)] + list(SPECIAL)
    missing = [name for name in wanted if name not in glyphs]
    if missing:
        sys.exit(f"{path}: no glyph drawn for {' '.join(missing)}")
    return glyphs


def picture(rows, scale):
    """The glyph's rows as a picture one column and one row larger, each pixel scaled."""
    padded = [row + "." for row in rows]
    padded += ["." * (GLYPH_WIDTH + 1)] * (GLYPH_HEIGHT + 1 - len(padded))
    out = []
    for row in padded:
        line = [INK if mark == "#" else CLEAR for mark in row for _ in range(scale)]
        out.extend([line] * scale)
    return out


def file_name(name):
    return name.lower() + ".png" if name in SPECIAL else f"{ord(name):03d}.png"


def definition_key(name):
    """The glyph's key as a definition line spells it: colon, number sign and backslash
    are escaped, since they mean something to the reader."""
    return "\\" + name if name in ":#\\" else name


def font_group(name, folder, scale, purpose, glyphs):
    width, height = (GLYPH_WIDTH + 1) * scale, (GLYPH_HEIGHT + 1) * scale
    lines = [f"# {name}: {purpose}. Every glyph is {width}x{height} pixels.",
             f"[{name}]",
             "    # The size of the blank glyphs (space, tab, line break), which have no picture.",
             f"    DEFAULT_SIZE: ({width}x{height})",
             "    CHARACTERS:"]
    for glyph in ("UNKNOWN", "CURSOR") + tuple(chr(code) for code in range(33, 127)):
        lines.append(f"        {definition_key(glyph)}: fonts/{folder}/{file_name(glyph)}")
    return "\n".join(lines) + "\n"


def main():
    glyphs = read_glyphs(ART)
    groups = []
    for name, folder, scale, purpose in FONTS:
        for glyph, rows in glyphs.items():
            if glyph != "SPACE":  # the engine's own blank space glyph stands in
                write_png(os.path.join(COMMON, "fonts", folder, file_name(glyph)),
                          picture(rows, scale))
        groups.append(font_group(name, folder, scale, purpose, glyphs))
    header = ("FONT OBJECT\n"
              "# Written by tools/make_font.py from tools/font/glyphs.txt: change the art there\n"
              "# and run the tool again rather than editing this file.\n"
              "#\n"
              "# A glyph line names its character (\\: \\# and \\\\ stand for the colon, the\n"
              "# number sign and the backslash) and the picture drawn for it; UNKNOWN is drawn\n"
              "# for characters the font lacks and CURSOR is the picture of the text cursor.\n"
              "# Paths are relative to this folder.\n\n")
    with open(os.path.join(COMMON, "fonts.txt"), "w", encoding="ascii") as out:
        out.write(header + "\n".join(groups))


if __name__ == "__main__":
    main()
