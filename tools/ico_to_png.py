#!/usr/bin/env python3
"""Build step: draws the hicolor theme's PNG icons from icons/QelvoChat.ico.

Each size is an area-weighted reduction of the one 500 x 500 picture, done on
alpha-premultiplied pixels so that the transparent surround does not darken
the outline. Writes OUTPUT_DIR/<size>x<size>/apps/<name>.png for every size.

Usage: ico_to_png.py INPUT.ico OUTPUT_DIR NAME SIZE...
"""

import os
import struct
import sys
import zlib

from ico_to_rgba import HEIGHT, WIDTH, LayoutError, window_icon_rgba


def _weights(source, target):
    """For each target coordinate, the (source index, share) pairs it covers."""
    scale = source / target
    table = []
    for t in range(target):
        start, end = t * scale, (t + 1) * scale
        pairs = []
        s = int(start)
        while s < end and s < source:
            share = min(end, s + 1) - max(start, s)
            if share > 0:
                pairs.append((s, share / scale))
            s += 1
        table.append(pairs)
    return table


def premultiplied_rows(rgba):
    """The picture as premultiplied float pixels, one list per row."""
    rows = []
    for y in range(HEIGHT):
        row = []
        for x in range(WIDTH):
            i = (y * WIDTH + x) * 4
            a = rgba[i + 3] / 255
            row.append((rgba[i] * a, rgba[i + 1] * a, rgba[i + 2] * a, rgba[i + 3]))
        rows.append(row)
    return rows


def reduce(rows, size):
    """RGBA bytes of the picture at size x size."""
    across = _weights(WIDTH, size)
    down = _weights(HEIGHT, size)
    narrow = [[tuple(sum(row[s][c] * w for s, w in pairs) for c in range(4)) for pairs in across]
              for row in rows]
    out = bytearray()
    for pairs in down:
        for x in range(size):
            r, g, b, a = (sum(narrow[s][x][c] * w for s, w in pairs) for c in range(4))
            if a < 0.5:
                out += b"\0\0\0\0"
                continue
            unpremultiply = 255 / a
            out += bytes(min(255, round(v * unpremultiply)) for v in (r, g, b))
            out.append(min(255, round(a)))
    return bytes(out)


def png(rgba, size):
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    stride = size * 4
    raw = b"".join(b"\0" + rgba[y * stride:(y + 1) * stride] for y in range(size))
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main(argv):
    if len(argv) < 5:
        print("usage: ico_to_png.py INPUT.ico OUTPUT_DIR NAME SIZE...", file=sys.stderr)
        return 2
    source, out_dir, name = argv[1], argv[2], argv[3]
    try:
        with open(source, "rb") as f:
            rows = premultiplied_rows(window_icon_rgba(f.read()))
    except (OSError, LayoutError) as e:
        print(f"ico_to_png: {source}: {e}", file=sys.stderr)
        return 1
    for size in (int(s) for s in argv[4:]):
        folder = os.path.join(out_dir, f"{size}x{size}", "apps")
        os.makedirs(folder, exist_ok=True)
        target = os.path.join(folder, name + ".png")
        with open(target + ".partial", "wb") as f:
            f.write(png(reduce(rows, size), size))
        os.replace(target + ".partial", target)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
