#!/usr/bin/env python3
"""Draws the QelvoChat logo and writes icons/QelvoChat.ico.

Run by hand when the logo changes; the generated .ico is what gets committed and
what the build reads. Standard library only, so anyone can rerun it.

The logo is a speech bubble in a violet-to-teal gradient carrying a white "Q"
with a spark in its counter (chat plus drawing). Every shape is a signed
distance field; pixels near an edge are supersampled for smooth outlines, pixels
away from every edge are decided from one sample.

Usage:
  make_icon.py [--ico PATH] [--preview PATH.png] [--sizes PATH.png]

--preview writes the full-size logo over a checkerboard, --sizes writes it
downscaled to the sizes a desktop actually shows, on a light and a dark strip.
"""

import argparse
import math
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ico_to_rgba as layout  # noqa: E402  (shares the one definition of the layout)

SIZE = layout.WIDTH
SUPERSAMPLE = 8  # per axis near edges: 64 samples, 65 coverage levels

# Geometry, in pixels of the 500 x 500 canvas (y grows downwards).
BUBBLE_CENTRE = (250.0, 228.0)
BUBBLE_HALF = (206.0, 186.0)
BUBBLE_RADIUS = 118.0
TAIL = [(96.0, 340.0), (206.0, 396.0), (70.0, 478.0)]
TAIL_ROUNDING = 10.0
TAIL_BLEND = 44.0

# Up and left of the bubble's centre: the tail weighs on the lower right.
Q_CENTRE = (244.0, 217.0)
Q_RADIUS = 98.0  # centre line of the ring
Q_STROKE = 40.0
# The tail crosses the ring at its lower right, shallower than a radius would:
# a tail that only sticks out radially reads as a magnifying glass.
Q_TAIL_CROSSING_DEGREES = 55.0  # below the horizontal, seen from the centre
Q_TAIL_DEGREES = 35.0
Q_TAIL_INSIDE = 40.0
Q_TAIL_OUTSIDE = 55.0
Q_TAIL_START_RADIUS = 14.0
Q_TAIL_END_RADIUS = 20.0
Q_JOINT_BLEND = 4.0  # softens the corners where the tail meets the ring


def _q_tail_ends():
    a, d = math.radians(Q_TAIL_CROSSING_DEGREES), math.radians(Q_TAIL_DEGREES)
    cx, cy = Q_CENTRE[0] + Q_RADIUS * math.cos(a), Q_CENTRE[1] + Q_RADIUS * math.sin(a)
    dx, dy = math.cos(d), math.sin(d)
    return ((cx - Q_TAIL_INSIDE * dx, cy - Q_TAIL_INSIDE * dy),
            (cx + Q_TAIL_OUTSIDE * dx, cy + Q_TAIL_OUTSIDE * dy))


Q_TAIL_FROM, Q_TAIL_TO = _q_tail_ends()

SPARK_CENTRE = Q_CENTRE
SPARK_RADIUS = 42.0
SPARK_EXPONENT = 0.62  # below 1 gives the concave sides of a twinkle

GRADIENT_FROM = (60.0, 40.0)
GRADIENT_TO = (440.0, 430.0)
GRADIENT_STOPS = [
    (0.0, (138, 92, 255)),
    (0.55, (82, 116, 250)),
    (1.0, (20, 196, 214)),
]
MARK_COLOUR = (255, 255, 255)
SHADOW_COLOUR = (28, 22, 96)
SHADOW_OFFSET = (0.0, 7.0)
SHADOW_OPACITY = 0.22
SHADOW_SPREAD = 16.0
SHEEN_CENTRE = (150.0, 70.0)
SHEEN_RADIUS = 300.0
SHEEN_OPACITY = 0.16


# --- distance fields ---------------------------------------------------------

def sd_round_box(x, y, centre, half, radius):
    qx = abs(x - centre[0]) - half[0] + radius
    qy = abs(y - centre[1]) - half[1] + radius
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - radius


def sd_segment(x, y, a, b):
    abx, aby = b[0] - a[0], b[1] - a[1]
    apx, apy = x - a[0], y - a[1]
    t = max(0.0, min(1.0, (apx * abx + apy * aby) / (abx * abx + aby * aby)))
    return math.hypot(apx - t * abx, apy - t * aby)


def sd_convex_polygon(x, y, points):
    distance = min(sd_segment(x, y, points[i - 1], points[i]) for i in range(len(points)))
    sides = set()
    for i in range(len(points)):
        (ax, ay), (bx, by) = points[i - 1], points[i]
        sides.add((bx - ax) * (y - ay) - (by - ay) * (x - ax) >= 0.0)
    return -distance if len(sides) == 1 else distance


def sd_tapered_segment(x, y, a, b, ra, rb):
    """Distance to the union of discs swept from (a, ra) to (b, rb)."""
    length = math.hypot(b[0] - a[0], b[1] - a[1])
    ux, uy = (b[0] - a[0]) / length, (b[1] - a[1]) / length
    along = (x - a[0]) * ux + (y - a[1]) * uy
    across = abs((x - a[0]) * uy - (y - a[1]) * ux)
    # The disc nearest to the point: where the slope of the distance to its
    # centre matches the slope of the radius.
    k = (rb - ra) / length
    s = max(0.0, min(length, along + k * across / math.sqrt(1.0 - k * k)))
    return math.hypot(along - s, across) - (ra + (rb - ra) * s / length)


