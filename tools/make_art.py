#!/usr/bin/env python3
"""Draws the pictures of the demo game MEADOW: its tiles and the sprites of its two actors.

Sprites are drawn below as text, one character per pixel, with the palette PALETTE ('.' is
transparent); pictures facing left are the right-facing ones mirrored. Tiles are drawn by
small functions (grass, earth, water, flowers, hills, clouds, a tree, a bush) whose
scattered details come from a seeded random generator, so every run writes the same
files. The sign spells the game's name with the bundled font's glyph art
(tools/font/glyphs.txt).

Run from anywhere: python3 tools/make_art.py
The pictures go to content/games/meadow/images/.
"""
import os
import random

from make_font import ART as FONT_ART, read_glyphs
from png import write_png

TOOLS = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(os.path.dirname(TOOLS), "content", "games", "meadow", "images")

CLEAR = (0, 0, 0, 0)
PALETTE = {
    ".": CLEAR,
    "k": (46, 34, 47, 255),     # outline
    "s": (244, 196, 152, 255),  # skin
    "h": (140, 76, 36, 255),    # hair
    "r": (206, 62, 58, 255),    # shirt
    "R": (150, 40, 44, 255),    # shirt shade
    "b": (58, 86, 168, 255),    # trousers
    "o": (92, 56, 30, 255),     # shoes
    "w": (250, 250, 246, 255),  # fur
    "g": (196, 196, 206, 255),  # fur shade
    "p": (240, 150, 170, 255),  # pink
    "e": (30, 24, 30, 255),     # eye
}

# ---------------------------------------------------------------------------------------
# Sprites, facing right. The hero is 16 x 24 pixels, the bunny 16 x 16; both stand on
# their bottom row.

HERO_HEAD = """
................
.....hhhhhh.....
....hhhhhhhh....
...hhhhhhhhhh...
...hhhssssshh...
...hhsssssesh...
....sssssssss...
.....sssssss....
......sssss.....
.......sss......
"""
HERO_BODY = """
.....rrrrrrr....
....rrrrrrrrr...
...srRrrrrrRrs..
...s.Rrrrrr.s...
.....rrrrrrr....
.....bbbbbbb....
"""
HERO_LEGS_STAND = """
.....bbb.bbb....
.....bbb.bbb....
.....bbb.bbb....
.....bbb.bbb....
.....bbb.bbb....
.....bbb.bbb....
.....ooo.oooo...
.....ooo.oooo...
"""
HERO_LEGS_STRIDE = """
....bbb...bbb...
....bbb...bbb...
...bbb.....bbb..
...bbb.....bbb..
..bbb.......bbb.
..bbb.......bbb.
.ooo.......oooo.
.ooo.......oooo.
"""
HERO_LEGS_PASS = """
......bbbbb.....
......bbbbb.....
......bbb.b.....
......bbb.bb....
.....bbb..bb....
.....bbb..bb....
....ooo...oooo..
....ooo...oooo..
"""
HERO_JUMP = """
..s..........s..
..ss.hhhhhh.ss..
...shhhhhhhhs...
...hhhhhhhhhh...
...hhsssssshh...
...hsessssesh...
....sssssssss...
.....sssssss....
......sssss.....
.......sss......
....rrrrrrrrr...
....rrrrrrrrr...
....RrrrrrrrR...
....RrrrrrrrR...
.....rrrrrrr....
.....bbbbbbb....
....bbb...bbb...
....bbb...bbb...
...bbb.....bbb..
...ooo.....ooo..
...ooo.....ooo..
................
................
................
"""

BUNNY_EARS_UP = """
.......gw.......
......gwwg......
......gpwg......
......gpwg......
......gpwg......
"""
BUNNY_EARS_TWITCHED = """
................
................
.........gw.....
....ggwwwpwg....
....gpppwwg.....
"""
BUNNY_SITTING = """
......gwwwwg....
.....gwwwwwwg...
.....gwwwewwg...
.....gwwwwwwpg..
...gggwwwwwwg...
..gwwwwwwwwg....
.gwwwwwwwwwg....
.gwwwwwwwwwg....
gwwwwwwwwwwg....
.gwwwwwwwwwwg...
..gggggggggg....
"""
BUNNY_HOP = """
................
.........ggww...
........gppwg...
.......gppwg....
.......gpwg.....
......gwwwwwg...
.....gwwwwewwg..
...ggwwwwwwwwpg.
.ggwwwwwwwwwwg..
gwwwwwwwwwwwg...
gwwwwwwwwwwg....
.gwwwwwwwwg.....
..gwg...gwg.....
..gg.....gg.....
................
................
"""


