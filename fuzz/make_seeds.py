#!/usr/bin/env python3
"""Writes the hand-built seeds of the core fuzz corpora, each field named where it is packed.

Usage: make_seeds.py <defaults folder>
The defaults folder holds what the driver itself writes, made by the fuzz_seed_defaults
program of a test build: devmode-default (the 2,040-byte DEVMODE that BuildDefaultSettings
builds for the sample model) and printerdata-default (its 1,732-byte PrinterData). The seeds
are written into fuzz/core/corpus/<target>/ beside this script; files that are not made
here (inputs a fuzzer found, crash inputs) are left as they are.
"""
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "core", "corpus")


def u8(v):
    return struct.pack("<B", v)


def u16(v):
    return struct.pack("<H", v)


def u32(v):
    return struct.pack("<I", v)


def wide(text):
    return text.encode("utf-16-le") + b"\0\0"


def write(target, name, data):
    folder = os.path.join(CORPUS, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as out:
        out.write(data)


def put(block, offset, data):
    block[offset:offset + len(data)] = data


# --- device font data blocks (the code map reads offsets 24-78 and the tables they name) ---

def code_map_seeds():
    # As the sample model's fonts: codes 32-126 through a direct table at 128.
    block = bytearray(320)
    put(block, 24, u8(1))            # bit 0: the direct range maps through a table
    put(block, 29, u8(32))           # first code of the direct range
    put(block, 30, u8(126))          # last code of the direct range
    put(block, 57, u16(128))         # offset of the direct table
    for code in range(32, 127):
        put(block, 128 + (code - 32) * 2, u16(code))
    write("device_font_codemap", "direct-table", bytes(block))

    # Every code of the direct range maps to one fixed device code.
    block = bytearray(96)
    put(block, 24, u8(0))            # no table: the fixed code
    put(block, 25, u16(0x2A))        # fixed device code
    put(block, 29, u8(0x20))
    put(block, 30, u8(0x7E))
    put(block, 53, u16(0))           # default code 0 stands for 81
    write("device_font_codemap", "direct-fixed", bytes(block))

    # A block with the texts, the hexadecimal value and all three lists of the table directory.
    block = bytearray(256)
    put(block, 24, u8(1))
    put(block, 29, u8(0x41))         # direct range A-C
    put(block, 30, u8(0x43))
    put(block, 35, u16(100))         # value kept minus the default code
    put(block, 39, u16(96))          # two NUL-terminated strings
    put(block, 53, u16(63))          # default code '?'
    put(block, 57, u16(112))         # direct table
    put(block, 73, u16(120))         # hexadecimal text
    put(block, 77, u16(128))         # table directory
    put(block, 96, b"ROMAN8\0SYMSET\0")
    put(block, 112, u16(0x141) + u16(0x142) + u16(0x143))
    put(block, 120, b"1F2e\0")
    directory = 128
    put(block, directory + 0, u32(0x00010002))   # kept for the callers
    put(block, directory + 6, u32(160))          # segment list
    put(block, directory + 10, u32(176))         # range list
    put(block, directory + 14, u32(208))         # pair table
    # Segment list: count, then {first, last, device code}.
    put(block, 160, u16(2) + u16(0x400) + u16(0x4FF) + u16(0x3F) + u16(0x2000) + u16(0x206F) + u16(0x20))
    # Range list: u32 kept, count, then {first, last, u32 offset of a u16 table}.
    put(block, 176, u32(7) + u16(1) + u16(0xA0) + u16(0xA3) + u32(192))
    put(block, 192, u16(0xE0) + u16(0xE1) + u16(0xE2) + u16(0xE3))
    # Pair table, sorted by code: count, then {code, device code}.
    pairs = [(0x80, 0x1A4), (0x152, 0x1B0), (0x20AC, 0x1C0)]
    put(block, 208, u16(len(pairs)) + b"".join(u16(c) + u16(d) for c, d in pairs))
    write("device_font_codemap", "all-tables", bytes(block))

    # The directory's list offsets point past the end of the block.
    short = bytearray(block[:150])
    write("device_font_codemap", "lists-past-end", bytes(short))

    # A pair table whose count claims far more entries than the block holds.
    block = bytearray(106)
    put(block, 77, u16(80))          # table directory, with no segment or range list
    put(block, 80 + 14, u32(100))    # pair table
    put(block, 100, u16(0x7FFF) + u16(0x41) + u16(0x61))
    write("device_font_codemap", "pair-count-too-large", bytes(block))


# --- font list files: u32 byte count n, then n bytes of NUL-terminated UTF-16 names ---

def font_list_seeds():
    names = wide("Arial") + wide("Courier New") + wide("Times New Roman Bold Italic") + wide("")
    write("font_list_file", "three-names", u32(len(names)) + names)
    write("font_list_file", "empty-list", u32(2) + wide(""))
    # The count says one byte more than the file holds, and one byte less: both are not used.
    write("font_list_file", "count-one-over", u32(len(names) + 1) + names)
    write("font_list_file", "count-one-under", u32(len(names) - 1) + names)
    # A whole file whose list lacks the closing empty name.
    unterminated = wide("Arial") + "Courier".encode("utf-16-le")
    write("font_list_file", "no-closing-name", u32(len(unterminated)) + unterminated)
    write("font_list_file", "odd-count", u32(3) + b"A\0\0")


# --- DEVMODEs: the driver's own and what applications and other drivers hand over ---

DM_ORIENTATION, DM_PAPERSIZE, DM_PAPERLENGTH, DM_PAPERWIDTH = 0x1, 0x2, 0x4, 0x8
DM_SCALE, DM_COPIES, DM_DEFAULTSOURCE, DM_PRINTQUALITY, DM_COLOR = 0x10, 0x100, 0x200, 0x400, 0x800
DM_DUPLEX, DM_YRESOLUTION, DM_TTOPTION, DM_COLLATE, DM_FORMNAME = 0x1000, 0x2000, 0x4000, 0x8000, 0x10000
DM_ICMMETHOD = 0x800000


def public_part(default, size, extra, fields):
    block = bytearray(default[:220])
    put(block, 68, u16(size))        # dmSize
    put(block, 70, u16(extra))       # dmDriverExtra
    put(block, 72, u32(fields))      # dmFields
    return block


def form_name(block, name):
    put(block, 102, bytes(64))
    put(block, 102, wide(name))      # dmFormName, 32 characters


def devmode_seeds(default):
    assert len(default) == 2040
    write("merge_devmode", "driver-default", default)

    # An application's copy of the public part only.
    block = public_part(default, 220, 0, DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_COLLATE)
    put(block, 76, u16(2))           # landscape
    put(block, 78, u16(9))           # A4
    put(block, 86, u16(3))           # three copies
    put(block, 100, u16(1))          # collated
    write("merge_devmode", "public-only", bytes(block))

    # An old, short public part: dmSize 156 ends before dmICMMethod.
    block = public_part(default, 156, 0, DM_PAPERSIZE | DM_DUPLEX | DM_ICMMETHOD)
    put(block, 78, u16(11))          # A5
    put(block, 94, u16(2))           # long-edge duplex
    write("merge_devmode", "short-dmsize-156", bytes(block[:156]))

    # The smallest DEVMODE the target takes: the header up to dmDriverExtra, nothing after.
    block = public_part(default, 72, 0, 0)
    write("merge_devmode", "header-only-72", bytes(block[:72]))

    # Another driver's DEVMODE: its own version and a private part of a different size and layout.
    block = public_part(default, 220, 512, DM_PAPERSIZE | DM_PRINTQUALITY | DM_YRESOLUTION | DM_COLOR)
    put(block, 0, bytes(64))
    put(block, 0, wide("Other Vendor PS"))
    put(block, 66, u16(0x0300))      # dmDriverVersion of that driver
    put(block, 78, u16(1))           # Letter
    put(block, 90, u16(1200))        # dmPrintQuality
    put(block, 92, u16(2))           # colour
    put(block, 96, u16(1200))        # dmYResolution
    private = bytearray(b"OTHR" + u16(0x0300) + u16(512)) + bytes((i * 37) & 0xFF for i in range(504))
    write("merge_devmode", "foreign-driver", bytes(block) + bytes(private))

    # Only a form name, as an application that knows forms and not paper codes sends.
    block = public_part(default, 220, 0, DM_FORMNAME)
    form_name(block, "A5")
    write("merge_devmode", "form-name-only", bytes(block))

    # Only a width: both dimensions are taken, matching no form (a custom size).
    block = public_part(default, 220, 0, DM_PAPERWIDTH)
    put(block, 80, u16(1500))        # dmPaperLength, 0.1 mm
    put(block, 82, u16(1000))        # dmPaperWidth
    write("merge_devmode", "custom-width-only", bytes(block))

    # Values the validation replaces: no copies, a TrueType option the driver lacks, a bad
    # orientation and a scale that is never merged; the private part is the driver's own.
    block = bytearray(default)
    put(block, 72, u32(DM_ORIENTATION | DM_COPIES | DM_TTOPTION | DM_SCALE | DM_COLOR | DM_DEFAULTSOURCE))
    put(block, 76, u16(7))
    put(block, 84, u16(400))         # dmScale
    put(block, 86, u16(0))           # dmCopies
    put(block, 88, u16(0x7FFF))      # dmDefaultSource
    put(block, 92, u16(5))           # dmColor
    put(block, 98, u16(2))           # dmTTOption
    write("merge_devmode", "invalid-values", bytes(block))

    # The driver's own DEVMODE whose private version is another release's.
    block = bytearray(default)
    put(block, 222, u16(0x1101))
    write("merge_devmode", "private-version-1101", bytes(block))

    # dmSize 2040 with dmDriverExtra 1820 states more bytes than an application gave.
    block = bytearray(default)
    put(block, 68, u16(2040))
    write("merge_devmode", "dmsize-2040", bytes(block))


# --- printer data blobs in the target's form: the stored count (4 bytes), then up to four
# chunks, each a length byte (times 8) and its bytes; the input's end cuts the last chunk ---

def blob_input(count, chunks):
    data = u32(count)
    for chunk in chunks:
        data += u8((len(chunk) + 7) // 8) + chunk
    return data


def split768(blob):
    return [blob[i:i + 768] for i in range(0, len(blob), 768)]


def printer_data_seeds(default):
    assert len(default) == 1732
    write("printer_data_blob", "printer-data-default", blob_input(1732, split768(default)))
    # A longer blob is cut to 1,732 bytes, a shorter one leaves zeros after it.
    longer = default + bytes(range(68))
    write("printer_data_blob", "printer-data-1800", blob_input(1800, split768(longer)))
    write("printer_data_blob", "printer-data-1000", blob_input(1000, split768(default[:1000])))
    # 768 bytes are one chunk, 769 two (the second of one byte).
    write("printer_data_blob", "count-768-one-chunk", blob_input(768, [default[:768]]))
    write("printer_data_blob", "count-769-two-chunks", blob_input(769, [default[:768], default[768:769]]))
    # A chunk that is missing, and one that holds fewer bytes than the count needs.
    write("printer_data_blob", "chunk-missing", blob_input(1732, [default[:768], b""]))
    write("printer_data_blob", "chunk-short", blob_input(1732, [default[:768], default[768:1528]]))
    # 99 chunks is the most a blob may have (only four are stored); 100 are refused.
    write("printer_data_blob", "count-99-chunks", blob_input(99 * 768, split768(default)))
    write("printer_data_blob", "count-100-chunks", blob_input(99 * 768 + 1, split768(default)))
    write("printer_data_blob", "count-zero", blob_input(0, split768(default)))
    # A block stored by an earlier version: the account password (offset 1528) in clear text.
    clear = bytearray(default)
    put(clear, 1528, bytes(66))
    put(clear, 1528, wide("secret"))
    write("printer_data_blob", "password-in-clear", blob_input(1732, split768(bytes(clear))))
    # A clear text longer than a password may be.
    put(clear, 1528, wide("a" * 32))
    write("printer_data_blob", "password-in-clear-too-long", blob_input(1732, split768(bytes(clear))))
    # A block of an older release (version 0x1101 at offset 4).
    old = bytearray(default)
    put(old, 4, u16(0x1101))
    write("printer_data_blob", "printer-data-version-1101", blob_input(1732, split768(bytes(old))))
    # Font substitution tables: pairs of TrueType family and device font, ended by an empty name.
    table = wide("Arial") + wide("Univers") + wide("Times New Roman") + wide("CG Times") + wide("")
    write("printer_data_blob", "font-table", blob_input(len(table), [table]))
    unterminated = wide("Arial") + wide("Univers") + wide("Courier New")[:-2]
    write("printer_data_blob", "font-table-unterminated", blob_input(len(unterminated), [unterminated]))
    write("printer_data_blob", "font-table-odd-count", blob_input(len(table) - 1, [table[:-1]]))
    write("printer_data_blob", "font-table-family-without-font", blob_input(16, [wide("Arial") + wide("")[:4]]))


# --- model databases in the target's form: u32 length of the main file, main, linked ---

KIND_ORDER = [3, 4, 5, 6, 17, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 18, 19]
SELECT_MAIN, SELECT_LINKED = 2, 1


def counted_name(text):
    raw = text.encode("cp1252")
    return u16(len(raw)) + bytes(b ^ 0xFF for b in raw)   # each byte stored complemented


def fixed_text(text, width):
    raw = text.encode("cp1252")
    return raw + bytes(width - len(raw))


def array(elements):
    body = u16(len(elements)) + b"".join(elements)
    return u32(len(body)) + body     # byte length of the count and the elements


def header(version, linked_name):
    return (fixed_text("lumo minimal model", 64) + fixed_text("lumo model database:" + version, 32) +
            fixed_text("Mini Laser", 64) + fixed_text(linked_name, 64))


def info_block():
    block = bytes(6)                 # not read
    block += u16(0)                  # n words that follow (not read)
    block += u16(99)                 # maximum copy count
    block += u8(2)                   # colour class: colour
    block += u32(65536)              # job memory limit
    block += u8(1)                   # extended DEVMODE fields offered
    block += bytes(14)               # not read
    block += fixed_text("MINI ", 9)  # form-name prefix
    block += fixed_text("Courier", 16)  # banner font name
    block += bytes(12)               # not read
    block += u16(20) + u16(22)       # print rates
    return block


def record(item_id, payload):
    return u32(0) + u16(item_id) + payload   # leading u32 not read


def build_model(version="1.0.0", choice_count=1):
    """A model with one paper list (setting 8) of one choice, the paper and its size ranges,
    and one text (id 4000) kept in the linked file."""
    choices = array([u16(1)])
    if choice_count != 1:            # a count that the array's elements do not back
        choices = choices[:4] + u16(choice_count) + choices[6:]
    records = {  # kind -> [(id, payload, in linked file)]
        4: [(8, counted_name("Paper size") + u8(1) + u16(1) + u16(0) + choices + array([]) + array([]), False)],
        # The choice: paper code 1 (Letter) as an i16 value, standing for the paper record 1.
        14: [(1, counted_name("Letter") + u16(10) + u16(1) + u16(0) + array([]) + array([]) + u8(5) + u16(2) + u16(1),
              False)],
        10: [(1, counted_name("Letter") + u8(0) + u16(1) + u16(2) + u16(3) + u16(2) + u16(0), False)],
        17: [(1, u16(2159) + u16(2794) + u16(2159) + u16(2794), False),   # size, 0.1 mm
             (2, u16(2075) + u16(2710) + u16(2075) + u16(2710), False),   # printable size
             (3, u16(42) + u16(42) + u16(42) + u16(42), False)],          # margins
        19: [(4000, counted_name("GUEST"), True)],
    }
    linked = bytearray(header(version, "") + u32(0))
    main = bytearray(header(version, "MINI_F.DDD"))
    info = info_block()
    main += u32(len(info)) + info
    directory_at = len(main)
    main += u32(0) + u16(len(KIND_ORDER)) + bytes(7 * len(KIND_ORDER))
    section_at = {}
    for kind in KIND_ORDER:
        section_at[kind] = len(main)
        entries = records.get(kind, [])
        main += u16(len(entries)) + bytes(7 * len(entries))
    for index, kind in enumerate(KIND_ORDER):
        entry = directory_at + 6 + 7 * index
        put(main, entry + 3, u32(section_at[kind] - 4))   # stored as the offset minus 4
    for kind, entries in records.items():
        for n, (item_id, payload, in_linked) in enumerate(entries):
            target = linked if in_linked else main
            offset = len(target)
            target += record(item_id, payload)
            put(main, section_at[kind] + 2 + 7 * n,
                u8(SELECT_LINKED if in_linked else SELECT_MAIN) + u16(item_id) + u32(offset))
    return bytes(main), bytes(linked)


def model_seeds():
    main, linked = build_model()
    write("model_db_reader", "minimal-model", u32(len(main)) + main + linked)
    write("model_db_reader", "minimal-model-main-only", u32(len(main)) + main)
    main, linked = build_model("1.0.256")
    write("model_db_reader", "version-1.0.256", u32(len(main)) + main + linked)
    main, linked = build_model(choice_count=0xFFFF)
    write("model_db_reader", "choice-count-past-end", u32(len(main)) + main + linked)
    # The main file cut inside its directory.
    main, linked = build_model()
    write("model_db_reader", "cut-in-directory", u32(300) + main[:300])


def main():
    defaults = sys.argv[1]
    with open(os.path.join(defaults, "devmode-default"), "rb") as f:
        devmode_seeds(f.read())
    with open(os.path.join(defaults, "printerdata-default"), "rb") as f:
        printer_data_seeds(f.read())
    code_map_seeds()
    font_list_seeds()
    model_seeds()


if __name__ == "__main__":
    main()