def smooth_union(a, b, k):
    h = max(k - abs(a - b), 0.0) / k
    return min(a, b) - h * h * k * 0.25


def sd_bubble(x, y):
    body = sd_round_box(x, y, BUBBLE_CENTRE, BUBBLE_HALF, BUBBLE_RADIUS)
    tail = sd_convex_polygon(x, y, TAIL) - TAIL_ROUNDING
    return smooth_union(body, tail, TAIL_BLEND)


def sd_q(x, y):
    ring = abs(math.hypot(x - Q_CENTRE[0], y - Q_CENTRE[1]) - Q_RADIUS) - Q_STROKE / 2
    tail = sd_tapered_segment(x, y, Q_TAIL_FROM, Q_TAIL_TO, Q_TAIL_START_RADIUS, Q_TAIL_END_RADIUS)
    return smooth_union(ring, tail, Q_JOINT_BLEND)


def spark_inside(x, y):
    u = abs(x - SPARK_CENTRE[0]) / SPARK_RADIUS
    v = abs(y - SPARK_CENTRE[1]) / SPARK_RADIUS
    return u ** SPARK_EXPONENT + v ** SPARK_EXPONENT <= 1.0


# --- coverage ----------------------------------------------------------------

OFFSETS = [(i + 0.5) / SUPERSAMPLE for i in range(SUPERSAMPLE)]
SAMPLES = SUPERSAMPLE * SUPERSAMPLE
# Half the pixel diagonal, rounded up: beyond it the whole pixel is on one side.
SURE_DISTANCE = 0.75


def field_coverage(sdf, px, py):
    """Covered fraction of pixel (px, py) for a field whose slope is at most 1."""
    d = sdf(px + 0.5, py + 0.5)
    if d >= SURE_DISTANCE:
        return 0.0
    if d <= -SURE_DISTANCE:
        return 1.0
    hits = sum(1 for oy in OFFSETS for ox in OFFSETS if sdf(px + ox, py + oy) < 0.0)
    return hits / SAMPLES


def spark_coverage(px, py):
    # The twinkle has no cheap distance; its bounding box limits the sampling.
    reach = SPARK_RADIUS + 1.0
    if abs(px + 0.5 - SPARK_CENTRE[0]) > reach or abs(py + 0.5 - SPARK_CENTRE[1]) > reach:
        return 0.0
    hits = sum(1 for oy in OFFSETS for ox in OFFSETS if spark_inside(px + ox, py + oy))
    return hits / SAMPLES


# --- colour ------------------------------------------------------------------

def smoothstep(e0, e1, v):
    t = max(0.0, min(1.0, (v - e0) / (e1 - e0)))
    return t * t * (3.0 - 2.0 * t)


def gradient(x, y):
    dx, dy = GRADIENT_TO[0] - GRADIENT_FROM[0], GRADIENT_TO[1] - GRADIENT_FROM[1]
    t = ((x - GRADIENT_FROM[0]) * dx + (y - GRADIENT_FROM[1]) * dy) / (dx * dx + dy * dy)
    t = max(0.0, min(1.0, t))
    for (t0, c0), (t1, c1) in zip(GRADIENT_STOPS, GRADIENT_STOPS[1:]):
        if t <= t1:
            f = smoothstep(0.0, 1.0, (t - t0) / (t1 - t0))
            return tuple(a + (b - a) * f for a, b in zip(c0, c1))
    return tuple(float(c) for c in GRADIENT_STOPS[-1][1])


def mix(base, top, amount):
    return tuple(b + (t - b) * amount for b, t in zip(base, top))


def over(dst, src):
    """Straight-alpha "source over destination"; colours are (r, g, b, a) floats."""
    sa, da = src[3], dst[3]
    out = sa + da * (1.0 - sa)
    if out <= 0.0:
        return (0.0, 0.0, 0.0, 0.0)
    return tuple((s * sa + d * da * (1.0 - sa)) / out for s, d in zip(src[:3], dst[:3])) + (out,)


def shade(px, py):
    cx, cy = px + 0.5, py + 0.5
    bubble = field_coverage(sd_bubble, px, py)
    if bubble == 0.0:
        return (0.0, 0.0, 0.0, 0.0)
    colour = gradient(cx, cy)
    to_sheen = math.hypot(cx - SHEEN_CENTRE[0], cy - SHEEN_CENTRE[1])
    sheen = 1.0 - smoothstep(0.0, SHEEN_RADIUS, to_sheen)
    colour = mix(colour, (255.0, 255.0, 255.0), SHEEN_OPACITY * sheen)
    pixel = colour + (bubble,)

    shadow_distance = sd_q(cx - SHADOW_OFFSET[0], cy - SHADOW_OFFSET[1])
    shadow = SHADOW_OPACITY * (1.0 - smoothstep(-SHADOW_SPREAD / 2, SHADOW_SPREAD, shadow_distance))
    if shadow > 0.0:
        pixel = over(pixel, SHADOW_COLOUR + (shadow * bubble,))

    mark = max(field_coverage(sd_q, px, py), spark_coverage(px, py))
    if mark > 0.0:
        pixel = over(pixel, MARK_COLOUR + (mark,))
    return pixel


