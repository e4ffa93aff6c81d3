"""The Tiled loading figure: launching a game whose 256 x 256 map of three layers comes from
a map file of the Tiled editor (zlib-compressed layers), against the same map written as
definition text.

Both variants are made from the stress scene's pictures, without its walkers, in
directories of their own (the text with the scene's TILESET, the map file with its own
tileset of the same pictures): the layout is the stress scene's own function of the cell (the
six orientations become the editor's flip bits). Each run launches the game and ends after
two frames; its figure is the processor time of the engine's process. Runs of the two
variants alternate.
"""
import base64
import json
import os
import resource
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
SCENE = os.path.join(HERE, "scenes", "stress")
SIZE = 256
NAMES = ["FAR0", "FAR1", "MID0", "MID1", "MID2", "FRONT"]
IMAGES = ["far0", "far1", "mid0", "mid1", "mid2", "front0"]
TURNS = ["", ",VF", ",HF", ",QR", ",HR", ",TQR"]
# The editor's flip bits (horizontal, vertical, diagonal) that draw the same turns.
H, V, D = 0x80000000, 0x40000000, 0x20000000
FLIPS = [0, V, H, D | H, H | V, D | V]


def layout():
    """(name index, x, y, z, turn index) of every placement, as the stress scene's field."""
    for y in range(SIZE):
        for x in range(SIZE):
            h = (x * 7919 + y * 104729 + x * y * 31) % 1000
            yield (x + y) % 2, x, y, 1, 0
            if h < 500:
                yield 2 + h % 3, x, y, 0, h % 6
            if h % 10 == 7:
                yield 5, x, y, -1, 0


def text_map():
    lists = {name: [] for name in NAMES}
    for name, x, y, z, turn in layout():
        lists[NAMES[name]].append(f"({x},{y},{z}{TURNS[turn]})")
    lines = ["MAP OBJECT", "[FIELD]", "    DIMENSIONS: (256x256)", "    BACKGROUND_COLOR: BLACK",
             "    CANVAS:", "        TILES:"]
    for name in NAMES:
        lines.append(f"            T {name}: " + " ".join(lists[name]))
    lines += ["        LAYERS:", "            FAR:", "                Z: 1",
              "                PARALLAX_SPEED: 50", "            GROUND:", "                Z: 0",
              "            FRONT:", "                Z: -1"]
    return "\n".join(lines) + "\n"


def tiled_map():
    cells = {z: [0] * (SIZE * SIZE) for z in (1, 0, -1)}
    for name, x, y, z, turn in layout():
        cells[z][y * SIZE + x] = (name + 1) | FLIPS[turn]

    def layer(name, z, extra):
        data = zlib.compress(struct.pack(f"<{SIZE * SIZE}I", *cells[z]))
        return dict(type="tilelayer", name=name, width=SIZE, height=SIZE, visible=True,
                    encoding="base64", compression="zlib",
                    data=base64.b64encode(data).decode(), **extra)

    tiles = [dict(id=i, image=f"images/{image}.png", imagewidth=16, imageheight=16)
             for i, image in enumerate(IMAGES)]
    return json.dumps(dict(
        type="map", orientation="orthogonal", infinite=False, width=SIZE, height=SIZE,
        tilewidth=16, tileheight=16,
        tilesets=[dict(firstgid=1, name="T", tilewidth=16, tileheight=16, tiles=tiles)],
        layers=[layer("FAR", 1, dict(parallaxx=0.5, parallaxy=0.5)), layer("GROUND", 0, {}),
                dict(type="objectgroup", name="ACTORS", objects=[]), layer("FRONT", -1, {})]))


class TiledFigure:
    def __init__(self, engine, frames=2):
        self.frames = frames
        self.dir = tempfile.mkdtemp(prefix="qm-tiled-bench-")
        self.scenes = {}
        for variant in ("text", "tiled"):
            root = os.path.join(self.dir, variant)
            os.makedirs(root)
            shutil.copy2(engine, os.path.join(root, "quillmere"))
            shutil.copytree(os.path.join(SCENE, "common"), os.path.join(root, "common"))
            game = os.path.join(root, "games", "stress")
            os.makedirs(game)
            shutil.copytree(os.path.join(SCENE, "games", "stress", "images"),
                            os.path.join(game, "images"))
            # The map file brings its own tileset; the text needs the TILESET of the scene.
            files = "    FILES: field.txt\n"
            if variant == "text":
                shutil.copy2(os.path.join(SCENE, "games", "stress", "tiles.txt"), game)
                files = "    FILES: tiles.txt\n" + files
            with open(os.path.join(game, "main.txt"), "w") as f:
                f.write("GAME OBJECT\n[STRESS]\n" + files)
            self.scenes[variant] = root
        text_game = os.path.join(self.scenes["text"], "games", "stress")
        with open(os.path.join(text_game, "field.txt"), "w") as f:
            f.write(text_map())
        tiled_game = os.path.join(self.scenes["tiled"], "games", "stress")
        with open(os.path.join(tiled_game, "field.txt"), "w") as f:
            f.write("MAP OBJECT\n[FIELD]\n    TILED: field.tmj\n    BACKGROUND_COLOR: BLACK\n")
        with open(os.path.join(tiled_game, "field.tmj"), "w") as f:
            f.write(tiled_map())

    def run(self, variant):
        root = self.scenes[variant]
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        result = subprocess.run([os.path.join(root, "quillmere"), "--unpaced", "--frames",
                                 str(self.frames)], cwd=root, capture_output=True, text=True)
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        if result.returncode != 0:
            sys.exit(f"engine failed on the {variant} map ({result.returncode}):\n"
                     f"{result.stderr}")
        seconds = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
        return seconds * 1e9

    def tiled(self):
        return self.run("tiled")

    def text(self):
        return self.run("text")

    def close(self):
        shutil.rmtree(self.dir, ignore_errors=True)
