#!/usr/bin/env python3
"""Writes the small made-up seeds of corpus_png/ that cover what the loader treats apart:
low-depth palettes, grey of every depth (with the low-depth background stretch), grey with
alpha, 16-bit colour with a 16-bit background, gamma, and interlacing of each kind.
Rewrites only the pictures named below; the skin's own sheets in corpus_png/ stay.

  fuzz/display/make_png_seeds.py        (writes next to itself, into corpus_png/)

Only the standard library: each picture is encoded here, row filter 0, one IDAT.
"""
import os
import struct
import zlib

# Colour types and their channel counts.
GREY, RGB, PALETTE, GREY_ALPHA, RGBA = 0, 2, 3, 4, 6
CHANNELS = {GREY: 1, RGB: 3, PALETTE: 1, GREY_ALPHA: 2, RGBA: 4}
# Adam7: first column, first row, column step, row step of each pass.
PASSES = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2),
          (0, 1, 1, 2)]


def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(
        ">I", zlib.crc32(kind + body) & 0xFFFFFFFF)


def pack_row(samples, depth):
    """One row's samples, packed most significant bits first and padded to a byte."""
    if depth == 16:
        return b"".join(struct.pack(">H", s) for s in samples)
    if depth == 8:
        return bytes(samples)
    out, bits, filled = bytearray(), 0, 0
    for s in samples:
        bits = (bits << depth) | s
        filled += depth
        if filled == 8:
            out.append(bits)
            bits, filled = 0, 0
    if filled:
        out.append(bits << (8 - filled))
    return bytes(out)


def scanlines(pixels, depth, interlaced):
    """The filtered (filter 0) scanlines: the whole picture, or its Adam7 passes in order."""
    height, width = len(pixels), len(pixels[0])
    regions = PASSES if interlaced else [(0, 0, 1, 1)]
    data = bytearray()
    for x0, y0, dx, dy in regions:
        columns = range(x0, width, dx)
        if not columns:
            continue  # an empty pass has no rows at all
        for y in range(y0, height, dy):
            samples = [s for x in columns for s in pixels[y][x]]
            data += b"\0" + pack_row(samples, depth)
    return bytes(data)


def png(pixels, depth, colour, interlaced=False, extra=()):
    """`extra`: (chunk type, body) pairs that go between the header and the pixels."""
    height, width = len(pixels), len(pixels[0])
    header = struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, int(interlaced))
    chunks = [chunk(b"IHDR", header)]
    chunks += [chunk(kind, body) for kind, body in extra]
    chunks.append(chunk(b"IDAT", zlib.compress(scanlines(pixels, depth, interlaced), 9)))
    chunks.append(chunk(b"IEND", b""))
    return b"\x89PNG\r\n\x1a\n" + b"".join(chunks)


def picture(width, height, colour, depth):
    """A deterministic pattern that uses the whole range of each sample."""
    top = (1 << depth) - 1
    channels = CHANNELS[colour]
    return [[tuple((x * 7 + y * 13 + c * 5) * 37 % (top + 1) for c in range(channels))
             for x in range(width)] for y in range(height)]


def palette(entries):
    return b"".join(bytes(((i * 85) % 256, (i * 40) % 256, 255 - (i * 17) % 256))
                    for i in range(entries))


def grey_background(level):
    return (b"bKGD", struct.pack(">H", level))


def colour_background(r, g, b):
    return (b"bKGD", struct.pack(">HHH", r, g, b))


GAMMA = (b"gAMA", struct.pack(">I", 45455))

SEEDS = {
    "palette4_bkgd.png":
        png(picture(5, 3, PALETTE, 4), 4, PALETTE,
            extra=[(b"PLTE", palette(16)), (b"bKGD", bytes([3]))]),
    "palette2_interlaced.png":
        png(picture(9, 9, PALETTE, 2), 2, PALETTE, True, [(b"PLTE", palette(4))]),
    "palette1_gamma.png":
        png(picture(10, 2, PALETTE, 1), 1, PALETTE, extra=[GAMMA, (b"PLTE", palette(2))]),
    "grey2_bkgd.png": png(picture(6, 3, GREY, 2), 2, GREY, extra=[grey_background(2)]),
    "grey4_bkgd_interlaced.png":
        png(picture(7, 6, GREY, 4), 4, GREY, True, [grey_background(9)]),
    "grey1_bkgd.png": png(picture(9, 2, GREY, 1), 1, GREY, extra=[grey_background(1)]),
    "grey16_bkgd.png": png(picture(3, 3, GREY, 16), 16, GREY, extra=[grey_background(40000)]),
    "grey_alpha_interlaced.png": png(picture(5, 4, GREY_ALPHA, 8), 8, GREY_ALPHA, True),
    "grey_alpha16_gamma.png": png(picture(2, 3, GREY_ALPHA, 16), 16, GREY_ALPHA, extra=[GAMMA]),
    "rgb_interlaced.png":
        png(picture(5, 5, RGB, 8), 8, RGB, True, [colour_background(200, 100, 50)]),
    "rgb16_bkgd_interlaced.png":
        png(picture(4, 4, RGB, 16), 16, RGB, True, [colour_background(65535, 32768, 256)]),
    "rgba8_bkgd.png": png(picture(3, 2, RGBA, 8), 8, RGBA, extra=[colour_background(1, 2, 3)]),
}


def main():
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus_png")
    for name, data in SEEDS.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
