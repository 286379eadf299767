#!/usr/bin/env python3
"""Images for the resource family's tests, made and read with Pillow.

usage: sprite_images.py make FOLDER   writes the test images into FOLDER
       sprite_images.py show FILE     prints "MODE WIDTH HEIGHT", then "R G B A" per pixel

strip96x32.png holds pixel (x, y) = (2x mod 256, 8y mod 256, 255 - 2x mod 256, 255);
three16.png (48 x 16) holds (5x, 15y, 100, 255 - x), its alpha falling to the right.
"""
import os
import sys

from PIL import Image


def image(width, height, pixel):
    im = Image.new("RGBA", (width, height))
    im.putdata([pixel(x, y) for y in range(height) for x in range(width)])
    return im


def make(folder):
    image(96, 32, lambda x, y: (2 * x % 256, 8 * y % 256, 255 - 2 * x % 256, 255)).save(
        os.path.join(folder, "strip96x32.png"))
    image(48, 16, lambda x, y: (5 * x, 15 * y, 100, 255 - x)).save(os.path.join(folder, "three16.png"))


def show(path):
    im = Image.open(path)
    print(im.mode, im.size[0], im.size[1])
    for p in im.convert("RGBA").getdata():
        print(*p)


if __name__ == "__main__":
    {"make": make, "show": show}[sys.argv[1]](sys.argv[2])
