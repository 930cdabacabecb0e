#!/usr/bin/env python3
"""Writes render/src/fonts/glyphset_932.rc, the driver's SHIFTJIS glyph-set resource (type 260,
id 6), from code page 932 (run by hand; the output is committed and included by lumorender.rc).

The resource is the in-file form that the renderer copies into an FD_GLYPHSET: a header of four
u32 {size, flAccel, glyph count, run count}, one {u16 first code, u16 count, u32 0} per run of
consecutive UTF-16 codes, then one u32 glyph handle per glyph: the character's Shift-JIS code."""
import os

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
OUT = os.path.join(ROOT, "render", "src", "fonts", "glyphset_932.rc")
GS_16BIT_HANDLES = 4


def sjis_codes():
    """UTF-16 code -> Shift-JIS code, for every character code page 932 encodes."""
    table = {}
    for code in list(range(0x20, 0x7F)) + list(range(0xA0, 0x10000)):
        if 0xD800 <= code <= 0xDFFF or 0xE000 <= code <= 0xF8FF:  # surrogates; user-defined area
            continue
        try:
            encoded = chr(code).encode("cp932")
        except UnicodeEncodeError:
            continue
        table[code] = int.from_bytes(encoded, "big")
    # The IBM extensions are encoded twice (rows 0xED-0xEE, NEC's selection, and 0xFA-0xFC); the
    # system's conversion gives the 0xFA-0xFC codes, and so does the printer's font.
    for lead in range(0xFA, 0xFD):
        for trail in list(range(0x40, 0x7F)) + list(range(0x80, 0xFD)):
            try:
                code = ord(bytes([lead, trail]).decode("cp932"))
            except UnicodeDecodeError:
                continue
            if 0xED00 <= table.get(code, 0) <= 0xEEFF:
                table[code] = (lead << 8) | trail
    return table


def main():
    table = sjis_codes()
    runs = []
    for code in sorted(table):
        if runs and runs[-1][0] + runs[-1][1] == code and runs[-1][1] < 0xFFFF:
            runs[-1][1] += 1
        else:
            runs.append([code, 1])
    glyphs = len(table)
    size = 16 + 8 * len(runs) + 4 * glyphs
    words = ["%dL" % size, "%dL" % GS_16BIT_HANDLES, "%dL" % glyphs, "%dL" % len(runs)]
    for first, count in runs:
        words += ["0x%04X" % first, "%d" % count, "0L"]
    words += ["0x%04XL" % table[code] for code in sorted(table)]
    with open(OUT, "w") as out:
        out.write("// The SHIFTJIS glyph set of the device fonts (%d glyphs in %d runs), from code page 932.\n"
                  % (glyphs, len(runs)))
        out.write("// Written by tools/resident_coverage/make_glyphset.py; do not edit.\n")
        out.write("6 260\nBEGIN\n")
        for i in range(0, len(words), 12):
            out.write("  " + ", ".join(words[i:i + 12]) + ("," if i + 12 < len(words) else "") + "\n")
        out.write("END\n")


if __name__ == "__main__":
    main()
