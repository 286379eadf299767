#!/usr/bin/env python3
"""Draws Welkinor's sprite strips and background images into welkinor/resources/art/.

Run by hand after changing a picture (python3 welkinor/resources/draw_art.py); the PNGs it
writes are committed and the data-file builder packs them. Each sprite is one PNG strip: its
frames side by side, each as wide and as high as the sprite in the manifest. Backgrounds are
one PNG each.

Line art is drawn four times larger and reduced with area averaging, which smooths its edges;
dashed outlines, checks, dithering and the tiny letters are set pixel by pixel.
"""
import math
import os
import sys

from PIL import Image, ImageDraw, ImageFilter

SS = 4
HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "art")

BLACK = (0, 0, 0, 255)
GREY = (136, 136, 136, 255)
WHITE = (255, 255, 255, 255)
CLEAR = (0, 0, 0, 0)
RIM = (120, 120, 120, 255)
PANEL = (228, 228, 228, 255)
DRAGON = (132, 72, 196, 255)
SKY = (120, 180, 240, 255)


# --- drawing helpers -------------------------------------------------------------------------

class Art:
    """A frame drawn at SS times its size; coordinates are in frame pixels (0.5 is a pixel's middle)."""

    def __init__(self, w, h):
        self.w, self.h = w, h
        self.img = Image.new("RGBA", (w * SS, h * SS), CLEAR)
        self.d = ImageDraw.Draw(self.img)

    @staticmethod
    def _p(points):
        return [(x * SS, y * SS) for x, y in points]

    def line(self, points, colour, width=1.5):
        pts = self._p(points)
        self.d.line(pts, fill=colour, width=max(1, round(width * SS)), joint="curve")
        r = width * SS / 2
        for x, y in (pts[0], pts[-1]):
            self.d.ellipse((x - r, y - r, x + r, y + r), fill=colour)

    def poly(self, points, fill=None, outline=None, width=1.2):
        pts = self._p(points)
        if fill is not None:
            self.d.polygon(pts, fill=fill)
        if outline is not None:
            self.line(points + [points[0]], outline, width)

    def rect(self, x0, y0, x1, y1, fill=None, outline=None, width=1.2, radius=0):
        box = (x0 * SS, y0 * SS, x1 * SS, y1 * SS)
        w = max(1, round(width * SS)) if outline is not None else 0
        if radius:
            self.d.rounded_rectangle(box, radius=radius * SS, fill=fill, outline=outline, width=w)
        else:
            self.d.rectangle(box, fill=fill, outline=outline, width=w)

    def ellipse(self, x0, y0, x1, y1, fill=None, outline=None, width=1.2):
        w = max(1, round(width * SS)) if outline is not None else 0
        self.d.ellipse((x0 * SS, y0 * SS, x1 * SS, y1 * SS), fill=fill, outline=outline, width=w)

    def arc(self, cx, cy, r, start, end, colour, width=1.5):
        box = ((cx - r) * SS, (cy - r) * SS, (cx + r) * SS, (cy + r) * SS)
        self.d.arc(box, start, end, fill=colour, width=max(1, round(width * SS)))

    def arrow_head(self, tip, direction_deg, size, colour):
        a = math.radians(direction_deg)
        tx, ty = tip
        bx, by = tx - math.cos(a) * size, ty - math.sin(a) * size
        nx, ny = -math.sin(a) * size * 0.6, math.cos(a) * size * 0.6
        self.poly([(tx, ty), (bx + nx, by + ny), (bx - nx, by - ny)], fill=colour)

    def arrow(self, start, end, colour, width=1.5, head=4):
        a = math.degrees(math.atan2(end[1] - start[1], end[0] - start[0]))
        r = math.radians(a)
        shaft_end = (end[0] - math.cos(r) * head * 0.8, end[1] - math.sin(r) * head * 0.8)
        self.line([start, shaft_end], colour, width)
        self.arrow_head(end, a, head, colour)

    def frame(self):
        small = self.img.convert("RGBa").resize((self.w, self.h), Image.BOX).convert("RGBA")
        return small


def blank(w, h):
    return Image.new("RGBA", (w, h), CLEAR)


def over(base, top, x=0, y=0):
    base.alpha_composite(top, (x, y))
    return base


def put(img, x, y, colour):
    if 0 <= x < img.width and 0 <= y < img.height:
        img.putpixel((x, y), colour)


def dashed_rect(img, x0, y0, x1, y1, colour, on=2, off=2, second=None):
    """A one-pixel outline whose pixels alternate between dashes of `colour` and gaps (or `second`)."""
    border = []
    border += [(x, y0) for x in range(x0, x1 + 1)]
    border += [(x1, y) for y in range(y0 + 1, y1 + 1)]
    border += [(x, y1) for x in range(x1 - 1, x0 - 1, -1)]
    border += [(x0, y) for y in range(y1 - 1, y0, -1)]
    for i, (x, y) in enumerate(border):
        if i % (on + off) < on:
            put(img, x, y, colour)
        elif second is not None:
            put(img, x, y, second)


def dither(img, x0, y0, x1, y1, colour, density):
    """Ordered 4 x 4 dithering of a rectangle: `density` from 0 (nothing) to 16 (solid)."""
    bayer = [[0, 8, 2, 10], [12, 4, 14, 6], [3, 11, 1, 9], [15, 7, 13, 5]]
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            if bayer[y % 4][x % 4] < density:
                put(img, x, y, colour)


