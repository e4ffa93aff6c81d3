#!/usr/bin/env python3
"""Writes the bundled sounds: the menus' two clicks in COMMONS and the demo's effects and
music loop, synthesised here from sine, square and triangle waves and a little noise.

Every file is a 16-bit mono WAV at 22050 Hz (the standard library's wave module). The
output is committed; run this again only after changing a sound below.
"""
import math
import os
import random
import struct
import wave

RATE = 22050
ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")


def sine(phase):
    return math.sin(2 * math.pi * phase)


def square(phase):
    return 1.0 if phase % 1.0 < 0.5 else -1.0


def triangle(phase):
    p = phase % 1.0
    return 4 * p - 1 if p < 0.5 else 3 - 4 * p


def envelope(t, length, attack=0.005, release=0.05):
    """A linear rise and fall, so no sound starts or stops with a click."""
    if t < attack:
        return t / attack
    if t > length - release:
        return max(0.0, (length - t) / release)
    return 1.0


def sweep(length, start_hz, end_hz, wave_fn, level=0.5):
    """A tone gliding from start_hz to end_hz (the phase adds up the changing pitch)."""
    samples, phase = [], 0.0
    count = int(length * RATE)
    for i in range(count):
        t = i / RATE
        hz = start_hz + (end_hz - start_hz) * i / count
        phase += hz / RATE
        samples.append(level * envelope(t, length) * wave_fn(phase))
    return samples


def thud(length, hz, level=0.7, seed=7):
    """A low tone under a burst of noise, both dying away fast: something landing."""
    rng = random.Random(seed)
    samples = []
    for i in range(int(length * RATE)):
        t = i / RATE
        decay = math.exp(-t * 30)
        noise = rng.uniform(-1, 1) * math.exp(-t * 60)
        samples.append(level * envelope(t, length, release=0.02) *
                       (0.7 * decay * sine(hz * t) + 0.3 * noise))
    return samples


def notes(melody, beat, wave_fn, level):
    """Note names (or None for a rest), each a number of beats long."""
    out = []
    for name, beats in melody:
        length = beats * beat
        count = int(length * RATE)
        if name is None:
            out.extend([0.0] * count)
            continue
        hz = pitch(name)
        for i in range(count):
            t = i / RATE
            out.append(level * envelope(t, length, 0.01, 0.06) * wave_fn(hz * t))
    return out


NOTE_STEPS = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}


def pitch(name):
    """'A4' is 440 Hz; each semitone a twelfth of an octave."""
    steps = NOTE_STEPS[name[0]] + 12 * (int(name[-1]) - 4)
    return 440.0 * 2 ** (steps / 12)


def mix(*tracks):
    length = max(len(track) for track in tracks)
    return [sum(track[i] for track in tracks if i < len(track)) for i in range(length)]


# Eight bars of four beats at 120 beats a minute: a tune over a walking bass, which ends
# where it began so that the loop does not jump.
BEAT = 0.5
TUNE = [("E5", 1), ("G5", 1), ("A5", 2), ("G5", 1), ("E5", 1), ("D5", 2),
        ("C5", 1), ("D5", 1), ("E5", 1), ("G5", 1), ("E5", 2), ("D5", 2),
        ("E5", 1), ("G5", 1), ("A5", 2), ("C6", 1), ("A5", 1), ("G5", 2),
        ("E5", 1), ("D5", 1), ("C5", 2), ("D5", 1), (None, 1), ("C5", 2)]
BASS = [(n, 2) for n in ("C3", "G3", "A3", "E3", "F3", "C3", "F3", "G3",
                         "C3", "G3", "A3", "E3", "F3", "G3", "C3", "C3")]


def music():
    return mix(notes(TUNE, BEAT, triangle, 0.30), notes(BASS, BEAT, sine, 0.25))


SOUNDS = {
    "common/sounds/move.wav": lambda: sweep(0.05, 880, 880, square, 0.25),
    "common/sounds/press.wav": lambda: mix(sweep(0.08, 660, 660, square, 0.25),
                                           [0.0] * int(0.06 * RATE) +
                                           sweep(0.1, 990, 990, square, 0.25)),
    "games/meadow/sounds/jump.wav": lambda: sweep(0.2, 300, 900, square, 0.3),
    "games/meadow/sounds/land.wav": lambda: thud(0.15, 90),
    "games/meadow/sounds/hop.wav": lambda: sweep(0.12, 500, 1100, sine, 0.5),
    "games/meadow/sounds/tune.wav": music,
}


def write(path, samples):
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        clipped = (max(-1.0, min(1.0, s)) for s in samples)
        out.writeframes(b"".join(struct.pack("<h", int(s * 32767)) for s in clipped))


def main():
    for name, make in SOUNDS.items():
        path = os.path.join(ROOT, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        write(path, make())


if __name__ == "__main__":
    main()