def from_text(text):
    rows = [line for line in text.split("\n") if line]
    width = len(rows[0])
    assert all(len(row) == width for row in rows), "rows of a sprite differ in length"
    return [[PALETTE[mark] for mark in row] for row in rows]


def mirrored(picture):
    return [list(reversed(row)) for row in picture]


def hero(legs, blink=False):
    head = HERO_HEAD.replace("e", "s") if blink else HERO_HEAD
    return from_text(head + HERO_BODY + legs)


def sprites():
    pictures = {
        "hero/stand": hero(HERO_LEGS_STAND),
        "hero/blink": hero(HERO_LEGS_STAND, blink=True),
        "hero/walk1": hero(HERO_LEGS_STRIDE),
        "hero/walk2": hero(HERO_LEGS_PASS),
        "bunny/sit": from_text(BUNNY_EARS_UP + BUNNY_SITTING),
        "bunny/twitch": from_text(BUNNY_EARS_TWITCHED + BUNNY_SITTING),
        "bunny/hop": from_text(BUNNY_HOP),
    }
    out = {}
    for name, picture in pictures.items():
        out[name + "_right"] = picture
        out[name + "_left"] = mirrored(picture)
    out["hero/jump"] = from_text(HERO_JUMP)
    return out

# ---------------------------------------------------------------------------------------
# Tiles, 16 x 16 unless said otherwise.

GRASS = (94, 178, 72, 255)
GRASS_LIGHT = (140, 206, 96, 255)
GRASS_DARK = (58, 132, 58, 255)
EARTH = (146, 98, 58, 255)
EARTH_DARK = (112, 72, 44, 255)
STONE = (170, 160, 150, 255)
WATER = (58, 128, 214, 255)
WATER_DEEP = (40, 96, 180, 255)
FOAM = (214, 236, 250, 255)
HILL = (112, 176, 110, 255)
HILL_LIGHT = (150, 200, 130, 255)
CLOUD = (255, 255, 255, 255)
CLOUD_SHADE = (222, 234, 246, 255)
BARK = (110, 70, 40, 255)
LEAVES = (60, 140, 64, 255)
LEAVES_LIGHT = (96, 176, 80, 255)
WOOD = (196, 146, 86, 255)
WOOD_DARK = (132, 90, 50, 255)
INK = (70, 40, 22, 255)


def canvas(width, height, color=CLEAR):
    return [[color] * width for _ in range(height)]


def earth_rows(picture, top, rng):
    for y in range(top, len(picture)):
        for x in range(len(picture[0])):
            picture[y][x] = EARTH
    for _ in range(10):
        picture[rng.randrange(top, 16)][rng.randrange(16)] = EARTH_DARK
    x, y = rng.randrange(2, 13), rng.randrange(max(top, 8), 15)
    picture[y][x] = picture[y][x + 1] = STONE


def grass():
    rng = random.Random(11)
    picture = canvas(16, 16)
    earth_rows(picture, 5, rng)
    for x in range(16):
        blade = rng.choice((0, 1, 1, 2))
        for y in range(3 - blade, 5):
            picture[y][x] = GRASS_LIGHT if y < 3 else GRASS
        picture[5][x] = GRASS_DARK if x % 3 else GRASS
    return picture


def earth():
    picture = canvas(16, 16)
    earth_rows(picture, 0, random.Random(12))
    return picture


def water(frame):
    """The pond's surface: clear above the waterline (level with the grass), foam rolling
    two pixels further every frame."""
    picture = canvas(16, 16)
    for y in range(4, 16):
        for x in range(16):
            picture[y][x] = WATER if y < 12 else WATER_DEEP
    for x in range(16):
        crest = (x + 2 * frame) % 8
        if crest < 3:
            picture[4][x] = FOAM
        if crest == 3 or crest == 7:
            picture[5][x] = FOAM
        if (x + 5 * frame) % 11 < 2:
            picture[9][x] = FOAM
    return picture


