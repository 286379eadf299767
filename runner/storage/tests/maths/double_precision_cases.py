#!/usr/bin/env python3
"""Reference cases of the maths built-ins that work in reals, from Python's own arithmetic.

usage: double_precision_cases.py > OUTPUT

Prints one case a line: the built-in's name, its arguments and the expected result, each a real
in hexadecimal form. Python's floats are IEEE doubles and its math module the standard functions;
the formulas below are the built-ins' own where they name one (log2 is ln x / ln 2, logn takes
its base first, degtorad uses pi rounded to single precision). Where Python raises instead of
giving IEEE's answer (a logarithm of 0, a power of a negative base), the answer IEEE gives is
written. Arguments that are not finite are read as 0 by the built-ins, and so here.
"""
import math
import random
import struct

PI1 = 3.1415927410125732  # pi rounded to single precision
INF = float("inf")
NAN = float("nan")


def single(x):
    try:
        return struct.unpack("<f", struct.pack("<f", x))[0]
    except OverflowError:
        return math.copysign(INF, x)


def divide(a, b):
    """a / b as IEEE divides, by zero too."""
    if b != 0 or math.isnan(b):
        return a / b if not math.isnan(b) else NAN
    if a == 0 or math.isnan(a):
        return NAN
    return INF if (math.copysign(1, a) > 0) == (math.copysign(1, b) > 0) else -INF


def arg(x):
    return x if math.isfinite(x) else 0.0


def log(x):
    if x == 0:
        return -INF
    if x < 0:
        return NAN
    return math.log(x)


def power(x, n):
    try:
        return math.pow(x, n)
    except OverflowError:
        odd = n == math.floor(n) and math.fmod(n, 2) != 0
        return -INF if x < 0 and odd else INF
    except ValueError:
        if x == 0:
            odd = n == math.floor(n) and math.fmod(n, 2) != 0
            return math.copysign(INF, x) if odd else INF
        return NAN


def exp(x):
    try:
        return math.exp(x)
    except OverflowError:
        return INF


def round_int32(x):
    r = round(x)  # halves to the even neighbour
    return float(r) if -2 ** 31 <= r < 2 ** 31 else -2147483648.0


def frac(x):
    whole = math.copysign(float(math.trunc(x)), x)  # trunc keeps the sign, of -0 too
    return x - whole


def sqrt(x):
    return math.sqrt(x) if x >= 0 else 0.0


def median(*values):
    return sorted(values)[len(values) // 2]


def clamp(v, lo, hi):
    m = lo if lo > v else v
    return hi if m > hi else m


def first_extreme(values, better):
    """A copy of the first argument whose real beats every one before it: the argument itself,
    even where it was read as 0 to compare."""
    best = 0
    for i in range(1, len(values)):
        if better(arg(values[i]), arg(values[best])):
            best = i
    return values[best]


def dot_3d_normalised(x1, y1, z1, x2, y2, z2):
    x1, y1, z1, x2, y2, z2 = map(single, (x1, y1, z1, x2, y2, z2))
    l1 = single(math.sqrt(single(x1 * x1 + y1 * y1 + z1 * z1)))
    l2 = single(math.sqrt(single(x2 * x2 + y2 * y2 + z2 * z2)))
    return divide(x1 * x2 + y1 * y2 + z1 * z2, l1 * l2)


# name: (function, argument count (None: 1 to 7), scale of the arguments)
CASES = {
    "abs": (abs, 1, 1e6),
    "round": (round_int32, 1, 3e9),
    "floor": (lambda x: float(math.floor(x)), 1, 1e6),
    "ceil": (lambda x: float(math.ceil(x)), 1, 1e6),
    "sign": (lambda x: 1.0 if x > 0 else (-1.0 if x < 0 else 0.0), 1, 10),
    "frac": (frac, 1, 1e6),
    "sqrt": (sqrt, 1, 1e9),
    "sqr": (lambda x: x * x, 1, 1e6),
    "exp": (exp, 1, 800),
    "ln": (log, 1, 1e9),
    "log2": (lambda x: log(x) / math.log(2.0), 1, 1e9),
    "log10": (lambda x: math.log10(x) if x > 0 else log(x), 1, 1e9),
    "power": (power, 2, 12),
    "logn": (lambda n, x: divide(log(x), log(n)), 2, 1e4),
    "degtorad": (lambda x: x * PI1 / 180, 1, 1e4),
    "radtodeg": (lambda x: x * 180 / PI1, 1, 100),
    "dot_product": (lambda x1, y1, x2, y2: x1 * x2 + y1 * y2, 4, 1e3),
    "dot_product_3d": (lambda x1, y1, z1, x2, y2, z2: x1 * x2 + y1 * y2 + z1 * z2, 6, 1e3),
    "dot_product_3d_normalised": (dot_3d_normalised, 6, 100),
    "lerp": (lambda a, b, t: a + t * (b - a), 3, 1e3),
    "clamp": (clamp, 3, 100),
    "mean": (lambda *v: sum_in_order(v) / len(v), None, 1e6),
    "median": (median, None, 1e3),
    "min": (lambda *v: first_extreme(v, lambda a, b: a < b), None, 1e3),
    "max": (lambda *v: first_extreme(v, lambda a, b: a > b), None, 1e3),
}


def sum_in_order(values):
    total = 0.0
    for v in values:
        total += v
    return total


SPECIAL = [0.0, -0.0, 0.5, -0.5, 1.5, 2.5, -2.5, 1.0, -1.0, 2147483647.4, 2147483647.5, -2147483648.5,
           -2147483648.4, 1e-300, 5e-324, 1.7976931348623157e308, INF, -INF, NAN]


def main():
    rng = random.Random(20261212)
    lines = []

    def number(scale):
        kind = rng.random()
        if kind < 0.1:
            return rng.choice(SPECIAL)
        if kind < 0.3:
            return float(rng.randint(-int(scale), int(scale)))
        return round(rng.uniform(-scale, scale), rng.choice((0, 1, 3, 6, 12)))

    for name, (fn, arity, scale) in CASES.items():
        for _ in range(250):
            count = arity if arity is not None else rng.randint(1, 7)
            args = [number(scale) for _ in range(count)]
            expected = fn(*args) if name in ("min", "max") else fn(*(arg(a) for a in args))
            lines.append(" ".join([name] + [float(a).hex() for a in args] + [float(expected).hex()]))

    print("\n".join(lines))


if __name__ == "__main__":
    main()
