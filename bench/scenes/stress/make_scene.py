#!/usr/bin/env python3
"""Writes the stress scene's generated files (run once; they are kept in the repository):
the 16 x 16 pictures in games/stress/images, the four walker kinds (walkers.txt) and the
2,000 walkers placed in FIELD (crowd.txt). Tiles are asymmetric so that every flip and
turn shows, some are partly transparent so the layers behind show through, and the
walkers' four frames differ so the animation shows. The map itself is built by
games/stress/field.lua when the game loads."""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
GAME = os.path.join(HERE, "games", "stress")
OUT = os.path.join(GAME, "images")
WALKERS = [("WALKER_E", 45, 15), ("WALKER_W", -40, 20), ("WALKER_S", 10, 50),
           ("WALKER_N", -20, -35)]


def write_png(name, pixels):
    """pixels: 16 rows of 16 (r, g, b, a) tuples."""
    raw = b"".join(b"\0" + b"".join(struct.pack("4B", *p) for p in row) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 16, 16, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(png)


def picture(rule):
    return [[rule(x, y) for x in range(16)] for y in range(16)]


def far(base, mark):
    # Opaque ground with a mark in the top-left quarter.
    return picture(lambda x, y: mark if (x < 6 and y < 3) or (x < 3 and y < 8) else base)


def mid(color):
    # An L shape with a notch, the rest transparent.
    def rule(x, y):
        if (2 <= x <= 5 and 1 <= y <= 13) or (2 <= x <= 12 and 10 <= y <= 13):
            return color
        if x == 13 and y == 2:
            return (255, 255, 255, 255)
        return (0, 0, 0, 0)
    return picture(rule)


def front(color):
    # A translucent diagonal band.
    return picture(lambda x, y: color if abs(x - y) < 4 or (x > 11 and y < 3) else (0, 0, 0, 0))


def walker(color, step):
    # A disc with a foot that moves with the step.
    def rule(x, y):
        if (x - 7.5) ** 2 + (y - 6.5) ** 2 < 30:
            return color
        if y >= 12 and (x == 3 + 3 * step or x == 4 + 3 * step):
            return (40, 40, 40, 255)
        return (0, 0, 0, 0)
    return picture(rule)


def write_walkers():
    out = ["ACTOR OBJECT",
           "# Four walkers that differ only in their velocity (1/60 pixel per update). Each",
           "# idles with a looping four-step animation and moves by its DURING modifiers."]
    for name, vx, vy in WALKERS:
        out += [f"[{name}]", "    SPRITES:"]
        out += [f"        STEP{i}: images/walker{i}.png" for i in range(4)]
        out += ["    ANIMATION_SEQUENCES:", "        WALK:"]
        out += [f"            STEP{i}: 4" for i in range(4)]
        out += ["    ACTIONS:", "        STROLL:", "            TYPE: IDLE",
                "            ANIMATION:", "                WALK: REPEAT",
                "            MOTION:",
                f"                DURING: CONST HORIZONTAL VELOCITY {vx}",
                f"                DURING: CONST VERTICAL VELOCITY {vy}"]
    with open(os.path.join(GAME, "walkers.txt"), "w") as f:
        f.write("\n".join(out) + "\n")


def write_crowd():
    # Spread over the middle of the map, the four kinds in turn.
    out = ["ACTOR INSTANCE", "# 2,000 walkers in FIELD, written by make_scene.py."]
    for i in range(2000):
        x = 1400 + (i * 263) % 1300
        y = 1400 + (i * 587) % 1300
        out += [f"[W{i:04d}]", f"    INSTANCE_OF: {WALKERS[i % 4][0]}",
                f"    POSITION: ({x},{y})", "    IN_MAP: FIELD"]
    with open(os.path.join(GAME, "crowd.txt"), "w") as f:
        f.write("\n".join(out) + "\n")


def main():
    os.makedirs(OUT, exist_ok=True)
    write_png("far0.png", far((30, 70, 40, 255), (50, 110, 60, 255)))
    write_png("far1.png", far((40, 60, 90, 255), (70, 90, 140, 255)))
    write_png("mid0.png", mid((150, 110, 60, 255)))
    write_png("mid1.png", mid((120, 120, 130, 255)))
    write_png("mid2.png", mid((90, 160, 90, 200)))
    write_png("front0.png", front((230, 230, 255, 110)))
    for step in range(4):
        write_png(f"walker{step}.png", walker((220, 60 + 40 * step, 40, 255), step))
    write_walkers()
    write_crowd()


if __name__ == "__main__":
    main()
