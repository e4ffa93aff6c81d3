"""The physics figure: the stress scene's frame with its 2,000 walkers as bodies, against
the same scene without physics data.

The bodies' variant is made from the stress scene in a directory of its own: every walker
sprite gets a collision box, FIELD a gravity, and the tiles of one of the three kinds on
the layer that moves with the world become SOLID (a sixth of the cells), so the walkers
fall, push against walls and stand on tiles as they pan. Runs of the two variants
alternate; each run's figure is the median processor time of its frames after the warm-up
frames, as the frame figure measures them.
"""
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SCENE = os.path.join(HERE, "scenes", "stress")


def read_cpu_times(path):
    with open(path) as f:
        return [int(line.split()[1]) for line in f if line.strip()]


def edit(path, change):
    with open(path) as f:
        text = f.read()
    with open(path, "w") as f:
        f.write(change(text))


def with_bodies(game):
    """Rewrites the copied scene's game folder into the bodies' variant."""
    edit(os.path.join(game, "walkers.txt"), lambda text: re.sub(
        r"^( +)(STEP\d): (images/\S+)$",
        lambda m: f"{m.group(1)}{m.group(2)}:\n{m.group(1)}    PATH: {m.group(3)}\n"
                  f"{m.group(1)}    COLLISIONBOX: ((2,2),(14,14))",
        text, flags=re.M))
    edit(os.path.join(game, "tiles.txt"), lambda text: text.replace(
        "    MID0: images/mid0.png\n",
        "    MID0: images/mid0.png\n    MID0:\n        SOLIDITY: SOLID\n"))
    edit(os.path.join(game, "field.lua"), lambda text: text.replace(
        "    DIMENSIONS = '(256x256)',\n", "    DIMENSIONS = '(256x256)',\n    GRAVITY = '10',\n"))


class PhysicsFigure:
    def __init__(self, engine, frames=300, warmup=60):
        self.frames, self.warmup = frames, warmup
        self.dir = tempfile.mkdtemp(prefix="qm-physics-bench-")
        self.scenes = {}
        for variant in ("plain", "bodies"):
            root = os.path.join(self.dir, variant)
            os.makedirs(root)
            shutil.copy2(engine, os.path.join(root, "quillmere"))
            for part in ("common", "games"):
                shutil.copytree(os.path.join(SCENE, part), os.path.join(root, part))
            self.scenes[variant] = root
        with_bodies(os.path.join(self.scenes["bodies"], "games", "stress"))

    def run(self, variant):
        root = self.scenes[variant]
        out = os.path.join(root, "times.txt")
        result = subprocess.run([os.path.join(root, "quillmere"), "--unpaced", "--frames",
                                 str(self.frames), "--frame-times", out], cwd=root,
                                capture_output=True, text=True)
        if result.returncode != 0:
            sys.exit(f"engine failed on the {variant} scene ({result.returncode}):\n"
                     f"{result.stderr}")
        return statistics.median(read_cpu_times(out)[self.warmup:])

    def bodies(self):
        return self.run("bodies")

    def plain(self):
        return self.run("plain")

    def close(self):
        shutil.rmtree(self.dir, ignore_errors=True)