def inside_triangle(px, py, a, b, c):
    def side(p, q, r):
        return (p[0] - r[0]) * (q[1] - r[1]) - (q[0] - r[0]) * (p[1] - r[1])
    p = (px + 0.5, py + 0.5)
    d1, d2, d3 = side(p, a, b), side(p, b, c), side(p, c, a)
    neg = d1 < 0 or d2 < 0 or d3 < 0
    pos = d1 > 0 or d2 > 0 or d3 > 0
    return not (neg and pos)


# A 3 x 5 pixel alphabet for the digits and the few letters the pictures need.
TINY = {
    "0": ["111", "101", "101", "101", "111"], "1": ["010", "110", "010", "010", "111"],
    "2": ["111", "001", "111", "100", "111"], "3": ["111", "001", "111", "001", "111"],
    "4": ["101", "101", "111", "001", "001"], "5": ["111", "100", "111", "001", "111"],
    "6": ["111", "100", "111", "101", "111"], "7": ["111", "001", "010", "010", "010"],
    "8": ["111", "101", "111", "101", "111"], "9": ["111", "101", "111", "001", "111"],
    "L": ["100", "100", "100", "100", "111"], "E": ["111", "100", "110", "100", "111"],
    "F": ["111", "100", "110", "100", "100"], "T": ["111", "010", "010", "010", "010"],
    "R": ["110", "101", "110", "101", "101"], "I": ["111", "010", "010", "010", "111"],
    "G": ["111", "100", "101", "101", "111"], "H": ["101", "101", "111", "101", "101"],
}


def tiny_text(img, x, y, text, colour):
    for ch in text:
        for row, bits in enumerate(TINY[ch]):
            for col, bit in enumerate(bits):
                if bit == "1":
                    put(img, x + col, y + row, colour)
        x += 4


def tiny_width(text):
    return 4 * len(text) - 1


def hue_rgb(h):
    """Colour of hue h (0 to 1) at full saturation and value."""
    h = (h % 1.0) * 6
    i = int(h)
    f = h - i
    q, t = round(255 * (1 - f)), round(255 * f)
    return [(255, t, 0), (q, 255, 0), (0, 255, t), (0, q, 255), (t, 0, 255), (255, 0, q)][i % 6] + (255,)


def mix(a, b, t):
    return tuple(round(a[i] + (b[i] - a[i]) * t) for i in range(3)) + (255,)


# --- icons -----------------------------------------------------------------------------------

def paintbrush(c=BLACK):
    a = Art(20, 20)
    a.line([(18, 2), (11, 9)], (150, 95, 45, 255), 2.8)
    a.line([(18, 2), (11, 9)], c, 0.6)
    a.poly([(9.2, 8.4), (12, 11.2), (10.6, 12.6), (7.8, 9.8)], fill=GREY, outline=c, width=0.8)
    a.poly([(7.8, 9.8), (10.6, 12.6), (8.5, 16.5), (4.5, 18.5), (1.5, 18.5), (2, 15.5), (4, 12)],
           fill=c)
    return a.frame()


def eyedropper_art(a, c=BLACK, scale=1.0, ox=0.0, oy=0.0):
    def p(x, y):
        return (ox + x * scale, oy + y * scale)
    a.line([p(4.5, 15.5), p(12.5, 7.5)], c, 3.2 * scale)
    a.line([p(5, 15), p(12, 8)], WHITE, 1.4 * scale)
    a.line([p(4.5, 15.5), p(2, 18)], c, 1.3 * scale)
    a.line([p(10.5, 5.5), p(14.5, 9.5)], c, 2.2 * scale)
    a.ellipse(*p(12.5, 1.5), *p(18.5, 7.5), fill=c)


def eyedropper(c=BLACK):
    a = Art(20, 20)
    eyedropper_art(a, c)
    return a.frame()


def pencil(c=BLACK):
    a = Art(20, 20)
    body = [(15, 2), (18, 5), (7, 16), (4, 13)]
    a.poly(body, fill=(250, 210, 80, 255), outline=c, width=1.1)
    a.poly([(4, 13), (7, 16), (2, 18)], fill=(240, 200, 160, 255), outline=c, width=1.1)
    a.poly([(2.2, 17.8), (3.4, 15.8), (4.2, 16.6)], fill=c)
    a.line([(13.5, 3.5), (16.5, 6.5)], c, 1.1)
    return a.frame()


def plus_minus(img, kind, cx, cy, c=BLACK):
    """A small plus (1) or minus (2) on a white square centred at cx, cy."""
    if kind == 0:
        return
    for y in range(cy - 3, cy + 4):
        for x in range(cx - 3, cx + 4):
            put(img, x, y, WHITE)
    for d in range(-2, 3):
        put(img, cx + d, cy, c)
        if kind == 1:
            put(img, cx, cy + d, c)


def pipette_selection(kind):
    a = Art(20, 20)
    eyedropper_art(a, BLACK, 0.62, 4.0, 3.5)
    img = a.frame()
    dashed_rect(img, 1, 1, 18, 18, BLACK)
    plus_minus(img, kind, 15, 15)
    return img


def selection_box():
    img = blank(20, 20)
    dashed_rect(img, 2, 3, 17, 16, BLACK)
    for x in (6, 10, 14):
        for dy in (0, 1):
            put(img, x - 1, 9 + dy, BLACK)
            put(img, x, 9 + dy, BLACK)
    return img


