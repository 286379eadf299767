#!/usr/bin/env python3
"""Writes the image files the decoder tests read, each with the pixels it must decode to.

usage: make_images.py OUTPUT_FOLDER

For every case NAME this writes NAME.<ext> (the image file) and, when the file must decode,
NAME.expect: width and height as little-endian 32-bit integers followed by width x height
pixels of four bytes blue, green, red, alpha, rows top to bottom. The expected pixels come from
Pillow's own reading of the file wherever Pillow reads it the way the runner must; files that
Pillow cannot write are put together here, and their pixels follow from how they were built.
"""
import io
import os
import struct
import sys
import zlib

import numpy as np
from PIL import Image

OUT = sys.argv[1]
rng = np.random.default_rng(20261212)


def write(name, ext, data):
    with open(os.path.join(OUT, name + "." + ext), "wb") as f:
        f.write(data)


def expect(name, rgba):
    """rgba: uint8 array of shape (h, w, 4) in red, green, blue, alpha order."""
    rgba = np.asarray(rgba, dtype=np.uint8)
    h, w, _ = rgba.shape
    bgra = rgba[:, :, [2, 1, 0, 3]]
    with open(os.path.join(OUT, name + ".expect"), "wb") as f:
        f.write(struct.pack("<ii", w, h))
        f.write(bgra.tobytes())


def pillow_rgba(data):
    im = Image.open(io.BytesIO(data))
    return np.array(im.convert("RGBA"))


def without_colour_key(rgba):
    """Pillow makes the colour key of a grey or RGB image transparent; the runner ignores it, and
    those images are opaque."""
    rgba = np.array(rgba)
    rgba[:, :, 3] = 255
    return rgba


def save(im, fmt, **kw):
    buf = io.BytesIO()
    im.save(buf, fmt, **kw)
    return buf.getvalue()


# ---------------------------------------------------------------- PNG written by hand

def png_chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)


def pack_rows(samples, depth):
    """samples: 2-D int array (h, w * channels) -> list of packed row bytes."""
    rows = []
    for row in samples:
        if depth == 16:
            rows.append(b"".join(struct.pack(">H", int(v)) for v in row))
        elif depth == 8:
            rows.append(bytes(int(v) for v in row))
        else:
            per = 8 // depth
            out = bytearray()
            for i in range(0, len(row), per):
                byte = 0
                for j in range(per):
                    v = int(row[i + j]) if i + j < len(row) else 0
                    byte |= v << (8 - depth * (j + 1))
                out.append(byte)
            rows.append(bytes(out))
    return rows


ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]


def make_png(samples, w, h, depth, colour_type, channels, palette=None, trns=None, interlace=False):
    """samples: int array (h, w, channels)."""
    raw = bytearray()
    if interlace:
        for (x0, y0, dx, dy) in ADAM7:
            sub = samples[y0::dy, x0::dx, :]
            if sub.shape[0] == 0 or sub.shape[1] == 0:
                continue
            for row in pack_rows(sub.reshape(sub.shape[0], -1), depth):
                raw += b"\x00" + row
    else:
        for row in pack_rows(samples.reshape(h, -1), depth):
            raw += b"\x00" + row
    out = b"\x89PNG\r\n\x1a\n"
    out += png_chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, depth, colour_type, 0, 0, 1 if interlace else 0))
    if palette is not None:
        out += png_chunk(b"PLTE", bytes(int(v) for v in palette))
    if trns is not None:
        out += png_chunk(b"tRNS", trns)
    out += png_chunk(b"IDAT", zlib.compress(bytes(raw)))
    out += png_chunk(b"IEND", b"")
    return out


def grey_case(name, depth, w=7, h=5):
    top = (1 << depth) - 1
    samples = rng.integers(0, top + 1, size=(h, w, 1))
    data = make_png(samples, w, h, depth, 0, 1)
    write(name, "png", data)
    if depth == 16:
        # Pillow keeps 16-bit grey as 32-bit integers; the runner keeps the high byte.
        g = (samples[:, :, 0] >> 8).astype(np.uint8)
        expect(name, np.dstack([g, g, g, np.full_like(g, 255)]))
    else:
        expect(name, pillow_rgba(data))


for depth in (1, 2, 4, 8, 16):
    grey_case("png_grey%d" % depth, depth)

# Grey with a transparent level, at 8 bits and at 4.
samples = rng.integers(0, 4, size=(4, 6, 1)) * 60
data = make_png(samples, 6, 4, 8, 0, 1, trns=struct.pack(">H", 60))
write("png_grey8_trns", "png", data)
expect("png_grey8_trns", without_colour_key(pillow_rgba(data)))
samples = rng.integers(0, 16, size=(3, 5, 1))
samples[0, 0, 0] = 9
data = make_png(samples, 5, 3, 4, 0, 1, trns=struct.pack(">H", 9))
write("png_grey4_trns", "png", data)
expect("png_grey4_trns", without_colour_key(pillow_rgba(data)))

