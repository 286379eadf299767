#!/usr/bin/env python3
"""Reference cases of the buffer digests and base64, from hashlib and base64.

usage: buffer_digest_cases.py > OUTPUT

Lines: NAME TYPE BYTES OFFSET LENGTH RESULT, for buffer_md5, buffer_sha1 and
buffer_base64_encode, the buffer's bytes written as "x" and their hexadecimal, the base64 text
likewise. The range a built-in takes: a negative length means the buffer's size. The digests
of a wrap buffer (type 2) take the offset modulo the size and go round the buffer as often as
the length asks; of the other types they clamp the offset into the buffer and cut the length
at its end. base64 clamps and cuts on every type.
"""
import base64
import hashlib
import random

FIXED, GROW, WRAP = 0, 1, 2


def digest_range(data, kind, offset, length):
    size = len(data)
    if length < 0:
        length = size
    if kind == WRAP:
        offset %= size
        return bytes(data[(offset + k) % size] for k in range(length))
    offset = min(max(offset, 0), size - 1)
    return data[offset:offset + min(length, size - offset)]


def copied_range(data, offset, length):
    size = len(data)
    offset = min(max(offset, 0), size - 1)
    if length < 0:
        length = size
    return data[offset:offset + min(length, size - offset)]


def main():
    rng = random.Random(20261212)
    lines = []
    for _ in range(600):
        kind = rng.choice((FIXED, GROW, WRAP))
        size = rng.choice((1, 2, 3, 55, 56, 64, 65)) if rng.random() < 0.2 else rng.randint(1, 300)
        data = bytes(rng.randint(0, 255) for _ in range(size))
        offset = rng.randint(-2 * size, 2 * size)
        length = rng.choice((-1, 0, rng.randint(0, size), rng.randint(size, 4 * size)))
        head = f"{kind} x{data.hex()} {offset} {length}"
        taken = digest_range(data, kind, offset, length)
        lines.append(f"buffer_md5 {head} {hashlib.md5(taken).hexdigest()}")
        lines.append(f"buffer_sha1 {head} {hashlib.sha1(taken).hexdigest()}")
        lines.append(f"buffer_base64_encode {head} x{base64.b64encode(copied_range(data, offset, length)).hex()}")

    print("\n".join(lines))


if __name__ == "__main__":
    main()
