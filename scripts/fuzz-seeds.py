#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into one folder per target.

reader: every text definition file of the bundled content, the test fixtures and
fuzz/corpus, and every map and tileset of the Tiled editor among them (.tmj, .tsj), which
the reader target also reads as a map. lua_definitions: the same files turned into CreateElement calls (a block
becomes a subtable, "KEY: VALUE" a string field, a bare line an array entry). values: one
file per sample text below, its first byte choosing the interpreter as values_fuzz.cpp does.
"""
import argparse
import pathlib
import shutil

ROOT = pathlib.Path(__file__).resolve().parent.parent
SOURCES = [ROOT / "content", ROOT / "tests" / "fixtures", ROOT / "fuzz" / "corpus"]

# The order of kInterpreters in fuzz/values_fuzz.cpp.
VALUE_SAMPLES = {
    0: ["12", "-7", "3.5", "TRUE", "FALSE", "(3,4)", "(16x24)", " 2147483647 "],
    1: ["((0,0),(4,4))", "((-INF,0),(INF,5))", "((,),(3,))", "((1,2),(0,0))"],
    2: ["(255,0,0)", "(1,2,3,128)", "( 0 , 0 , 0 )", "(256,0,0)"],
    3: ["ON_GROUND", "ON_GROUND & !MIDAIR", "(SLIDING | JUST_LANDED) & FACING_LEFT",
        "TRUE", "!(!(MIDAIR))"],
    4: ["((0,1))", "((0,0.5,1),0.1)", "((1,0,1),0.25)", "(0.5)"],
    5: ["A", "SHIFT+A", "CTRL+ALT+F1", "MOUSE_LEFT_PRESS", "ESCAPE", "KP_0"],
    6: ["A", "GB_A", "LEFT+RIGHT", "DOWN > FORWARD > GB_A", "SELECT1"],
    7: ["LEFT", "HORIZONTAL", "UP|DOWN", "FLIP_VERTICAL", "ROTATE_90"],
    8: ["((1,2),(3,4))", "((a,b),(c,d))", "(1,2,3)", "(1,2,3,x)", "(3x4)", "(a,b,7)",
        "[1,2)", "5 6"],
    9: ["3 TILES - 2 PIXELS", "180 SLICES", "INF", "-INF", "(1 TILES, 2 PIXELS)", "",
         "+4 SCREEN_PIXELS"],
    10: ["((0 SLICES,0 SLICES),(360 SLICES,360 SLICES))", "((1 TILES, 2 TILES),(3 TILES,))",
         "(4 TILES, 5 TILES)", "(4 TILESx5 TILES)"],
}


def text_files():
    for source in SOURCES:
        yield from sorted(p for p in source.rglob("*.txt") if p.is_file())


def lua_string(text):
    return "'" + text.replace("\\", "\\\\").replace("'", "\\'") + "'"


def to_lua(text):
    """The CreateElement calls of a text definition file, as near as a table gets."""
    lines = [l.rstrip() for l in text.replace("\r\n", "\n").split("\n")]
    types = lines[0].strip() if lines else ""
    calls = []
    name = None
    stack = []  # (indent, list of entries)
    for line in lines[1:]:
        if not line.strip() or line.lstrip().startswith("#"):
            continue
        if line.startswith("["):
            if name is not None:
                calls.append((name, stack[0][1]))
            name = line.strip()[1:-1]
            stack = [(-1, [])]
            continue
        if name is None:
            continue
        indent = len(line) - len(line.lstrip())
        while len(stack) > 1 and stack[-1][0] >= indent:
            stack.pop()
        entries = stack[-1][1]
        body = line.strip()
        key, colon, value = body.partition(":")
        if not colon:
            entries.append(lua_string(body))
        elif value.strip():
            entries.append(f"[{lua_string(key.strip())}] = {lua_string(value.strip())}")
        else:
            block = []
            entries.append((key.strip(), block))
            stack.append((indent, block))
    if name is not None:
        calls.append((name, stack[0][1]))

    def table(entries):
        parts = []
        for entry in entries:
            if isinstance(entry, tuple):
                parts.append(f"[{lua_string(entry[0])}] = {table(entry[1])}")
            else:
                parts.append(entry)
        return "{" + ", ".join(parts) + "}"

    return "".join(f"CreateElement({lua_string(n)}, {lua_string(types)}, {table(e)})\n"
                   for n, e in calls)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--out", required=True, type=pathlib.Path)
    out = parser.parse_args().out
    for target in ("reader", "lua_definitions", "values"):
        (out / target).mkdir(parents=True, exist_ok=True)
    for i, path in enumerate(text_files()):
        shutil.copyfile(path, out / "reader" / f"{i:03}-{path.name}")
        lua = to_lua(path.read_text(errors="replace"))
        if lua:
            (out / "lua_definitions" / f"{i:03}-{path.stem}.lua").write_text(lua)
    tiled = sorted(p for source in SOURCES for pattern in ("*.tmj", "*.tsj")
                   for p in source.rglob(pattern))
    for i, path in enumerate(tiled):
        shutil.copyfile(path, out / "reader" / f"tiled-{i:03}-{path.name}")
    for index, samples in VALUE_SAMPLES.items():
        for j, sample in enumerate(samples):
            (out / "values" / f"{index:02}-{j}").write_bytes(bytes([index]) + sample.encode())


if __name__ == "__main__":
    main()
