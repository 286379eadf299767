#!/usr/bin/env python3
"""Reference cases of the runner's CRC32, from zlib.

usage: crc32_cases.py > OUTPUT

The runner keeps the CRC register as it stands after the last byte, without the final
inversion of the standard CRC-32: its value is the standard one's complement. Lines:

  buffer BYTES CRC   CRC32_Buffer of the bytes ("x" and their hexadecimal)
  string TEXT CRC    CRC32_String of the text (no zero byte in it)

CRC in hexadecimal, eight digits.
"""
import random
import zlib


def runner_crc(data):
    return zlib.crc32(data) ^ 0xFFFFFFFF


def main():
    rng = random.Random(20261212)
    lines = []
    for _ in range(400):
        length = rng.choice((0, 1, 2, 3, 4, 255, 256, 257)) if rng.random() < 0.2 else rng.randint(0, 2000)
        data = bytes(rng.randint(0, 255) for _ in range(length))
        lines.append(f"buffer x{data.hex()} {runner_crc(data):08x}")
        text = bytes(rng.randint(1, 255) for _ in range(rng.randint(0, 300)))
        lines.append(f"string x{text.hex()} {runner_crc(text):08x}")

    print("\n".join(lines))


if __name__ == "__main__":
    main()
