#!/usr/bin/env python3
"""Writes the PNG files of the colour-key game, each with the pixels a sprite made from it holds.

usage: colour_key_images.py OUTPUT_FOLDER

For every case NAME this writes NAME.png, made by Pillow, and NAME.rgba: width and height as
little-endian 32-bit integers followed by width x height pixels of four bytes red, green, blue,
alpha, rows top to bottom. The pixels are Pillow's reading of the file, but for the colour key
of an RGB or grey image: Pillow makes the pixels of that colour transparent, the runner ignores
the key and gives every pixel of those images alpha 255. A palette's transparency stays.
"""
import io
import os
import struct
import sys

import numpy as np
from PIL import Image

OUT = sys.argv[1]


def write(name, image, keyed, **options):
    buffer = io.BytesIO()
    image.save(buffer, "PNG", **options)
    data = buffer.getvalue()
    with open(os.path.join(OUT, name + ".png"), "wb") as f:
        f.write(data)
    rgba = np.array(Image.open(io.BytesIO(data)).convert("RGBA"))
    if keyed:
        assert (rgba[:, :, 3] == 0).any(), name + ": Pillow should read the key as transparent"
        rgba[:, :, 3] = 255
    h, w, _ = rgba.shape
    with open(os.path.join(OUT, name + ".rgba"), "wb") as f:
        f.write(struct.pack("<ii", w, h) + rgba.tobytes())


# Keyed on (10, 20, 30), which stands down the left column and along the bottom row.
KEY = (10, 20, 30)
rgb = np.zeros((3, 4, 3), dtype=np.uint8)
rgb[:, :] = [(200, 0, 0), (0, 200, 0), (0, 0, 200), (90, 90, 90)]
rgb[:, 0] = KEY
rgb[2, :] = KEY
write("rgb_keyed", Image.fromarray(rgb, "RGB"), True, transparency=KEY)

# Grey keyed on level 60, in the top row and the right column.
grey = np.array([[60, 60, 60, 60], [0, 120, 180, 60], [255, 30, 90, 60]], dtype=np.uint8)
write("grey_keyed", Image.fromarray(grey, "L"), True, transparency=60)

# A palette of four colours whose entries have alpha 255, 0, 128 and 255, and the same image
# without a transparency chunk.
indices = np.array([[0, 1, 2, 3], [1, 0, 3, 2], [3, 1, 0, 2]], dtype=np.uint8)
palette = Image.fromarray(indices, "P")
palette.putpalette([250, 10, 10, 10, 250, 10, 10, 10, 250, 9, 8, 7] + [0] * (252 * 3))
write("palette_alpha", palette, False, transparency=bytes([255, 0, 128, 255]))
write("palette_opaque", palette, False)