def camera():
    a = Art(28, 28)
    a.rect(9, 5.5, 15, 9.5, fill=BLACK, radius=1)
    a.rect(3, 8.5, 25, 22.5, fill=(70, 70, 70, 255), outline=BLACK, width=1.2, radius=2.5)
    a.ellipse(8.5, 10, 19.5, 21, fill=WHITE, outline=BLACK, width=1.4)
    a.ellipse(11.5, 13, 16.5, 18, fill=(40, 60, 110, 255))
    a.rect(20.5, 10.5, 23, 12.5, fill=WHITE)
    return a.frame()


def plasters():
    a = Art(20, 20)
    skin = (236, 196, 150, 255)
    for angle in (45, -45):
        r = math.radians(angle)
        ux, uy = math.cos(r), math.sin(r)
        vx, vy = -uy, ux
        def at(s, t):
            return (10 + ux * s + vx * t, 10 + uy * s + vy * t)
        a.poly([at(-9, -3), at(9, -3), at(9, 3), at(-9, 3)], fill=skin, outline=BLACK, width=1.0)
        a.poly([at(-2.5, -3), at(2.5, -3), at(2.5, 3), at(-2.5, 3)], fill=(200, 150, 110, 255))
    return a.frame()


def pages(c):
    a = Art(20, 20)
    a.rect(2.5, 1.5, 12.5, 13.5, fill=WHITE, outline=c, width=1.1)
    a.rect(7.5, 5.5, 17.5, 18.5, fill=WHITE, outline=c, width=1.1)
    for y in (9, 12, 15):
        a.line([(10, y), (15, y)], c, 0.9)
    return a.frame()


def clipboard(c):
    a = Art(20, 20)
    a.rect(3, 3, 17, 19, fill=(205, 170, 120, 255) if c == BLACK else (210, 210, 210, 255), outline=c,
           width=1.1, radius=1.5)
    a.rect(5.5, 6, 14.5, 17, fill=WHITE)
    a.rect(7, 1.5, 13, 5, fill=c, radius=1)
    for y in (9, 12, 15):
        a.line([(7.5, y), (12.5, y)], c, 0.9)
    return a.frame()


def gradient_bar():
    img = blank(20, 20)
    for x in range(3, 17):
        g = round(255 * (x - 3) / 13)
        for y in range(7, 13):
            put(img, x, y, (g, g, g, 255))
    for x in range(2, 18):
        put(img, x, 6, BLACK)
        put(img, x, 13, BLACK)
    for y in range(6, 14):
        put(img, 2, y, BLACK)
        put(img, 17, y, BLACK)
    return img


def dithered_disc():
    a = Art(20, 20)
    a.ellipse(2, 2, 18, 18, fill=WHITE)
    img = a.frame()
    pat = blank(20, 20)
    for y in range(20):
        for x in range(20):
            d = math.hypot(x + 0.5 - 10, y + 0.5 - 10)
            if d < 7.6:
                density = int(16 * (x + 0.5 - 2) / 16)
                if [[0, 8, 2, 10], [12, 4, 14, 6], [3, 11, 1, 9], [15, 7, 13, 5]][y % 4][x % 4] < 16 - density:
                    put(pat, x, y, BLACK)
    over(img, pat)
    ring = Art(20, 20)
    ring.ellipse(2, 2, 18, 18, outline=BLACK, width=1.2)
    return over(img, ring.frame())


def cross(w=22, triangle=False):
    a = Art(w, w)
    red = (200, 30, 30, 255)
    a.line([(4, 4), (w - 4, w - 4)], red, 2.6)
    a.line([(w - 4, 4), (4, w - 4)], red, 2.6)
    if triangle:
        a.poly([(w - 9, w - 1.5), (w - 1, w - 1.5), (w - 5, w - 9)], fill=BLACK)
    return a.frame()


def collapse_edge():
    a = Art(20, 20)
    a.line([(1, 10), (19, 10)], BLACK, 1.2)
    a.arrow_head((9, 10), 0, 6, BLACK)
    a.arrow_head((11, 10), 180, 6, BLACK)
    a.ellipse(8.8, 3, 11.2, 5.4, fill=BLACK)
    a.ellipse(8.8, 14.6, 11.2, 17, fill=BLACK)
    return a.frame()


def fill_triangle():
    a = Art(20, 20)
    corners = [(3, 16.5), (10, 3.5), (17, 16.5)]
    a.poly(corners, outline=BLACK, width=1.2)
    img = a.frame()
    for x, y in corners:
        for dy in range(-1, 2):
            for dx in range(-1, 2):
                put(img, int(x) + dx, int(y) + dy, BLACK)
    return img


def autofill():
    img = blank(20, 20)
    tris = [((2, 17), (8, 3), (14, 17)), ((8, 3), (18, 3), (14, 17)), ((14, 17), (18, 3), (19, 17))]
    for (tri, density) in zip(tris, (6, 10, 3)):
        for y in range(20):
            for x in range(20):
                if inside_triangle(x, y, *tri):
                    if [[0, 8, 2, 10], [12, 4, 14, 6], [3, 11, 1, 9], [15, 7, 13, 5]][y % 4][x % 4] < density:
                        put(img, x, y, BLACK)
    a = Art(20, 20)
    for tri in tris:
        a.poly(list(tri), outline=BLACK, width=1.0)
    return over(img, a.frame())


def create_vertex():
    a = Art(20, 20)
    a.rect(2.5, 2.5, 9.5, 9.5, fill=BLACK)
    a.line([(14, 9), (14, 19)], BLACK, 2.0)
    a.line([(9, 14), (19, 14)], BLACK, 2.0)
    return a.frame()


