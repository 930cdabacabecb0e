#!/usr/bin/env python3
"""Writes the small made fonts of corpus/truetype_reader/ (run by hand; the files are committed).

Each is a TrueType font of a few tables, sound or damaged in one way the reader must refuse."""
import os
import struct

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "truetype_reader")


def font(tables):
    """A font file of the given {tag: bytes}, records in tag order."""
    tags = sorted(tables)
    head = struct.pack(">IHHHH", 0x00010000, len(tags), 64, 2, 32)
    offset = 12 + 16 * len(tags)
    records, data = b"", b""
    for tag in tags:
        body = tables[tag]
        records += struct.pack(">4sIII", tag.encode("latin-1"), 0, offset + len(data), len(body))
        data += body + b"\0" * (-len(body) % 4)
    return head + records + data


def name_table(full_name):
    text = full_name.encode("utf-16-be")
    return struct.pack(">HHH", 0, 1, 18) + struct.pack(">HHHHHH", 3, 1, 0x409, 4, len(text), 0) + text


def base_tables(glyphs, loca):
    head = bytearray(54)
    struct.pack_into(">H", head, 50, 1)  # long loca
    hhea = bytearray(36)
    struct.pack_into(">H", hhea, 34, 2)
    maxp = struct.pack(">IH", 0x00010000, 3)
    hmtx = struct.pack(">HhHh", 500, 10, 600, 20) + struct.pack(">h", 30)
    return {"head": bytes(head), "hhea": bytes(hhea), "maxp": maxp, "hmtx": hmtx,
            "glyf": glyphs, "loca": b"".join(struct.pack(">I", v) for v in loca),
            "cvt ": b"\0\1\0\2", "fpgm": b"\xb0\x01", "prep": b"\xb0\x00",
            "name": name_table("Liberation Sans")}


SIMPLE = struct.pack(">hhhhh", 1, 0, 0, 100, 100) + struct.pack(">HH", 2, 0) + b"\x01\x01\x01" + b"\0\0\0"


def composite(component):
    return struct.pack(">hhhhh", -1, 0, 0, 100, 100) + struct.pack(">HHbb", 0x0000, component, 0, 0)


def main():
    os.makedirs(HERE, exist_ok=True)
    glyf = SIMPLE + composite(0) + composite(1)  # glyph 2 is made of 1, which is made of 0
    looped = SIMPLE + composite(0) + composite(2)  # glyph 2 names itself
    a, b = len(SIMPLE), len(SIMPLE) + len(composite(0))
    seeds = {
        "sound": font(base_tables(glyf, [0, a, b, len(glyf)])),
        "self-composite": font(base_tables(looped, [0, a, b, len(looped)])),
        "loca-backwards": font(base_tables(glyf, [0, b, a, len(glyf)])),
        "loca-past-glyf": font(base_tables(glyf, [0, a, b, len(glyf) + 400])),
    }
    sound = seeds["sound"]
    seeds["collection"] = struct.pack(">4sII", b"ttcf", 0x00010000, 1) + struct.pack(">I", 16) + b""
    # The collection's font sits at 16; its table offsets move with it.
    moved = bytearray(sound)
    count = struct.unpack_from(">H", moved, 4)[0]
    for i in range(count):
        at = 12 + 16 * i + 8
        struct.pack_into(">I", moved, at, struct.unpack_from(">I", moved, at)[0] + 16)
    seeds["collection"] += bytes(moved)
    seeds["truncated"] = sound[: len(sound) // 2]
    for name, data in seeds.items():
        with open(os.path.join(HERE, name), "wb") as out:
            out.write(data)


if __name__ == "__main__":
    main()
