#!/usr/bin/env python3
"""Writes the test module's icons, cursor and bitmap, whose every pixel the icon tests know.

test_icon.ico  : 32x32 24-bit (left half red, right half blue, top-left 8x8 transparent black) and
                 16x16 4-bit (all green, opaque)
alpha_icon.ico : 32x32 32-bit, alpha 0 in the top row band, 128 in the middle, 255 below
mono_icon.ico  : 32x32 1-bit, black where x < 16, white to x < 24, the right 8 columns transparent
test_cursor.cur: 32x32 1-bit, hotspot (5, 7)
test_bitmap.bmp: 4x3 8-bit; row y, column x has palette entry y * 4 + x (colours below)
"""
import struct


def stride(width, bits):
    return ((width * bits + 31) // 32) * 4


def pack_rows(rows, width, bits):
    """rows top-first of per-pixel values; returns bottom-up packed rows."""
    out = b""
    for row in reversed(rows):
        if bits >= 8:
            if bits == 8:
                data = bytes(row)
            elif bits == 24:
                data = b"".join(struct.pack("<I", p)[:3] for p in row)
            else:
                data = b"".join(struct.pack("<I", p) for p in row)
        else:
            acc, n, data = 0, 0, bytearray()
            for v in row:
                acc = (acc << bits) | v
                n += bits
                if n == 8:
                    data.append(acc)
                    acc, n = 0, 0
            if n:
                data.append(acc << (8 - n))
            data = bytes(data)
        out += data + b"\0" * (stride(width, bits) - len(data))
    return out


def icon_image(width, height, bits, palette, pixels, mask):
    header = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, bits, 0, 0, 0, 0, len(palette), 0)
    table = b"".join(struct.pack("<I", c) for c in palette)
    return header + table + pack_rows(pixels, width, bits) + pack_rows(mask, width, 1)


def icon_file(images, cursor=False, hotspot=(0, 0)):
    out = struct.pack("<HHH", 0, 2 if cursor else 1, len(images))
    offset = 6 + 16 * len(images)
    body = b""
    for (w, h, bits, colors, data) in images:
        a, b = (hotspot if cursor else (1, bits))
        out += struct.pack("<BBBBHHII", w % 256, h % 256, colors, 0, a, b, len(data), offset + len(body))
        body += data
    return out + body


RED, BLUE, GREEN = 0xFF0000, 0x0000FF, 0x00FF00

# Transparent pixels hold black in the XOR image, so that they leave the background as it is.
mk = [[1 if x < 8 and y < 8 else 0 for x in range(32)] for y in range(32)]
px = [[0 if mk[y][x] else RED if x < 16 else BLUE for x in range(32)] for y in range(32)]
big = icon_image(32, 32, 24, [], px, mk)
small = icon_image(16, 16, 4, [0, GREEN] + [0] * 14, [[1] * 16 for _ in range(16)], [[0] * 16 for _ in range(16)])
open("test_icon.ico", "wb").write(icon_file([(32, 32, 24, 0, big), (16, 16, 4, 16, small)]))

alpha_px = [[((0 if y < 8 else 128 if y < 16 else 255) << 24) | 0x00FF00 for x in range(32)] for y in range(32)]
alpha = icon_image(32, 32, 32, [], alpha_px, [[0] * 32 for _ in range(32)])
open("alpha_icon.ico", "wb").write(icon_file([(32, 32, 32, 0, alpha)]))

mono_px = [[1 if 16 <= x < 24 else 0 for x in range(32)] for y in range(32)]
mono_mk = [[1 if x >= 24 else 0 for x in range(32)] for y in range(32)]
mono = icon_image(32, 32, 1, [0x000000, 0xFFFFFF], mono_px, mono_mk)
open("mono_icon.ico", "wb").write(icon_file([(32, 32, 1, 2, mono)]))

cur = icon_image(32, 32, 1, [0x000000, 0xFFFFFF], mono_px, mono_mk)
open("test_cursor.cur", "wb").write(icon_file([(32, 32, 1, 2, cur)], cursor=True, hotspot=(5, 7)))

palette = [0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x808080, 0xFFFF00, 0x00FFFF,
           0xFF00FF, 0x800000, 0x008000, 0x000080]
rows = [[y * 4 + x for x in range(4)] for y in range(3)]
dib = struct.pack("<IiiHHIIiiII", 40, 4, 3, 1, 8, 0, 0, 0, 0, len(palette), 0)
dib += b"".join(struct.pack("<I", c) for c in palette) + pack_rows(rows, 4, 8)
open("test_bitmap.bmp", "wb").write(struct.pack("<2sIHHI", b"BM", 14 + len(dib), 0, 0, 14 + 40 + 4 * len(palette)) + dib)
