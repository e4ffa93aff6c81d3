#!/usr/bin/env python3
"""Writes the demo's second map, GROVE, as the Tiled map editor saves it: a sheet of the
meadow's tile pictures and a map in the editor's JSON format (.tmj), with the layout below.

The sheet (images/tiles/sheet.png) holds the pictures drawn by make_art.py in cells of
16 x 16 pixels, one pixel of margin at the edges and one pixel of spacing between cells,
eight cells a row, in the order of CELLS. The map (maps/grove.tmj) is 32 x 14 tiles: grass
on row 11 above earth, a pond of rolling water (a tile animation of the three water
pictures, 200 ms each), poppies and daisies. Its tileset is embedded, a single-image
tileset as the editor writes one (image, imagewidth, imageheight, tilewidth, tileheight,
margin, spacing, columns, tilecount); tile solidity is the custom property "solidity";
the ground layer is base64 with zlib compression, the flowers a CSV layer in front of an
empty object layer. The map's custom property "gravity" and its backgroundcolor give the
physics and the sky.

Run from anywhere: python3 tools/make_grove.py
"""
import base64
import json
import os
import struct
import zlib

import make_art
from png import write_png

TOOLS = os.path.dirname(os.path.abspath(__file__))
GAME = os.path.join(os.path.dirname(TOOLS), "content", "games", "meadow")

CELL, MARGIN, SPACING, COLUMNS = 16, 1, 1, 8
CELLS = ["grass", "earth", "water1", "water2", "water3", "deep_water", "poppy1", "daisy1"]
WIDTH, HEIGHT = 32, 14
SOLIDITY = {"grass": "SOLID", "earth": "SOLID", "water1": "LIQUID", "deep_water": "LIQUID"}


def sheet():
    pictures = make_art.tiles()
    rows = (len(CELLS) + COLUMNS - 1) // COLUMNS
    width = 2 * MARGIN + COLUMNS * CELL + (COLUMNS - 1) * SPACING
    height = 2 * MARGIN + rows * CELL + (rows - 1) * SPACING
    picture = [[(0, 0, 0, 0)] * width for _ in range(height)]
    for index, name in enumerate(CELLS):
        left = MARGIN + index % COLUMNS * (CELL + SPACING)
        top = MARGIN + index // COLUMNS * (CELL + SPACING)
        for y, row in enumerate(pictures["tiles/" + name]):
            picture[top + y][left:left + CELL] = row
    return picture, width, height


def gid(name):
    return CELLS.index(name) + 1


def ground():
    cells = [0] * (WIDTH * HEIGHT)
    for x in range(WIDTH):
        pond = 12 <= x < 18
        cells[11 * WIDTH + x] = gid("water1") if pond else gid("grass")
        for y in (12, 13):
            cells[y * WIDTH + x] = gid("deep_water") if pond and y == 12 else gid("earth")
    return cells


def flowers():
    cells = [0] * (WIDTH * HEIGHT)
    for x in range(1, WIDTH, 3):
        if not 11 <= x < 19:
            cells[10 * WIDTH + x] = gid("poppy1") if x % 2 else gid("daisy1")
    return cells


def tile_layer(layer_id, name, cells, compressed):
    layer = {"id": layer_id, "name": name, "type": "tilelayer", "x": 0, "y": 0,
             "width": WIDTH, "height": HEIGHT, "opacity": 1, "visible": True}
    if compressed:
        data = zlib.compress(struct.pack(f"<{len(cells)}I", *cells))
        layer.update(encoding="base64", compression="zlib",
                     data=base64.b64encode(data).decode())
    else:
        layer.update(encoding="csv", data=cells)
    return layer


def tileset(width, height):
    tiles = []
    for index, name in enumerate(CELLS):
        tile = {"id": index}
        if name in SOLIDITY:
            tile["properties"] = [{"name": "solidity", "type": "string",
                                   "value": SOLIDITY[name]}]
        if name == "water1":
            tile["animation"] = [{"tileid": CELLS.index(f"water{i}"), "duration": 200}
                                 for i in (1, 2, 3)]
        tiles.append(tile)
    return {"firstgid": 1, "name": "GROVE_SHEET", "image": "../images/tiles/sheet.png",
            "imagewidth": width, "imageheight": height, "tilewidth": CELL,
            "tileheight": CELL, "margin": MARGIN, "spacing": SPACING, "columns": COLUMNS,
            "tilecount": len(CELLS), "tiles": tiles}


def grove(width, height):
    return {
        "type": "map", "version": "1.10", "tiledversion": "1.10.2",
        "orientation": "orthogonal", "renderorder": "right-down", "infinite": False,
        "width": WIDTH, "height": HEIGHT, "tilewidth": CELL, "tileheight": CELL,
        "backgroundcolor": "#96d2fa", "nextlayerid": 4, "nextobjectid": 1,
        "properties": [{"name": "gravity", "type": "int", "value": 20}],
        "tilesets": [tileset(width, height)],
        "layers": [tile_layer(1, "GROUND", ground(), True),
                   {"id": 2, "name": "ACTORS", "type": "objectgroup", "x": 0, "y": 0,
                    "opacity": 1, "visible": True, "draworder": "topdown", "objects": []},
                   tile_layer(3, "FLOWERS", flowers(), False)],
    }


def main():
    picture, width, height = sheet()
    write_png(os.path.join(GAME, "images", "tiles", "sheet.png"), picture)
    os.makedirs(os.path.join(GAME, "maps"), exist_ok=True)
    with open(os.path.join(GAME, "maps", "grove.tmj"), "w") as out:
        json.dump(grove(width, height), out, indent=1)
        out.write("\n")


if __name__ == "__main__":
    main()
