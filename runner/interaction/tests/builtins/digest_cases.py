#!/usr/bin/env python3
"""Reference cases of the hashing and base64 built-ins, from hashlib and base64.

usage: digest_cases.py > OUTPUT

Lines, texts written as "x" and their bytes in hexadecimal:

  NAME TEXT RESULT   for md5_string_utf8, sha1_string_utf8, md5_string_unicode,
                     sha1_string_unicode, base64_encode and base64_decode

The texts are UTF-8 of characters from U+0001 to U+FFFF (the built-ins know no longer
sequences) or, for the UTF-8 forms, any bytes but zero. The unicode forms hash the text's UTF-16
code units, little-endian. base64_decode stops at the first "=" or at the first character outside
the alphabet, a last group of two or three characters gives one or two bytes (a lone character
none), and a decoded zero byte ends the result text.
"""
import base64
import hashlib
import random

ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"


def hexed(data):
    return "x" + data.hex()


def random_text(rng):
    # Mostly ASCII, then Latin, Greek and Cyrillic letters, then the rest of the first plane
    # (no surrogates).
    chars = []
    for _ in range(rng.choice((0, 1, 2, 3, 55, 56, 63, 64, 65)) if rng.random() < 0.3 else rng.randint(0, 300)):
        kind = rng.random()
        if kind < 0.6:
            chars.append(chr(rng.randint(1, 0x7F)))
        elif kind < 0.8:
            chars.append(chr(rng.randint(0x80, 0x7FF)))
        else:
            code = rng.randint(0x800, 0xFFFF)
            while 0xD800 <= code <= 0xDFFF:
                code = rng.randint(0x800, 0xFFFF)
            chars.append(chr(code))
    return "".join(chars)


def decoded_prefix(text):
    """What base64_decode gives: the text read up to its first character outside the alphabet."""
    end = next((i for i, c in enumerate(text) if c not in ALPHABET), len(text))
    body = text[:end]
    whole = len(body) // 4 * 4
    rest = body[whole:]
    padded = body[:whole] + (rest + "=" * (4 - len(rest)) if len(rest) >= 2 else "")
    data = base64.b64decode(padded)
    return data.split(b"\0", 1)[0]


def main():
    rng = random.Random(20261212)
    lines = []
    for _ in range(300):
        text = random_text(rng).encode("utf-8")
        lines.append(f"md5_string_utf8 {hexed(text)} {hashlib.md5(text).hexdigest()}")
        lines.append(f"sha1_string_utf8 {hexed(text)} {hashlib.sha1(text).hexdigest()}")
        wide = text.decode("utf-8").encode("utf-16-le")
        lines.append(f"md5_string_unicode {hexed(text)} {hashlib.md5(wide).hexdigest()}")
        lines.append(f"sha1_string_unicode {hexed(text)} {hashlib.sha1(wide).hexdigest()}")
        lines.append(f"base64_encode {hexed(text)} {hexed(base64.b64encode(text))}")
    for _ in range(300):
        # Any bytes but zero: texts that are not UTF-8.
        raw = bytes(rng.randint(1, 255) for _ in range(rng.randint(0, 200)))
        lines.append(f"md5_string_utf8 {hexed(raw)} {hashlib.md5(raw).hexdigest()}")
        lines.append(f"sha1_string_utf8 {hexed(raw)} {hashlib.sha1(raw).hexdigest()}")
        lines.append(f"base64_encode {hexed(raw)} {hexed(base64.b64encode(raw))}")
    for _ in range(400):
        data = bytes(rng.randint(0 if rng.random() < 0.3 else 1, 255) for _ in range(rng.randint(0, 120)))
        text = base64.b64encode(data).decode("ascii")
        if rng.random() < 0.4 and text:
            # A character outside the alphabet somewhere.
            at = rng.randint(0, len(text))
            text = text[:at] + rng.choice("*-_ .!\u00e9~") + text[at:]
        lines.append(f"base64_decode {hexed(text.encode('utf-8'))} {hexed(decoded_prefix(text))}")

    print("\n".join(lines))


if __name__ == "__main__":
    main()
