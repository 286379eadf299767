#!/usr/bin/env python3
"""JSON texts for json_decode, and what Python's json module makes of them.

generate COUNT SEED FILE
    Writes COUNT random JSON texts (objects, some arrays) to FILE, each ended by a zero byte.
    Their numbers lean towards the long ones: integers of 20 to 60 digits, fractions of up to
    40 digits, exponents of up to 25 digits, and the ends of the 64-bit ranges.

compare TEXTS DECODED
    DECODED holds a line for each text of TEXTS: json_encode of the map json_decode gave, or -1.
    Each line must be what Python's json reads from the text with json_decode's own rules:
    a text in brackets is the member "default" of an object; a member whose value is null is
    left out, and a null element of an array is 0; true and false are 1 and 0; every number is
    the real its digits write (an integer's digits read as a real). Prints each text that
    differs and exits with 1 when any does.
"""
import json
import math
import random
import sys

DIGITS = "0123456789"


def digits(rng, count, leading_zero=True):
    first = rng.choice(DIGITS if leading_zero else DIGITS[1:])
    return first + "".join(rng.choice(DIGITS) for _ in range(count - 1))


def whole(rng, low, high):
    n = rng.randint(low, high)
    return "0" if n == 1 and rng.random() < 0.3 else digits(rng, n, leading_zero=False)


def number(rng):
    sign = "-" if rng.random() < 0.4 else ""
    kind = rng.randrange(7)
    if kind == 0:
        return sign + str(rng.randint(0, 100000))
    if kind == 1:
        edge = rng.choice([2**63, 2**64])
        return sign + str(edge + rng.randint(-3, 3))
    if kind == 2:
        return sign + whole(rng, 20, 60)
    if kind == 3:
        # what C's "%.20f" writes, and longer
        return sign + whole(rng, 1, 25) + "." + digits(rng, rng.randint(1, 40))
    mantissa = whole(rng, 1, 25)
    if rng.random() < 0.5:
        mantissa += "." + digits(rng, rng.randint(1, 30))
    exponent = rng.choice("eE") + rng.choice(["", "+", "-"])
    length = rng.choice([1, 2, 3, rng.randint(4, 25)])
    return sign + mantissa + exponent + digits(rng, length)


def string(rng):
    pieces = []
    for _ in range(rng.randint(0, 6)):
        kind = rng.randrange(6)
        if kind == 0:
            pieces.append(rng.choice(["sky", "dawn", "a b", "", "x_y"]))
        elif kind == 1:
            pieces.append(number(rng))
        elif kind == 2:
            pieces.append(rng.choice(['"', "\\", "/", "\n", "\t", "'", "{", "]", ","]))
        elif kind == 3:
            pieces.append(rng.choice(["\u00e9", "\u4e2d", "\U0001f600", "\u2028"]))
        else:
            pieces.append(str(rng.randint(0, 999)))
    return json.dumps("".join(pieces), ensure_ascii=rng.random() < 0.5)


def space(rng):
    return rng.choice(["", "", " ", "  ", "\n", "\t", "\r\n "])


def value(rng, depth):
    kind = rng.randrange(10) if depth < 4 else rng.randrange(7)
    if kind <= 2:
        return number(rng)
    if kind == 3:
        return string(rng)
    if kind == 4:
        return rng.choice(["true", "false"])
    if kind == 5:
        return "null"
    if kind == 6:
        return number(rng)
    if kind <= 8:
        return obj(rng, depth + 1)
    return array(rng, depth + 1)


def array(rng, depth):
    items = [value(rng, depth) for _ in range(rng.randint(0, 5))]
    return "[" + space(rng) + ("," + space(rng)).join(items) + space(rng) + "]"


def obj(rng, depth):
    members = []
    for _ in range(rng.randint(0, 5)):
        key = string(rng) if rng.random() < 0.7 else json.dumps(number(rng))
        members.append(key + space(rng) + ":" + space(rng) + value(rng, depth))
    return "{" + space(rng) + ("," + space(rng)).join(members) + space(rng) + "}"


def generate(count, seed, path):
    rng = random.Random(seed)
    with open(path, "wb") as out:
        for _ in range(count):
            text = obj(rng, 0) if rng.random() < 0.8 else array(rng, 0)
            out.write((space(rng) + text + space(rng)).encode("utf-8") + b"\0")


def as_value(v):
    if isinstance(v, dict):
        return {k: as_value(x) for k, x in v.items() if x is not None}
    if isinstance(v, list):
        return [0.0 if x is None else as_value(x) for x in v]
    if isinstance(v, bool):
        return 1.0 if v else 0.0
    return v


def expected(text):
    # Numbers read as C's strtod reads their digits: integers too, beyond 1e308 as infinity.
    parsed = json.loads(text, parse_int=float, parse_float=float)
    stripped = text.strip(" \t\n\r")
    if stripped.startswith("["):
        return {"default": as_value(parsed)}
    return as_value(parsed)


def same(a, b):
    if isinstance(a, dict):
        return isinstance(b, dict) and a.keys() == b.keys() and all(same(a[k], b[k]) for k in a)
    if isinstance(a, list):
        return isinstance(b, list) and len(a) == len(b) and all(same(x, y) for x, y in zip(a, b))
    if isinstance(a, str):
        return isinstance(b, str) and a == b
    if isinstance(b, (int, float)) and not isinstance(b, bool):
        return a == b or (math.isnan(a) and math.isnan(b))
    return False


def compare(texts_path, decoded_path):
    with open(texts_path, "rb") as f:
        texts = [t.decode("utf-8") for t in f.read().split(b"\0")[:-1]]
    with open(decoded_path, "rb") as f:
        lines = [line.rstrip(b"\r").decode("utf-8") for line in f.read().split(b"\n")]
    if lines and lines[-1] == "":
        lines.pop()
    if len(lines) != len(texts):
        print("%d texts, %d lines decoded" % (len(texts), len(lines)))
        return 1
    differences = 0
    for text, line in zip(texts, lines):
        want = expected(text)
        got = -1 if line == "-1" else json.loads(line)
        if not same(want, got):
            differences += 1
            if differences <= 10:
                print("text:    " + ascii(text))
                print("decoded: " + ascii(line))
                print("python:  " + ascii(want))
    if differences:
        print("%d of %d texts decoded otherwise" % (differences, len(texts)))
    return 1 if differences else 0


def main():
    if sys.argv[1] == "generate":
        generate(int(sys.argv[2]), int(sys.argv[3]), sys.argv[4])
        return 0
    return compare(sys.argv[2], sys.argv[3])


if __name__ == "__main__":
    sys.exit(main())