def four_way(a, cx, cy, r, c=BLACK):
    for ang in (0, 90, 180, 270):
        rad = math.radians(ang)
        a.arrow((cx, cy), (cx + math.cos(rad) * r, cy + math.sin(rad) * r), c, 1.3, 3.2)


def grab(kind):
    a = Art(24, 20)
    four_way(a, 8, 8, 6.8)
    img = a.frame()
    dashed_rect(img, 0, 0, 16, 16, BLACK)
    plus_minus(img, kind, 20, 15)
    return img


def hand():
    a = Art(24, 20)
    a.rect(5, 8, 16, 18.5, fill=BLACK, radius=3)
    for i, (x, top) in enumerate(((5.2, 3.0), (8.0, 1.5), (10.8, 1.8), (13.6, 3.5))):
        a.rect(x, top, x + 2.4, 11, fill=BLACK, radius=1.2)
    a.poly([(16, 12), (20.5, 8.5), (21.5, 10), (17, 16)], fill=BLACK)
    return a.frame()


def grab_rotate(kind):
    a = Art(24, 20)
    a.arc(10, 10, 6, 200, 340, BLACK, 1.4)
    a.arc(10, 10, 6, 20, 160, BLACK, 1.4)
    a.arrow_head((10 + 6 * math.cos(math.radians(340)), 10 + 6 * math.sin(math.radians(340))), 70, 3.6, BLACK)
    a.arrow_head((10 + 6 * math.cos(math.radians(160)), 10 + 6 * math.sin(math.radians(160))), 250, 3.6, BLACK)
    img = a.frame()
    dashed_rect(img, 2, 2, 18, 18, BLACK)
    plus_minus(img, kind, 20, 16)
    return img


def grab_scale(kind):
    a = Art(24, 20)
    a.arrow((9.5, 10.5), (4, 5), BLACK, 1.3, 3.4)
    a.arrow((10.5, 9.5), (16, 15), BLACK, 1.3, 3.4)
    a.arrow((10.5, 10.5), (16, 5), BLACK, 1.3, 3.4)
    a.arrow((9.5, 9.5), (4, 15), BLACK, 1.3, 3.4)
    img = a.frame()
    dashed_rect(img, 2, 2, 18, 18, BLACK)
    plus_minus(img, kind, 20, 16)
    return img


def flip():
    a = Art(20, 20)
    a.line([(10, 1), (10, 19)], BLACK, 1.0)
    a.arc(10, 8.5, 5.5, 190, 345, BLACK, 1.4)
    a.arrow_head((15.3, 7.6), 80, 3.6, BLACK)
    a.arc(10, 11.5, 5.5, 10, 165, BLACK, 1.4)
    a.arrow_head((4.7, 12.4), 260, 3.6, BLACK)
    return a.frame()


def group_squares():
    a = Art(20, 20)
    for x, y in ((3, 3), (11, 3), (3, 11), (11, 11)):
        a.rect(x, y, x + 6, y + 6, fill=BLACK, radius=0.8)
    return a.frame()


def stacked_screens():
    a = Art(20, 20)
    for i in (2, 1, 0):
        x, y = 2 + i * 3, 2 + (2 - i) * 3
        a.rect(x, y, x + 11, y + 8, fill=WHITE, outline=BLACK, width=1.1)
        a.rect(x + 1.5, y + 1.5, x + 9.5, y + 6.5, fill=SKY)
    return a.frame()


def arrow_updown(c, up):
    a = Art(20, 20)
    pts = [(10, 2), (17, 10), (13, 10), (13, 18), (7, 18), (7, 10), (3, 10)]
    if not up:
        pts = [(x, 20 - y) for x, y in pts]
    a.poly(pts, fill=c)
    return a.frame()


def hsv_bars():
    img = blank(20, 20)
    rows = [(3, lambda t: hue_rgb(t)), (8, lambda t: mix((150, 150, 150), (230, 40, 40), t)),
            (13, lambda t: mix((0, 0, 0), (255, 255, 255), t))]
    for y0, colour in rows:
        for x in range(2, 18):
            for y in range(y0, y0 + 4):
                put(img, x, y, colour((x - 2) / 15))
        for x in range(2, 18):
            put(img, x, y0 - 1, BLACK)
            put(img, x, y0 + 4, BLACK)
        for y in range(y0 - 1, y0 + 5):
            put(img, 1, y, BLACK)
            put(img, 18, y, BLACK)
    return img


def floppy(arrow=False):
    a = Art(20, 20)
    a.poly([(2, 2), (15.5, 2), (18, 4.5), (18, 18), (2, 18)], fill=(50, 70, 140, 255), outline=BLACK, width=1.1)
    a.rect(5.5, 2, 13.5, 7.5, fill=(200, 200, 210, 255))
    a.rect(10.5, 3, 12.5, 6.5, fill=(50, 70, 140, 255))
    a.rect(4.5, 10.5, 15.5, 18, fill=WHITE)
    if arrow:
        a.arrow((9, 14.5), (19.5, 14.5), (200, 30, 30, 255), 2.0, 5)
    return a.frame()


def blank_page():
    a = Art(20, 20)
    a.poly([(4, 1.5), (12.5, 1.5), (16.5, 5.5), (16.5, 18.5), (4, 18.5)], fill=WHITE, outline=BLACK, width=1.1)
    a.poly([(12.5, 1.5), (12.5, 5.5), (16.5, 5.5)], fill=(210, 210, 210, 255), outline=BLACK, width=0.9)
    return a.frame()