def render():
    """Rows of (r, g, b, a) byte tuples, top row first."""
    rows = []
    for py in range(SIZE):
        row = []
        for px in range(SIZE):
            r, g, b, a = shade(px, py)
            alpha = round(a * 255.0)
            if alpha == 0:
                row.append((0, 0, 0, 0))
            else:
                row.append((round(r), round(g), round(b), alpha))
        rows.append(row)
    return rows


# --- output ------------------------------------------------------------------

def ico_bytes(rows):
    header = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", 0, 0, 0, 0, 1, 32, layout.IMAGE_BYTES, layout.IMAGE_OFFSET)
    info = struct.pack("<IiiHHIIiiII", layout.INFO_HEADER_BYTES, SIZE, 2 * SIZE, 1, 32, 0,
                       layout.COLOUR_BYTES + layout.MASK_BYTES, 0, 0, 0, 0)
    colour = bytearray()
    mask = bytearray()
    for row in reversed(rows):  # bitmaps store the bottom row first
        for r, g, b, a in row:
            colour += bytes((b, g, r, a))
        bits = bytearray(layout.MASK_ROW_BYTES)
        for x, (_, _, _, a) in enumerate(row):
            if a == 0:
                bits[x >> 3] |= 0x80 >> (x & 7)
        mask += bits
    return header + entry + info + bytes(colour) + bytes(mask)


def png_bytes(width, height, rgba_rows):
    def chunk(kind, payload):
        body = kind + payload
        return struct.pack(">I", len(payload)) + body + struct.pack(">I", zlib.crc32(body))

    raw = bytearray()
    for row in rgba_rows:
        raw.append(0)
        for pixel in row:
            raw += bytes(pixel)
    return (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def flatten(pixel, background):
    r, g, b, a = pixel
    f = a / 255.0
    return (round(r * f + background[0] * (1 - f)), round(g * f + background[1] * (1 - f)),
            round(b * f + background[2] * (1 - f)), 255)


def checkerboard_preview(rows):
    out = []
    for y, row in enumerate(rows):
        out.append([flatten(p, (204, 204, 204) if ((x >> 4) + (y >> 4)) & 1 else (250, 250, 250))
                    for x, p in enumerate(row)])
    return out


def downscale(rows, size):
    """Area-weighted reduction in premultiplied alpha, as a desktop would show it."""
    scale = SIZE / size
    spans = []
    for i in range(size):
        lo, hi = i * scale, (i + 1) * scale
        sources = range(int(lo), min(SIZE, math.ceil(hi)))
        spans.append([(s, min(hi, s + 1) - max(lo, s)) for s in sources])
    out = []
    for ys in spans:
        row = []
        for xs in spans:
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy, wy in ys:
                src = rows[sy]
                for sx, wx in xs:
                    r, g, b, a = src[sx]
                    w = wx * wy * a
                    acc[0] += r * w
                    acc[1] += g * w
                    acc[2] += b * w
                    acc[3] += w
            area = scale * scale
            alpha = acc[3] / area
            if acc[3] > 0:
                row.append((acc[0] / acc[3], acc[1] / acc[3], acc[2] / acc[3], alpha))
            else:
                row.append((0.0, 0.0, 0.0, 0.0))
        out.append(row)
    return out


def sizes_preview(rows, sizes=(256, 128, 64, 48, 32, 24, 16)):
    gap = 16
    width = sum(sizes) + gap * (len(sizes) + 1)
    strip = max(sizes) + 2 * gap
    backgrounds = [(246, 246, 248), (40, 42, 54)]
    canvas = [[backgrounds[y // strip] + (255,) for _ in range(width)] for y in range(2 * strip)]
    for band, background in enumerate(backgrounds):
        x0 = gap
        for size in sizes:
            small = downscale(rows, size)
            y0 = band * strip + gap
            for y in range(size):
                for x in range(size):
                    canvas[y0 + y][x0 + x] = flatten(tuple(small[y][x]), background)
            x0 += size + gap
    return width, 2 * strip, canvas


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    default_ico = os.path.normpath(os.path.join(here, "..", "icons", "QelvoChat.ico"))
    parser.add_argument("--ico", default=default_ico)
    parser.add_argument("--preview")
    parser.add_argument("--sizes")
    args = parser.parse_args()

    rows = render()
    data = ico_bytes(rows)
    layout.colour_bitmap(data)  # the build would refuse anything else
    with open(args.ico, "wb") as f:
        f.write(data)
    if args.preview:
        with open(args.preview, "wb") as f:
            f.write(png_bytes(SIZE, SIZE, checkerboard_preview(rows)))
    if args.sizes:
        width, height, canvas = sizes_preview(rows)
        with open(args.sizes, "wb") as f:
            f.write(png_bytes(width, height, canvas))


if __name__ == "__main__":
    main()
