#!/usr/bin/env python3
"""Independent expected results of the single-precision maths built-ins.

Prints one line per case: the built-in's name, its arguments and the expected result, each
number as Python's shortest round-trip text. Single precision is numpy's float32; the
standard functions are Python's math module.
"""
import math
import random

import numpy as np


def f(x):
    return float(np.float32(x))


PI1 = f(math.pi)
SNAP = f(1e-5)


def snap(x):
    x = f(x)
    return 0.0 if abs(x) < SNAP else x


def to_degrees(r):
    return f(f(r) * 180 / PI1)


def radian_form(fn):
    return lambda x: snap(fn(f(x)))


def degree_form(fn):
    return lambda x: snap(fn(f(f(x) * PI1 / 180)))


def point_distance(x1, y1, x2, y2):
    x1, y1, x2, y2 = map(f, (x1, y1, x2, y2))
    dx, dy = f(x2 - x1), f(y2 - y1)
    return f(math.sqrt(f(dx * dx + dy * dy)))


def point_distance_3d(x1, y1, z1, x2, y2, z2):
    x1, y1, z1, x2, y2, z2 = map(f, (x1, y1, z1, x2, y2, z2))
    dx, dy, dz = f(x2 - x1), f(y2 - y1), f(z2 - z1)
    return f(math.sqrt(f(dx * dx + dy * dy + dz * dz)))


def point_direction(x1, y1, x2, y2):
    x1, y1, x2, y2 = map(f, (x1, y1, x2, y2))
    dx, dy = f(x2 - x1), f(y2 - y1)
    if dx == 0:
        return 270.0 if dy > 0 else (90.0 if dy < 0 else 0.0)
    d = f(f(math.atan2(dy, dx)) * 180 / PI1)
    return f(360 - d) if d > 0 else 0.0 - d


def near_integer(v):
    w = float(math.trunc(v))
    return w if abs(f(v - w)) < f(1e-4) else v


def lengthdir_x(length, direction):
    length, direction = f(length), f(direction)
    r = f(direction * PI1 / 180)
    return near_integer(f(f(math.cos(r)) * length))


def lengthdir_y(length, direction):
    length, direction = f(length), f(direction)
    r = f(direction * PI1 / 180)
    return near_integer(f(-(f(math.sin(r)) * length)))


def angle_difference(a, b):
    a, b = f(a), f(b)
    d = f(a - b)
    e = f(math.fmod(d, 360))
    g = f(e + 540)
    return f(math.fmod(g, 360)) - 180


def dot_product_normalised(x1, y1, x2, y2):
    x1, y1, x2, y2 = map(f, (x1, y1, x2, y2))
    l1 = f(math.sqrt(f(x1 * x1 + y1 * y1)))
    l2 = f(math.sqrt(f(x2 * x2 + y2 * y2)))
    return (x1 * x2 + y1 * y2) / (l1 * l2)


CASES = {
    "sin": (radian_form(math.sin), 1, 10),
    "cos": (radian_form(math.cos), 1, 10),
    "tan": (radian_form(math.tan), 1, 1.5),
    "arctan": (radian_form(math.atan), 1, 50),
    "arcsin": (radian_form(math.asin), 1, 1),
    "arccos": (radian_form(math.acos), 1, 1),
    "arctan2": (lambda y, x: snap(math.atan2(f(y), f(x))), 2, 100),
    "dsin": (degree_form(math.sin), 1, 720),
    "dcos": (degree_form(math.cos), 1, 720),
    "dtan": (degree_form(math.tan), 1, 80),
    "darcsin": (lambda x: snap(to_degrees(math.asin(f(x)))), 1, 1),
    "darccos": (lambda x: snap(to_degrees(math.acos(f(x)))), 1, 1),
    "darctan": (lambda x: snap(to_degrees(math.atan(f(x)))), 1, 50),
    "darctan2": (lambda y, x: snap(to_degrees(math.atan2(f(y), f(x)))), 2, 100),
    "point_distance": (point_distance, 4, 1000),
    "point_distance_3d": (point_distance_3d, 6, 1000),
    "point_direction": (point_direction, 4, 1000),
    "lengthdir_x": (lengthdir_x, 2, 720),
    "lengthdir_y": (lengthdir_y, 2, 720),
    "angle_difference": (angle_difference, 2, 1000),
    "dot_product_normalised": (dot_product_normalised, 4, 100),
}


def main():
    rng = random.Random(20261212)
    for name, (fn, arity, scale) in CASES.items():
        for _ in range(200):
            args = [round(rng.uniform(-scale, scale), rng.choice((0, 1, 3, 6))) for _ in range(arity)]
            expected = fn(*args)
            print(name, *(repr(float(a)) for a in args), repr(float(expected)))


if __name__ == "__main__":
    main()