def triangulated_grid():
    a = Art(20, 20)
    pts = {(i, j): (2 + i * 8, 2 + j * 8) for i in range(3) for j in range(3)}
    for j in range(3):
        a.line([pts[(0, j)], pts[(2, j)]], BLACK, 1.0)
        a.line([pts[(j, 0)], pts[(j, 2)]], BLACK, 1.0)
    for i in range(2):
        for j in range(2):
            a.line([pts[(i, j + 1)], pts[(i + 1, j)]], BLACK, 1.0)
    for p in pts.values():
        a.ellipse(p[0] - 1.4, p[1] - 1.4, p[0] + 1.4, p[1] + 1.4, fill=BLACK)
    return a.frame()


def dragon_head(a, ox=0.0, oy=0.0):
    def p(x, y):
        return (ox + x, oy + y)
    head = [p(3, 9), p(8, 5), p(14, 5), p(20, 8), p(24, 11), p(24, 14), p(17, 15), p(12, 18), p(5, 17), p(2, 13)]
    a.poly([p(5, 6), p(2, 0.5), p(9, 5)], fill=(240, 190, 60, 255), outline=BLACK, width=0.8)
    a.poly([p(10, 5), p(9, 0), p(14, 5)], fill=(240, 190, 60, 255), outline=BLACK, width=0.8)
    a.poly(head, fill=DRAGON, outline=BLACK, width=1.0)
    a.ellipse(*p(11, 7.5), *p(15, 11), fill=WHITE)
    a.ellipse(*p(12.6, 8.3), *p(14.4, 10.5), fill=BLACK)
    a.ellipse(*p(21, 10.2), *p(22.4, 11.6), fill=BLACK)
    a.line([p(15, 15.5), p(22, 13.5)], BLACK, 0.8)


def dragon_icon(direction, digit=None):
    a = Art(26, 26)
    dragon_head(a, 1, 0)
    red = (200, 30, 30, 255)
    if direction == "out":
        a.arrow((11, 22.5), (25, 22.5), red, 2.2, 5.5)
    else:
        a.arrow((25, 22.5), (11, 22.5), red, 2.2, 5.5)
    img = a.frame()
    if digit:
        for y in range(15, 26):
            for x in range(0, 8):
                put(img, x, y, WHITE if 0 < x < 7 and 15 < y < 25 else BLACK)
        glyph = blank(3, 5)
        tiny_text(glyph, 0, 0, digit, BLACK)
        over(img, glyph.resize((4, 7), Image.NEAREST), 2, 17)
    return img


def folder(content=False):
    a = Art(20, 20)
    tan = (230, 190, 90, 255)
    a.poly([(1.5, 4), (7, 4), (9, 6), (16, 6), (16, 17), (1.5, 17)], fill=(200, 150, 60, 255), outline=BLACK, width=1.0)
    if content:
        a.rect(4, 7.5, 15, 12, fill=WHITE)
    a.poly([(1.5, 17), (4.5, 10), (19, 10), (16, 17)], fill=tan, outline=BLACK, width=1.0)
    img = a.frame()
    if content:
        dither(img, 5, 8, 14, 9, BLACK, 8)
    return img


def dotted_cross():
    img = blank(15, 15)
    for i in range(15):
        if abs(i - 7) < 2:
            continue
        colour = BLACK if i % 2 == 0 else WHITE
        put(img, i, 7, colour)
        put(img, 7, i, colour)
    return img


def marker_triangle():
    a = Art(12, 12)
    a.poly([(1, 2), (11, 2), (6, 10.5)], fill=BLACK, outline=WHITE, width=1.0)
    return a.frame()


def small_cross():
    a = Art(13, 13)
    a.line([(6.5, 1), (6.5, 12)], WHITE, 3.0)
    a.line([(1, 6.5), (12, 6.5)], WHITE, 3.0)
    a.line([(6.5, 1.5), (6.5, 11.5)], BLACK, 1.2)
    a.line([(1.5, 6.5), (11.5, 6.5)], BLACK, 1.2)
    return a.frame()


def eye(a, open_):
    if open_:
        a.poly([(4, 9), (9, 4.5), (16, 3), (23, 4.5), (28, 9), (23, 13.5), (16, 15), (9, 13.5)],
               fill=WHITE, outline=BLACK, width=1.2)
        a.ellipse(12.5, 5.5, 19.5, 12.5, fill=(60, 120, 200, 255))
        a.ellipse(14.5, 7.5, 17.5, 10.5, fill=BLACK)
    else:
        a.arc(16, 2, 12, 35, 145, BLACK, 1.6)
        for x in (9, 13, 19, 23):
            a.line([(x, 12), (x - (16 - x) * 0.15, 15)], BLACK, 1.0)


def display_icon(symbol):
    frames = []
    for open_ in (True, False):
        a = Art(32, 32)
        eye(a, open_)
        symbol(a)
        img = a.frame()
        if symbol is symbol_dashed_square:
            dashed_rect(img, 11, 18, 20, 28, BLACK)
        frames.append(img)
    return frames


def symbol_triangle_outline(a):
    a.poly([(7, 29), (16, 17), (25, 29)], outline=BLACK, width=1.3)


def symbol_square(a):
    a.rect(12.5, 19.5, 19.5, 26.5, fill=BLACK)


def symbol_dashed_square(a):
    pass


def symbol_black_triangle(a):
    a.poly([(7, 29), (16, 17), (25, 29)], fill=BLACK)


def symbol_scribble(a):
    pts = [(6, 26), (9, 20), (12, 27), (15, 19), (18, 27), (21, 20), (24, 26), (27, 21)]
    a.line(pts, BLACK, 1.3)


