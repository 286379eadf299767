# Renders a text with Pillow (its own FreeType path) and reports how well a screen image of the
# same text matches it: the best normalised correlation over small shifts.
#   text_match.py <face> <size> <text> <raw grey file> <width> <height> <x> <y>
import sys

import numpy as np
from PIL import Image, ImageDraw, ImageFont

face, size, text, raw, width, height, x, y = sys.argv[1:9]
width, height, x, y = int(width), int(height), int(x), int(y)
screen = np.frombuffer(open(raw, "rb").read(), dtype=np.uint8).reshape(height, width).astype(float)

reference = Image.new("L", (width, height), 0)
ImageDraw.Draw(reference).text((x, y), text, font=ImageFont.truetype(face, int(size)), fill=255, anchor="la")
reference = np.asarray(reference, dtype=float)

best = -1.0
for dy in range(-2, 3):
    for dx in range(-2, 3):
        shifted = np.roll(np.roll(reference, dy, axis=0), dx, axis=1)
        a, b = screen - screen.mean(), shifted - shifted.mean()
        denominator = np.sqrt((a * a).sum() * (b * b).sum())
        if denominator > 0:
            best = max(best, float((a * b).sum() / denominator))
print("%.4f" % best)
