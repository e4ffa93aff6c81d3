"""The audio figure: the stress scene's frame with 32 voices playing against the same frame
silent.

Both runs read the same scene with one SOUND added (a long tone written here, so nothing
stops before the run ends); the voices run starts 32 of them in the game's INIT. Audio goes
to SDL's disk driver writing into /dev/null, so the mixer really mixes, on SDL's audio
thread. Each run's figure is the median wall-clock time of its frames after the warm-up
(input snapshot through present): the mixing runs beside the frame on another thread, so
what a player would notice is the frame taking longer, not the process's processor time,
which counts the audio thread too.
"""
import math
import os
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import wave

HERE = os.path.dirname(os.path.abspath(__file__))
SCENE = os.path.join(HERE, "scenes", "stress")
VOICES = 32
TONE_SECONDS = 60
RATE = 22050


def write_tone(path):
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(b"".join(
            struct.pack("<h", int(8000 * math.sin(2 * math.pi * 220 * i / RATE)))
            for i in range(TONE_SECONDS * RATE)))


def copy_scene(root, init_lines):
    for part in ("common", "games"):
        shutil.copytree(os.path.join(SCENE, part), os.path.join(root, part))
    game = os.path.join(root, "games", "stress")
    write_tone(os.path.join(game, "tone.wav"))
    with open(os.path.join(game, "voices.txt"), "w") as f:
        f.write("SOUND OBJECT\n[VOICE]\n    PATH: tone.wav\n")
    main = os.path.join(game, "main.txt")
    with open(main) as f:
        text = f.read()
    text = text.replace("    FILES: crowd.txt\n", "    FILES: crowd.txt\n    FILES: voices.txt\n")
    text = text.replace("    INIT_SCRIPT: ", "    INIT_SCRIPT: " + init_lines)
    with open(main, "w") as f:
        f.write(text)


class AudioFigure:
    def __init__(self, engine, frames=300, warmup=60):
        self.frames, self.warmup = frames, warmup
        self.dir = tempfile.mkdtemp(prefix="qm-audio-bench-")
        self.roots = {}
        for name, init in (("voices", f"for i = 1, {VOICES} do PlaySound('VOICE') end "),
                           ("silent", "")):
            root = os.path.join(self.dir, name)
            copy_scene(root, init)
            shutil.copy2(engine, os.path.join(root, "quillmere"))
            self.roots[name] = root

    def run(self, name):
        root = self.roots[name]
        out = os.path.join(root, "times.txt")
        env = dict(os.environ, SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE="/dev/null")
        result = subprocess.run(
            [os.path.join(root, "quillmere"), "--unpaced", "--frames", str(self.frames),
             "--frame-times", out], cwd=root, env=env, capture_output=True, text=True)
        if result.returncode != 0:
            sys.exit(f"audio run ({name}) failed ({result.returncode}):\n{result.stderr}")
        with open(out) as f:
            walls = [int(line.split()[0]) for line in f if line.strip()]
        return statistics.median(walls[self.warmup:])

    def voices(self):
        return self.run("voices")

    def silent(self):
        return self.run("silent")

    def close(self):
        shutil.rmtree(self.dir, ignore_errors=True)