def symbol_arcs(a):
    for r in (4, 7.5, 11):
        a.arc(16, 30, r, 200, 340, BLACK, 1.2)


def symbol_axes(a):
    a.arrow((11, 27), (26, 27), (200, 30, 30, 255), 1.3, 3.5)
    a.arrow((11, 27), (11, 16), (30, 150, 30, 255), 1.3, 3.5)
    a.arrow((11, 27), (4, 31), (30, 60, 220, 255), 1.3, 3.5)


def ring_icon(with_plus):
    a = Art(20, 20)
    a.ellipse(2, 2, 18, 18, outline=BLACK, width=1.6)
    a.line([(6.5, 10), (13.5, 10)], BLACK, 1.8)
    if with_plus:
        a.line([(10, 6.5), (10, 13.5)], BLACK, 1.8)
    return a.frame()


def hooked_arrow(c, forward):
    a = Art(32, 32)
    a.arc(17, 18, 8, -90, 90, c, 3.0)
    a.line([(17, 26), (10, 26)], c, 3.0)
    a.line([(12, 10), (17, 10)], c, 3.0)
    a.arrow_head((5, 10), 180, 8, c)
    img = a.frame()
    if forward:
        img = img.transpose(Image.FLIP_LEFT_RIGHT)
    return img


def rounded_box(w, h, fill):
    a = Art(w, h)
    a.rect(0.5, 0.5, w - 0.5, h - 0.5, fill=fill, outline=RIM, width=1.2, radius=5)
    return a.frame()


def button_background(w, h):
    return [rounded_box(w, h, (255, 255, 255, 110)), rounded_box(w, h, WHITE)]