# Grey with alpha, 8 and 16 bits.
for depth in (8, 16):
    top = (1 << depth) - 1
    samples = rng.integers(0, top + 1, size=(3, 5, 2))
    data = make_png(samples, 5, 3, depth, 4, 2)
    write("png_greyalpha%d" % depth, "png", data)
    expect("png_greyalpha%d" % depth, pillow_rgba(data))

# RGB and RGBA at 16 bits (Pillow keeps the high byte, as the runner does).
for ctype, channels, name in ((2, 3, "png_rgb16"), (6, 4, "png_rgba16")):
    samples = rng.integers(0, 65536, size=(4, 3, channels))
    data = make_png(samples, 3, 4, 16, ctype, channels)
    write(name, "png", data)
    expect(name, pillow_rgba(data))

# RGB with a transparent colour.
samples = rng.integers(0, 2, size=(4, 4, 3)) * 200
data = make_png(samples, 4, 4, 8, 2, 3, trns=struct.pack(">HHH", 200, 0, 200))
write("png_rgb8_trns", "png", data)
expect("png_rgb8_trns", without_colour_key(pillow_rgba(data)))

# Palettes of 1, 2 and 4 bits.
for depth in (1, 2, 4):
    n = 1 << depth
    palette = rng.integers(0, 256, size=n * 3)
    samples = rng.integers(0, n, size=(5, 9, 1))
    data = make_png(samples, 9, 5, depth, 3, 1, palette=palette)
    write("png_palette%d" % depth, "png", data)
    expect("png_palette%d" % depth, pillow_rgba(data))

# Interlaced RGBA and interlaced 2-bit grey, sizes that leave some passes empty or short.
samples = rng.integers(0, 256, size=(11, 13, 4))
data = make_png(samples, 13, 11, 8, 6, 4, interlace=True)
write("png_interlaced_rgba", "png", data)
expect("png_interlaced_rgba", samples)
samples = rng.integers(0, 4, size=(9, 3, 1))
data = make_png(samples, 3, 9, 2, 0, 1, interlace=True)
write("png_interlaced_grey2", "png", data)
expect("png_interlaced_grey2", pillow_rgba(data))

# ---------------------------------------------------------------- PNG written by Pillow

# 2 x 2 RGBA with one fully transparent pixel.
rgba = np.array([[[255, 0, 0, 255], [0, 255, 0, 128]], [[0, 0, 255, 0], [10, 20, 30, 255]]], dtype=np.uint8)
data = save(Image.fromarray(rgba, "RGBA"), "PNG")
write("png_rgba_2x2", "png", data)
expect("png_rgba_2x2", pillow_rgba(data))

rgba = rng.integers(0, 256, size=(5, 7, 4)).astype(np.uint8)
data = save(Image.fromarray(rgba, "RGBA"), "PNG")
write("png_rgba", "png", data)
expect("png_rgba", pillow_rgba(data))

rgb = rng.integers(0, 256, size=(6, 3, 3)).astype(np.uint8)
data = save(Image.fromarray(rgb, "RGB"), "PNG")
write("png_rgb", "png", data)
expect("png_rgb", pillow_rgba(data))

# 8-bit palette with per-entry alpha, and without a transparency chunk.
pal_im = Image.fromarray(rng.integers(0, 4, size=(4, 5)).astype(np.uint8), "P")
pal_im.putpalette([255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 8, 7] + [0] * (252 * 3))
data = save(pal_im, "PNG", transparency=bytes([0, 64, 255, 128]))
write("png_palette_trns", "png", data)
expect("png_palette_trns", pillow_rgba(data))
data = save(pal_im, "PNG")
write("png_palette8", "png", data)
expect("png_palette8", pillow_rgba(data))

