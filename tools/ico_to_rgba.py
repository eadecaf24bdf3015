#!/usr/bin/env python3
"""Build step: turns icons/QelvoChat.ico into the raw window icon the program embeds.

The output is 500 x 500 pixels, red-green-blue-alpha, top row first, so that the
program can hand it to the toolkit as is and never decodes anything at start-up.

The .ico must have exactly the one layout the program was built around (a single
uncompressed 32-bit 500 x 500 bitmap with its AND mask); anything else stops the
build, because a silently different file would show up as a garbled window icon.

Usage: ico_to_rgba.py INPUT.ico OUTPUT.bin
"""

import os
import struct
import sys

WIDTH = 500
HEIGHT = 500
PIXEL_BYTES = 4
COLOUR_ROW_BYTES = WIDTH * PIXEL_BYTES
COLOUR_BYTES = COLOUR_ROW_BYTES * HEIGHT  # 1,000,000
MASK_ROW_BYTES = (WIDTH + 31) // 32 * 4  # 64: rows are padded to 32 bits
MASK_BYTES = MASK_ROW_BYTES * HEIGHT  # 32,000
ICONDIR_BYTES = 6
ENTRY_BYTES = 16
INFO_HEADER_BYTES = 40
IMAGE_OFFSET = ICONDIR_BYTES + ENTRY_BYTES  # 22
IMAGE_BYTES = INFO_HEADER_BYTES + COLOUR_BYTES + MASK_BYTES  # 1,032,040
FILE_BYTES = IMAGE_OFFSET + IMAGE_BYTES  # 1,032,062
# biSizeImage counts the colour bitmap and the mask; 0 is also legal for BI_RGB.
SIZE_IMAGE_VALUES = (COLOUR_BYTES + MASK_BYTES, 0)


class LayoutError(Exception):
    pass


def _expect(what, actual, expected):
    if isinstance(expected, tuple):
        if actual not in expected:
            wanted = " or ".join(f"{v:,}" for v in expected)
            raise LayoutError(f"{what} is {actual:,}, expected {wanted}")
    elif actual != expected:
        raise LayoutError(f"{what} is {actual:,}, expected {expected:,}")


def colour_bitmap(data):
    """Validates the whole file and returns its colour bitmap (BGRA, bottom row first)."""
    _expect("file size", len(data), FILE_BYTES)

    reserved, kind, count = struct.unpack_from("<HHH", data, 0)
    _expect("ICONDIR reserved field", reserved, 0)
    _expect("ICONDIR type", kind, 1)
    _expect("ICONDIR image count", count, 1)

    (width, height, colours, reserved, planes, bit_count, resource_bytes,
     offset) = struct.unpack_from("<BBBBHHII", data, ICONDIR_BYTES)
    _expect("ICONDIRENTRY width (0 stands for sizes above 255)", width, 0)
    _expect("ICONDIRENTRY height (0 stands for sizes above 255)", height, 0)
    _expect("ICONDIRENTRY colour count", colours, 0)
    _expect("ICONDIRENTRY reserved field", reserved, 0)
    _expect("ICONDIRENTRY planes", planes, 1)
    _expect("ICONDIRENTRY bit count", bit_count, 32)
    _expect("ICONDIRENTRY bytes in resource", resource_bytes, IMAGE_BYTES)
    _expect("ICONDIRENTRY image offset", offset, IMAGE_OFFSET)

    (size, bmp_width, bmp_height, planes, bit_count, compression, size_image,
     x_ppm, y_ppm, used, important) = struct.unpack_from("<IiiHHIIiiII", data, IMAGE_OFFSET)
    _expect("BITMAPINFOHEADER size", size, INFO_HEADER_BYTES)
    _expect("bitmap width", bmp_width, WIDTH)
    _expect("bitmap height (colour bitmap and mask together)", bmp_height, 2 * HEIGHT)
    _expect("bitmap planes", planes, 1)
    _expect("bitmap bit count", bit_count, 32)
    _expect("bitmap compression (only uncompressed BI_RGB is accepted)", compression, 0)
    _expect("bitmap image size", size_image, SIZE_IMAGE_VALUES)
    _expect("bitmap horizontal resolution", x_ppm, 0)
    _expect("bitmap vertical resolution", y_ppm, 0)
    _expect("bitmap colours used", used, 0)
    _expect("bitmap important colours", important, 0)

    colour_start = IMAGE_OFFSET + INFO_HEADER_BYTES
    mask_start = colour_start + COLOUR_BYTES
    colour = data[colour_start:mask_start]
    mask = data[mask_start:]
    _check_mask(colour, mask)
    return colour


def _check_mask(colour, mask):
    # Windows draws with the mask where it ignores alpha; a mask that disagrees
    # with alpha would give a different outline there than everywhere else.
    for row in range(HEIGHT):
        alphas = colour[row * COLOUR_ROW_BYTES + 3:(row + 1) * COLOUR_ROW_BYTES:4]
        bits = mask[row * MASK_ROW_BYTES:(row + 1) * MASK_ROW_BYTES]
        for x in range(WIDTH):
            transparent = (bits[x >> 3] >> (7 - (x & 7))) & 1
            if transparent != (alphas[x] == 0):
                raise LayoutError(
                    f"AND mask bit of pixel ({x}, {HEIGHT - 1 - row}) is {transparent} "
                    f"but its alpha is {alphas[x]} (the bit must be set exactly where "
                    f"alpha is 0)")


def window_icon_rgba(data):
    """RGBA, top row first, from the validated .ico bytes."""
    colour = colour_bitmap(data)
    out = bytearray(COLOUR_BYTES)
    for y in range(HEIGHT):
        src = colour[(HEIGHT - 1 - y) * COLOUR_ROW_BYTES:(HEIGHT - y) * COLOUR_ROW_BYTES]
        row = bytearray(src)
        row[0::4] = src[2::4]
        row[2::4] = src[0::4]
        out[y * COLOUR_ROW_BYTES:(y + 1) * COLOUR_ROW_BYTES] = row
    return bytes(out)


def main(argv):
    if len(argv) != 3:
        print("usage: ico_to_rgba.py INPUT.ico OUTPUT.bin", file=sys.stderr)
        return 2
    source, target = argv[1], argv[2]
    try:
        with open(source, "rb") as f:
            data = f.read()
        rgba = window_icon_rgba(data)
    except (OSError, LayoutError) as e:
        print(f"ico_to_rgba: {source}: {e}", file=sys.stderr)
        return 1
    # Never leave a half-written output behind for the next build to pick up.
    partial = target + ".partial"
    with open(partial, "wb") as f:
        f.write(rgba)
    os.replace(partial, target)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
