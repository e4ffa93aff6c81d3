"""Writing RGBA pictures as PNG files with the standard library only (zlib and struct).

A picture is a list of rows, each a list of (red, green, blue, alpha) tuples; every row
has the same length. Files are written with no filtering, so the same picture always gives
the same bytes.
"""
import os
import struct
import zlib


def _chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png_bytes(rows):
    height = len(rows)
    width = len(rows[0]) if height else 0
    if width == 0 or height == 0:
        raise ValueError("a picture needs at least one pixel")
    raw = bytearray()
    for row in rows:
        if len(row) != width:
            raise ValueError("rows of a picture differ in length")
        raw.append(0)  # filter type 0: the row as it stands
        for pixel in row:
            raw.extend(pixel)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + _chunk(b"IHDR", header)
            + _chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + _chunk(b"IEND", b""))


def write_png(path, rows):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as out:
        out.write(png_bytes(rows))