def checker(img, x0, y0, size, cell, light=WHITE, dark=(170, 170, 170, 255)):
    for y in range(size):
        for x in range(size):
            put(img, x0 + x, y0 + y, dark if ((x // cell) + (y // cell)) % 2 else light)


def slider_panel(w, bar_left):
    a = Art(w, 26)
    a.rect(bar_left + 0.5, 1.5, w - 0.5, 24.5, fill=PANEL, outline=RIM, width=1.0, radius=5)
    return a


def groove(img, x0, x1, y=13):
    for x in range(x0, x1 + 1):
        put(img, x, y - 1, (110, 110, 110, 255))
        put(img, x, y, (80, 80, 80, 255))
        put(img, x, y + 1, (250, 250, 250, 255))


def knob(w, cx):
    a = Art(w, 26)
    a.rect(cx - 2, 3, cx + 3, 23, fill=WHITE, outline=BLACK, width=1.1, radius=1.5)
    return a.frame()


def opacity_sprite(tolerance):
    panel = slider_panel(111, 0).frame()
    groove(panel, 5, 67)
    if tolerance:
        for x in range(80, 96):
            g = round(255 * (1 - (x - 80) / 15))
            for y in range(5, 21):
                put(panel, x, y, (g, g, g, 255))
    else:
        checker(panel, 80, 5, 16, 4)
    dashed = blank(111, 26)
    for x in range(79, 97):
        put(dashed, x, 4, RIM)
        put(dashed, x, 21, RIM)
    for y in range(4, 22):
        put(dashed, 79, y, RIM)
        put(dashed, 96, y, RIM)
    over(panel, dashed)
    overlay = Art(111, 26)
    if tolerance:
        overlay.rect(80, 5, 96, 21, fill=WHITE)
    else:
        overlay.ellipse(80, 5, 96, 21, fill=WHITE)
    return [panel, knob(111, 5), overlay.frame()]


def colour_slider(square):
    panel = slider_panel(150, 25).frame()
    groove(panel, 45, 107)
    for y in range(9, 18):
        put(panel, 76, y, (80, 80, 80, 255))
    sq = blank(150, 26)
    for y in range(3, 23):
        for x in range(2, 22):
            put(sq, x, y, square((x - 2) / 19, (y - 3) / 19))
    for i in range(1, 23):
        for (x, y) in ((i, 2), (i, 23), (1, i + 1), (22, i + 1)):
            put(sq, x, y, RIM)
    over(panel, sq)
    return [panel, knob(150, 45)]


def menu_bar():
    light = Image.new("RGBA", (180, 20), (236, 236, 236, 255))
    dark = Image.new("RGBA", (180, 20), (64, 64, 72, 255))
    for img in (light, dark):
        for x in range(180):
            put(img, x, 0, RIM)
            put(img, x, 19, RIM)
        for y in range(20):
            put(img, 0, y, RIM)
            put(img, 179, y, RIM)
    return [light, dark]


def palette_frame():
    img = blank(142, 92)
    for x in range(140):
        for y in range(92):
            outer = x in (0, 139) or y in (0, 91)
            band = 1 <= x <= 138 and 1 <= y <= 90 and not (5 <= x <= 134 and 5 <= y <= 86)
            inner = (x in (5, 134) and 5 <= y <= 86) or (y in (5, 86) and 5 <= x <= 134)
            if outer or inner:
                put(img, x, y, (70, 70, 70, 255))
            elif band:
                put(img, x, y, PANEL)
    return img


def selected_colour(label):
    img = blank(24, 24)
    for x in range(3, 21):
        for y in range(6, 24):
            if x in (3, 20) or y in (6, 23):
                put(img, x, y, BLACK)
            elif x in (4, 19) or y in (7, 22):
                pass
    for x in range(4, 20):
        put(img, x, 7, WHITE)
        put(img, x, 22, WHITE)
    for y in range(7, 23):
        put(img, 4, y, WHITE)
        put(img, 19, y, WHITE)
    w = tiny_width(label)
    x0 = 12 - (w + 2) // 2
    for x in range(max(2, x0 - 1), min(22, x0 + w + 2)):
        for y in range(0, 7):
            put(img, x, y, BLACK)
    tiny_text(img, x0 + 1, 1, label, WHITE)
    return img


GROUP_COLOURS = [(255, 255, 255), (230, 40, 40), (245, 140, 30), (245, 225, 40), (50, 180, 60),
                 (30, 170, 160), (40, 90, 230), (75, 40, 150), (150, 60, 200), (245, 130, 190)]


def group_tile(n):
    r, g, b = GROUP_COLOURS[n]
    img = Image.new("RGBA", (10, 10), (r, g, b, 255))
    for i in range(10):
        for (x, y) in ((i, 0), (i, 9), (0, i), (9, i)):
            put(img, x, y, (40, 40, 40, 255))
    ink = BLACK if (r * 3 + g * 6 + b) / 10 > 128 else WHITE
    tiny_text(img, 4 if n != 1 else 3, 2, str(n), ink)
    return img


def cloud(base, cx, cy, s, fill=WHITE):
    """A cloud of three puffs with a black outline, laid over the frame `base`."""
    w, h = base.size
    mask = Image.new("L", (w * SS, h * SS), 0)
    d = ImageDraw.Draw(mask)
    for dx, dy, r in ((-3.3, 0.8, 2.5), (0, -1.0, 3.4), (3.3, 0.8, 2.5)):
        d.ellipse(((cx + (dx - r) * s) * SS, (cy + (dy - r) * s) * SS, (cx + (dx + r) * s) * SS,
                   (cy + (dy + r) * s) * SS), fill=255)
    d.rectangle(((cx - 3.3 * s) * SS, (cy + 0.8 * s) * SS, (cx + 3.3 * s) * SS, (cy + 3.3 * s) * SS), fill=255)
    edge = mask.filter(ImageFilter.MaxFilter(2 * round(0.45 * SS) + 1))
    layer = Image.new("RGBA", (w * SS, h * SS), CLEAR)
    layer.paste(Image.new("RGBA", layer.size, BLACK), (0, 0), edge)
    layer.paste(Image.new("RGBA", layer.size, fill), (0, 0), mask)
    small = layer.convert("RGBa").resize((w, h), Image.BOX).convert("RGBA")
    return over(base, small)


def clouds_over_horizon():
    a = Art(20, 20)
    a.rect(1, 1, 19, 13.5, fill=SKY)
    a.rect(1, 13.5, 19, 19, fill=(70, 130, 60, 255))
    a.line([(1, 13.5), (19, 13.5)], BLACK, 1.0)
    img = a.frame()
    cloud(img, 7, 6, 0.9)
    return cloud(img, 14, 10, 0.7)


def arrow_onto_cloud():
    a = Art(26, 26)
    a.arrow((13, 1), (13, 12.5), BLACK, 2.4, 6)
    return cloud(a.frame(), 13, 18, 1.4)


# --- the sprite list (name: frames) ------------------------------------------------------------

def sprites():
    s = {}
    s["sCurPaint"] = [paintbrush()]
    s["sCurPipette"] = [eyedropper()]
    s["sSketchPencil"] = [pencil()]
    s["sCurPipetteSelection"] = [pipette_selection(k) for k in range(3)]
    s["sCurSelection"] = [selection_box()]
    s["sCurCamera"] = [camera()]
    s["sCurSolve"] = [plasters()]
    s["sCurCopy"] = [pages(GREY), pages(BLACK)]
    s["sCurPaste"] = [clipboard(GREY), clipboard(BLACK)]
    disc = dithered_disc()
    s["sCurGradient"] = [gradient_bar(), disc, disc.copy()]
    s["sCurDelete"] = [cross(), cross(triangle=True)]
    s["sCollapseEdge"] = [collapse_edge()]
    s["sCurFill"] = [fill_triangle()]
    s["sAutofill"] = [autofill()]
    s["sCurCreate"] = [create_vertex()]
    s["sCurGrab"] = [grab(k) for k in range(3)]
    s["sCurMove"] = [hand()]
    s["sCurGrabRotate"] = [grab_rotate(k) for k in range(3)]
    s["sCurGrabScale"] = [grab_scale(k) for k in range(3)]
    s["sCurFlip"] = [flip()]
    s["sCurGroup"] = [group_squares()]
    s["sCurLayers"] = [stacked_screens()]
    s["sLayerUp"] = [arrow_updown(GREY, True), arrow_updown(BLACK, True)]
    s["sLayerDown"] = [arrow_updown(GREY, False), arrow_updown(BLACK, False)]
    s["sHSV"] = [hsv_bars()]
    s["sCurSave"] = [floppy()]
    s["sNew"] = [blank_page()]
    s["sCurBeautify"] = [triangulated_grid()]
    s["sCurExport"] = [floppy(arrow=True)]
    s["sCurExportSpyro1"] = [dragon_icon("out")]
    s["sSpyroImport1"] = [dragon_icon("in", "1")]
    s["sSpyroImport2"] = [dragon_icon("in", "2")]
    s["sSpyroImport"] = [dragon_icon("in")]
    s["sCurLoad"] = [folder()]
    s["sCurLoadAutosave"] = [folder(content=True)]
    s["sCur"] = [dotted_cross()]
    s["sCurRainbow"] = [marker_triangle()]
    s["sCurValue"] = [small_cross()]
    s["sRainbow"] = [rainbow_strip()]
    s["sValue"] = value_field()
    disc_art = Art(64, 64)
    disc_art.ellipse(0.5, 0.5, 63.5, 63.5, fill=WHITE)
    s["sColor"] = [disc_art.frame()]
    s["sButDisplayEdges"] = display_icon(symbol_triangle_outline)
    s["sButBrushBig"] = [ring_icon(True)]
    s["sButBrushSmall"] = [ring_icon(False)]
    s["sButDisplayPoints"] = display_icon(symbol_square)
    s["sButDisplaySelection"] = display_icon(symbol_dashed_square)
    s["sButDisplayFaces"] = display_icon(symbol_black_triangle)
    s["sDisplaySketch"] = display_icon(symbol_scribble)
    s["sDisplayLayers"] = display_icon(symbol_arcs)
    s["sDisplayAxis"] = display_icon(symbol_axes)
    s["sButUndo"] = [hooked_arrow(GREY, False), hooked_arrow(BLACK, False)]
    s["sButRedo"] = [hooked_arrow(GREY, True), hooked_arrow(BLACK, True)]
    s["sButBg1"] = button_background(37, 37)
    s["sButBg2"] = button_background(74, 32)
    s["sButBrushBg"] = button_background(27, 27)
    s["sOpacity"] = opacity_sprite(False)
    s["sTolerance"] = opacity_sprite(True)
    red, green, blue = (230, 40, 40), (40, 190, 60), (40, 80, 230)
    grey = (150, 150, 150)
    s["sHueSlider"] = colour_slider(lambda u, v: hue_rgb(u))
    s["sSaturationSlider"] = colour_slider(lambda u, v: mix(grey, red, u))
    s["sValueSlider"] = colour_slider(lambda u, v: mix((0, 0, 0), (255, 255, 255), u))
    s["sLightSlider"] = colour_slider(lambda u, v: mix((0, 0, 0), (255, 255, 255), v))
    s["sContrastSlider"] = colour_slider(lambda u, v: WHITE if u + v < 1 else BLACK)
    s["sRedSlider"] = colour_slider(lambda u, v: mix(grey, red, u))
    s["sRedMSlider"] = colour_slider(lambda u, v: mix((0, 0, 0), red, u))
    s["sGreenSlider"] = colour_slider(lambda u, v: mix(grey, green, u))
    s["sGreenMSlider"] = colour_slider(lambda u, v: mix((0, 0, 0), green, u))
    s["sBlueSlider"] = colour_slider(lambda u, v: mix(grey, blue, u))
    s["sBlueMSlider"] = colour_slider(lambda u, v: mix((0, 0, 0), blue, u))
    s["sMenuBar"] = menu_bar()
    s["sPalette"] = [palette_frame()]
    s["sSelectedColor"] = [selected_colour("LEFT"), selected_colour("RIGHT")]
    s["sGroups"] = [group_tile(n) for n in range(10)]
    s["sCurBgColour"] = [clouds_over_horizon()]
    s["sCurPaletteFromSky"] = [arrow_onto_cloud()]
    return s


def rainbow_strip():
    img = blank(154, 24)
    for x in range(154):
        for y in range(24):
            if 2 <= x <= 151 and 2 <= y <= 21:
                put(img, x, y, hue_rgb((x - 2) / 150))
            else:
                put(img, x, y, PANEL if 1 <= x <= 152 and 1 <= y <= 22 else RIM)
    return img


def value_field():
    """Frame 0 is the ramp inside the same opaque border as frame 1: with no clear pixel the
    frame is packed whole, so texture coordinates 2/79 to 77/79 reach exactly the ramp."""
    border = blank(79, 79)
    for i in range(79):
        for (x, y) in ((i, 0), (i, 78), (0, i), (78, i)):
            put(border, x, y, RIM)
        for (x, y) in ((i, 1), (i, 77), (1, i), (77, i)):
            if 1 <= i <= 77:
                put(border, x, y, PANEL)
    field = border.copy()
    for y in range(2, 77):
        g = round(255 * (1 - (y - 2) / 74))
        for x in range(2, 77):
            put(field, x, y, (g, g, g, 255))
    return [field, border]


# --- backgrounds -----------------------------------------------------------------------------

def backgrounds():
    # White dots where column and row are both multiples of 4, and where both are 2 more than
    # a multiple of 4: a staggered lattice, 512 of the 4,096 pixels.
    fill = Image.new("RGBA", (64, 64), (64, 64, 64, 138))
    for y in range(0, 64, 2):
        for x in range(y % 4, 64, 4):
            put(fill, x, y, WHITE)
    selected = blank(16, 16)
    for y in range(12):
        for x in range(12):
            if 4 <= x <= 7 and 4 <= y <= 7:
                continue
            put(selected, x, y, BLACK if ((x // 2) + (y // 2)) % 2 == 0 else WHITE)
    selected2 = blank(16, 16)
    dashed_rect(selected2, 2, 2, 9, 9, (0, 0, 0, 214), 1, 1, (255, 255, 255, 214))
    return {"bgFillTex": fill, "bg_selectedTex": selected, "bg_selectedTex2": selected2}


def strip(frames):
    w, h = frames[0].size
    out = blank(w * len(frames), h)
    for i, f in enumerate(frames):
        assert f.size == (w, h), (f.size, (w, h))
        out.paste(f, (i * w, 0))
    return out


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, frames in sprites().items():
        strip(frames).save(os.path.join(OUT, name + ".png"), optimize=True)
    for name, img in backgrounds().items():
        img.save(os.path.join(OUT, name + ".png"), optimize=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
