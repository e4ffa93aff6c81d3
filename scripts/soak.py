#!/usr/bin/env python3
"""Soak run: the bundled demo for many frames with random injected input and repeated game
launches and closes, then the memory figures the engine logged after each close.

The engine is run unpaced with --input (events generated here from a seed) and
--memory-log. Each cycle starts at MAIN_MENU: Enter plays the first game, the game's start
menu either gets a typed name (Enter saves it and starts playing) or is skipped with
Escape, the players' keys are pressed at random for a while, then Escape opens PAUSE_MENU and Down, Enter quit
to the main menu, which closes the game. Only game keys are pressed at random, so the
cycle always finds its way back.

Passes when, from the first close on, the tracked bytes and the Lua bytes after each
close stay within SLACK of their level after the first close, and the resident set of
the last close is within RSS_SLACK of the first's. Exit status 0 on a pass, 1 otherwise.
"""
import argparse
import os
import random
import subprocess
import sys
import tempfile

GAME_KEYS = ["LEFT", "RIGHT", "UP", "DOWN", "Z", "X", "C", "SPACE",
             "A", "D", "W", "S", "F", "G", "H"]
NAME_LETTERS = "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
SLACK = 64 * 1024          # bytes a level may drift (caches that fill once)
RSS_SLACK = 0.10           # relative growth of the resident set allowed


class Events:
    def __init__(self):
        self.lines = []

    def tap(self, frame, key, hold=2):
        self.lines.append(f"{frame} keydown {key}")
        self.lines.append(f"{frame + hold} keyup {key}")
        return frame + hold + 2


def make_input(frames, rng):
    ev = Events()
    frame = 5
    cycles = 0
    while True:
        play = rng.randint(200, 1500)
        # A whole cycle must fit, so the run ends at MAIN_MENU.
        if frame + play + 80 >= frames:
            break
        frame = ev.tap(frame, "ENTER") + 4            # play the first game
        if rng.random() < 0.3:                       # type a name, save it and play
            name = "".join(rng.choice(NAME_LETTERS) for _ in range(rng.randint(1, 12)))
            ev.lines.append(f"{frame} text {name}")
            frame = ev.tap(frame + 2, "ENTER") + 2
        else:
            frame = ev.tap(frame, "ESCAPE") + 2      # skip the start menu
        end = frame + play
        while frame < end:                           # random play
            key = rng.choice(GAME_KEYS)
            hold = rng.randint(1, 40)
            ev.lines.append(f"{frame} keydown {key}")
            ev.lines.append(f"{min(frame + hold, end)} keyup {key}")
            frame += rng.randint(1, 12)
        frame = end + 2
        frame = ev.tap(frame, "ESCAPE") + 2          # pause
        frame = ev.tap(frame, "DOWN") + 2            # to "quit to the main menu"
        frame = ev.tap(frame, "ENTER") + 6
        cycles += 1
    # Events of one frame are pushed in file order; sort by frame, keeping that order.
    ev.lines.sort(key=lambda line: int(line.split(" ", 1)[0]))
    return "\n".join(ev.lines) + "\n", cycles


def parse_log(path):
    rows = []
    with open(path) as log:
        for line in log:
            words = line.split()
            rows.append({words[i]: int(words[i + 1]) for i in range(0, len(words), 2)})
    return rows


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--binary", default="build/quillmere")
    parser.add_argument("--frames", type=int, default=100000)
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()

    rng = random.Random(args.seed)
    text, cycles = make_input(args.frames, rng)
    work = tempfile.mkdtemp(prefix="quillmere-soak-")
    input_path = os.path.join(work, "input.txt")
    log_path = os.path.join(work, "memory.txt")
    with open(input_path, "w") as f:
        f.write(text)
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
    binary = os.path.abspath(args.binary)
    run = subprocess.run([binary, "--unpaced", "--frames", str(args.frames),
                          "--input", input_path, "--memory-log", log_path],
                         env=env, cwd=os.path.dirname(binary),
                         stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    print(f"soak: {args.frames} frames, seed {args.seed}, {cycles} launch cycles planned, "
          f"exit status {run.returncode}")
    if run.returncode != 0:
        sys.stderr.write(run.stderr)
        return 1
    rows = parse_log(log_path)
    if len(rows) < 2:
        print(f"soak: only {len(rows)} game closes logged")
        return 1
    first, last = rows[0], rows[-1]
    worst = {key: max(abs(r[key] - first[key]) for r in rows) for key in ("tracked", "lua")}
    rss_growth = (last["rss"] - first["rss"]) / first["rss"]
    print(f"soak: {len(rows)} game closes")
    print(f"soak: tracked bytes after close 1 = {first['tracked']}, after close {len(rows)} = "
          f"{last['tracked']}, largest drift = {worst['tracked']}")
    print(f"soak: Lua bytes after close 1 = {first['lua']}, after close {len(rows)} = "
          f"{last['lua']}, largest drift = {worst['lua']}")
    print(f"soak: resident set after close 1 = {first['rss']}, after close {len(rows)} = "
          f"{last['rss']} ({rss_growth:+.1%})")
    ok = worst["tracked"] <= SLACK and worst["lua"] <= SLACK and rss_growth <= RSS_SLACK
    print("soak: " + ("pass" if ok else "FAIL"))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