# Damaged files.
whole = save(Image.fromarray(rng.integers(0, 256, size=(16, 16, 4)).astype(np.uint8), "RGBA"), "PNG")
write("png_truncated", "png", whole[: len(whole) // 2])
write("png_header_only", "png", whole[:33])
write("png_bad_signature", "png", b"\x89PNX" + whole[4:])

# ---------------------------------------------------------------- JPEG

grey = Image.new("L", (8, 8), 100)
data = save(grey, "JPEG", quality=95)
write("jpeg_grey_level100", "jpg", data)
expect("jpeg_grey_level100", pillow_rgba(data))

grey = Image.fromarray((np.add.outer(np.arange(24), np.arange(16)) * 5).astype(np.uint8), "L")
data = save(grey, "JPEG", quality=90)
write("jpeg_grey", "jpg", data)
expect("jpeg_grey", pillow_rgba(data))

ys, xs = np.mgrid[0:20, 0:30]
rgb = np.dstack([xs * 8, ys * 12, (xs + ys) * 4]).astype(np.uint8)
data = save(Image.fromarray(rgb, "RGB"), "JPEG", quality=90)
write("jpeg_rgb", "jpg", data)
expect("jpeg_rgb", pillow_rgba(data))
write("jpeg_rgb_truncated", "jpg", data[: len(data) * 2 // 3])
data = save(Image.fromarray(rgb, "RGB"), "JPEG", quality=90, progressive=True)
write("jpeg_progressive", "jpg", data)
expect("jpeg_progressive", pillow_rgba(data))

whole = data

# Four components: Pillow stores CMYK inverted (with an Adobe marker) and inverts it back when
# reading; the runner takes the stored components as red, green, blue and alpha.
cmyk = np.dstack([xs * 8, ys * 12, (xs + ys) * 4, 255 - xs * 4]).astype(np.uint8)
data = save(Image.fromarray(cmyk, "CMYK"), "JPEG", quality=95)
write("jpeg_cmyk", "jpg", data)
stored = 255 - np.array(Image.open(io.BytesIO(data)))
expect("jpeg_cmyk", stored)

write("jpeg_truncated", "jpg", whole[: len(whole) // 2])
write("jpeg_header_cut", "jpg", whole[:40])
# Scan data replaced by noise after the headers.
sos = whole.find(b"\xff\xda")
write("jpeg_corrupt", "jpg", whole[: sos + 14] + bytes(rng.integers(0, 256, size=400).astype(np.uint8)))
# A marker segment whose length runs past the end of the file.
write("jpeg_long_segment", "jpg", b"\xff\xd8\xff\xe1\xff\xf0" + b"\x00" * 16)

# ---------------------------------------------------------------- GIF written by Pillow

palette = [0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0] + [0] * (251 * 3)
idx = rng.integers(0, 5, size=(6, 7)).astype(np.uint8)
gif_im = Image.fromarray(idx, "P")
gif_im.putpalette(palette)
data = save(gif_im, "GIF", transparency=3)
write("gif_transparent3", "gif", data)
expect("gif_transparent3", pillow_rgba(data))
with open(os.path.join(OUT, "gif_transparent3.index"), "wb") as f:
    f.write(idx.tobytes())

# Tall enough for Pillow to interlace it.
idx = rng.integers(0, 5, size=(37, 19)).astype(np.uint8)
gif_im = Image.fromarray(idx, "P")
gif_im.putpalette(palette)
data = save(gif_im, "GIF", interlace=True)
assert data[10] & 0x80 and (data[data.index(b",", 13) + 9] & 0x40), "expected an interlaced GIF with a global table"
write("gif_interlaced", "gif", data)
expect("gif_interlaced", pillow_rgba(data))

# ---------------------------------------------------------------- BMP written by Pillow

# 24 bits, 5 pixels wide, so every row is padded; 8-bit palette 3 wide; 8-bit grey; 32 bits.
rgb = rng.integers(0, 256, size=(4, 5, 3)).astype(np.uint8)
data = save(Image.fromarray(rgb, "RGB"), "BMP")
write("bmp_rgb24", "bmp", data)
expect("bmp_rgb24", pillow_rgba(data))
pal_im = Image.fromarray(rng.integers(0, 6, size=(3, 3)).astype(np.uint8), "P")
pal_im.putpalette(list(rng.integers(0, 256, size=6 * 3)) + [0] * (250 * 3))
data = save(pal_im, "BMP")
write("bmp_palette8", "bmp", data)
expect("bmp_palette8", pillow_rgba(data))
data = save(Image.fromarray(rng.integers(0, 256, size=(2, 7)).astype(np.uint8), "L"), "BMP")
write("bmp_grey8", "bmp", data)
expect("bmp_grey8", pillow_rgba(data))
rgba = rng.integers(0, 256, size=(3, 2, 4)).astype(np.uint8)
data = save(Image.fromarray(rgba, "RGBA"), "BMP")
write("bmp_rgba32", "bmp", data)
expect("bmp_rgba32", rgba)

# ---------------------------------------------------------------- GIF written by hand


def lzw_literal(indices, min_code_size):
    """LZW data that sends every index as a literal, with clear codes often enough that the
    code size never grows."""
    clear = 1 << min_code_size
    end = clear + 1
    width = min_code_size + 1
    codes = [clear]
    room = (1 << width) - (clear + 2) - 1
    run = 0
    for v in indices:
        if run == room:
            codes.append(clear)
            run = 0
        codes.append(int(v))
        run += 1
    codes.append(end)
    bits = 0
    nbits = 0
    out = bytearray()
    for c in codes:
        bits |= c << nbits
        nbits += width
        while nbits >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            nbits -= 8
    if nbits:
        out.append(bits & 0xFF)
    blocks = bytearray([min_code_size])
    for i in range(0, len(out), 255):
        chunk = out[i : i + 255]
        blocks += bytes([len(chunk)]) + chunk
    blocks += b"\x00"
    return bytes(blocks)


def make_gif(sw, sh, image_box, indices, global_table=None, local_table=None, transparent=None):
    left, top, w, h = image_box
    out = b"GIF89a" + struct.pack("<HH", sw, sh)
    if global_table is not None:
        size_bits = (len(global_table) // 3).bit_length() - 2
        out += bytes([0x80 | size_bits, 0, 0]) + bytes(global_table)
    else:
        out += bytes([0, 0, 0])
    if transparent is not None:
        out += b"\x21\xf9\x04" + bytes([1, 0, 0, transparent]) + b"\x00"
    flags = 0
    if local_table is not None:
        flags = 0x80 | ((len(local_table) // 3).bit_length() - 2)
    out += b"," + struct.pack("<HHHH", left, top, w, h) + bytes([flags])
    if local_table is not None:
        out += bytes(local_table)
    out += lzw_literal(indices.flatten(), 2) + b";"
    return out


def gif_expect(sw, sh, image_box, indices, table, transparent=None):
    left, top, w, h = image_box
    rgba = np.zeros((sh, sw, 4), dtype=np.uint8)
    for y in range(h):
        for x in range(w):
            sx, sy = left + x, top + y
            if sx >= sw or sy >= sh:
                continue
            i = int(indices[y, x])
            rgba[sy, sx, :3] = table[i * 3 : i * 3 + 3]
            rgba[sy, sx, 3] = 0 if i == transparent else 255
    return rgba


table4 = [10, 20, 30, 200, 100, 50, 0, 255, 0, 1, 2, 3]

# An image smaller than the screen, with only a local colour table.
idx = rng.integers(0, 4, size=(2, 3)).astype(np.uint8)
data = make_gif(6, 5, (2, 1, 3, 2), idx, local_table=table4)
write("gif_small_local_table", "gif", data)
expect("gif_small_local_table", gif_expect(6, 5, (2, 1, 3, 2), idx, table4))

# An image reaching past the screen's right and bottom edges.
idx = rng.integers(0, 4, size=(4, 4)).astype(np.uint8)
data = make_gif(5, 3, (3, 1, 4, 4), idx, global_table=table4, transparent=2)
write("gif_past_screen", "gif", data)
expect("gif_past_screen", gif_expect(5, 3, (3, 1, 4, 4), idx, table4, transparent=2))

# No colour table at all, and a file cut inside its pixel data.
idx = rng.integers(0, 4, size=(3, 3)).astype(np.uint8)
write("gif_no_table", "gif", make_gif(3, 3, (0, 0, 3, 3), idx))
whole = make_gif(8, 8, (0, 0, 8, 8), rng.integers(0, 4, size=(8, 8)).astype(np.uint8), global_table=table4)
write("gif_truncated", "gif", whole[: len(whole) - 12])
write("gif_no_image", "gif", whole[: 13 + 12] + b";")

# ---------------------------------------------------------------- sizes

# More pixels than the largest texture holds (8192 x 8192), each a valid file of a few kilobytes
# (the JPEG is larger: every 8 x 8 block costs it a few bits).
write("png_too_large", "png", save(Image.new("1", (9000, 9000)), "PNG"))
write("jpeg_too_large", "jpg", save(Image.new("L", (8200, 8200), 100), "JPEG", quality=10))
write("gif_too_large_screen", "gif", make_gif(23170, 23170, (0, 0, 1, 1), np.zeros((1, 1)), global_table=table4))

# Headers declaring more pixels than the data can hold.
png_rgba = b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", struct.pack(">IIBBBBB", 8192, 8192, 8, 6, 0, 0, 0))
write("png_larger_than_its_data", "png", png_rgba + png_chunk(b"IDAT", zlib.compress(b"\x00" * 64)) + png_chunk(b"IEND", b""))
small = save(Image.new("L", (16, 16), 100), "JPEG", quality=90)
sof = small.find(b"\xff\xc0")
write("jpeg_larger_than_its_data", "jpg", small[: sof + 5] + struct.pack(">HH", 8192, 8192) + small[sof + 9 :])

# As compressed as each format allows: one colour throughout.
data = save(Image.new("RGBA", (2048, 2048), (1, 2, 3, 4)), "PNG", compress_level=9)
write("png_one_colour", "png", data)
data = save(Image.new("L", (2048, 2048), 100), "JPEG", quality=90, optimize=True)
write("jpeg_one_colour", "jpg", data)