def deep_water():
    picture = canvas(16, 16, WATER_DEEP)
    for y in range(8, 16):
        for x in range(16):
            if (x + y) % 7 == 0:
                picture[y][x] = WATER
    return picture


def flower(bloom, heart, sway):
    picture = canvas(16, 16)
    for y in range(8, 16):  # the stem bends toward the sway at the top
        x = 7 + (sway if y < 11 else 0)
        picture[y][x] = GRASS_DARK
    picture[12][6] = picture[13][5] = GRASS
    cx, cy = 7 + sway, 6
    for dx, dy in ((0, -2), (0, 2), (-2, 0), (2, 0), (-1, -1), (1, -1), (-1, 1), (1, 1)):
        picture[cy + dy][cx + dx] = bloom
    picture[cy][cx] = heart
    return picture


def hills():
    """A round hill, 64 x 48: its foot is hidden behind the grass."""
    picture = canvas(64, 48)
    for x in range(64):
        top = int(34 - 26 * (1 - ((x - 31.5) / 33.0) ** 2))
        for y in range(top, 48):
            picture[y][x] = HILL_LIGHT if y < top + 2 else HILL
    return picture


def blobs(picture, circles, color, shade_below=None, shade=None):
    """Fills each (centre x, centre y, radius) circle; rows below shade_below take shade."""
    for cx, cy, r in circles:
        for y in range(len(picture)):
            for x in range(len(picture[0])):
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                    low = shade_below is not None and y > shade_below
                    picture[y][x] = shade if low else color


def speckle(picture, rng, count, on, color, rows=None):
    """Repaints count random pixels of the color on (within the first rows) with color."""
    for _ in range(count):
        x, y = rng.randrange(len(picture[0])), rng.randrange(rows or len(picture))
        if picture[y][x] == on:
            picture[y][x] = color


def cloud():
    picture = canvas(32, 16)
    blobs(picture, ((10, 9, 6), (18, 7, 7), (25, 10, 5)), CLOUD, 12, CLOUD_SHADE)
    return picture


def tree():
    picture = canvas(32, 48)
    for y in range(26, 48):
        for x in range(13, 19):
            picture[y][x] = BARK
    blobs(picture, ((16, 12, 11), (9, 18, 8), (23, 18, 8)), LEAVES)
    speckle(picture, random.Random(13), 40, LEAVES, LEAVES_LIGHT, rows=28)
    return picture


def bush():
    picture = canvas(32, 16)
    blobs(picture, ((8, 11, 7), (17, 8, 8), (26, 11, 6)), GRASS_DARK)
    speckle(picture, random.Random(14), 30, GRASS_DARK, GRASS)
    return picture


def sign(word):
    """A board on two posts with the word painted on it in the bundled font."""
    glyphs = read_glyphs(FONT_ART)
    width, height = 48, 32
    picture = canvas(width, height)
    for y in range(18, 32):
        for x in (8, 9, 38, 39):
            picture[y][x] = WOOD_DARK
    for y in range(2, 19):
        for x in range(2, 46):
            edge = y in (2, 18) or x in (2, 45)
            picture[y][x] = WOOD_DARK if edge else WOOD
    left = (width - 6 * len(word) + 1) // 2
    for i, letter in enumerate(word):
        for row, line in enumerate(glyphs[letter]):
            for column, mark in enumerate(line):
                if mark == "#":
                    picture[6 + row][left + 6 * i + column] = INK
    return picture


def tiles():
    out = {
        "tiles/grass": grass(),
        "tiles/earth": earth(),
        "tiles/deep_water": deep_water(),
        "tiles/hills": hills(),
        "tiles/cloud": cloud(),
        "tiles/tree": tree(),
        "tiles/bush": bush(),
        "tiles/sign": sign("MEADOW"),
    }
    for frame in range(3):
        out[f"tiles/water{frame + 1}"] = water(frame)
    for name, bloom in (("poppy", (230, 60, 50, 255)), ("daisy", (250, 250, 250, 255))):
        for frame, sway in enumerate((0, 1)):
            out[f"tiles/{name}{frame + 1}"] = flower(bloom, (250, 206, 60, 255), sway)
    return out


def main():
    for name, picture in {**tiles(), **sprites()}.items():
        write_png(os.path.join(OUT, name + ".png"), picture)


if __name__ == "__main__":
    main()
