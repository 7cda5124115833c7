#!/usr/bin/env python3
"""Writes the seed pictures of the bmp_reader harness: one small BMP of each bit count,
the core and later header versions, a top-down picture and a run-length one (refused)."""
import os
import struct

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "bmp_reader", "seeds")


def bmp(bits, width, height, pixels, palette=(), header=40, compression=0, top_down=False):
    stride = (width * bits + 31) // 32 * 4
    rows = []
    for r in range(height):
        row = pixels[r] if top_down else pixels[height - 1 - r]
        line = bytearray(stride)
        for x, v in enumerate(row):
            if bits == 1:
                line[x // 8] |= (v & 1) << (7 - x % 8)
            elif bits == 4:
                line[x // 2] |= (v & 15) << (0 if x % 2 else 4)
            elif bits == 8:
                line[x] = v
            else:
                line[x * bits // 8:x * bits // 8 + 3] = bytes((v & 255, v >> 8 & 255, v >> 16 & 255))
        rows.append(bytes(line))
    data = b"".join(rows)
    if header == 12:
        info = struct.pack("<IHHHH", 12, width, height, 1, bits)
        pal = b"".join(struct.pack("<BBB", c & 255, c >> 8 & 255, c >> 16 & 255) for c in palette)
    else:
        info = struct.pack("<IiiHHIIiiII", header, width, -height if top_down else height, 1, bits,
                           compression, len(data), 2835, 2835, len(palette), 0)
        info += bytes(header - 40)
        pal = b"".join(struct.pack("<BBBB", c & 255, c >> 8 & 255, c >> 16 & 255, 0) for c in palette)
    offset = 14 + len(info) + len(pal)
    return b"BM" + struct.pack("<IHHI", offset + len(data), 0, 0, offset) + info + pal + data


def main():
    os.makedirs(HERE, exist_ok=True)
    grey = [0x000000, 0x555555, 0xAAAAAA, 0xFFFFFF]
    seeds = {
        "1bit.bmp": bmp(1, 9, 3, [[x % 2 for x in range(9)]] * 3, (0, 0xFFFFFF)),
        "4bit.bmp": bmp(4, 5, 3, [[x % 4 for x in range(5)]] * 3, grey),
        "8bit.bmp": bmp(8, 4, 4, [[(x * 60 + y) % 256 for x in range(4)] for y in range(4)],
                        [i * 0x010101 for i in range(256)]),
        "24bit.bmp": bmp(24, 3, 3, [[0xFF0000, 0x00FF00, 0x0000FF]] * 3),
        "32bit.bmp": bmp(32, 3, 2, [[0x102030, 0x405060, 0x708090]] * 2),
        "core8.bmp": bmp(8, 4, 2, [[0, 1, 2, 3]] * 2, grey, header=12),
        "v5_24bit_topdown.bmp": bmp(24, 2, 3, [[0x000000, 0xFFFFFF]] * 3, header=124, top_down=True),
        "rle8.bmp": bmp(8, 2, 2, [[0, 1]] * 2, grey, compression=1),
    }
    for name, data in seeds.items():
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
