#!/usr/bin/env python3
"""Writes hand-built seeds for the fuzz targets whose formats have variants the image tools
seldom write: PNGs of every colour type, depth and ancillary chunk; GIFs with extensions,
local tables, several images and a full LZW table; icons and cursors with many entries of
every depth and PNG entries; IPTC blocks behind other Photoshop resources; PackBits runs.
The output is committed next to make_seeds.sh's; run this again only to refresh it."""
import os
import struct
import zlib

CORPUS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")


def save(folder, name, data):
    os.makedirs(os.path.join(CORPUS, folder), exist_ok=True)
    with open(os.path.join(CORPUS, folder, name), "wb") as f:
        f.write(data)


def pixel(x, y, i):
    return (x * 37 + y * 11 + i * 101) & 0xFF


# --- PNG -------------------------------------------------------------------------------

def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))


CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}


def packed_row(values, depth):
    if depth >= 8:
        fmt = ">%d%s" % (len(values), "H" if depth == 16 else "B")
        return struct.pack(fmt, *[v & ((1 << depth) - 1) for v in values])
    out, acc, bits = bytearray(), 0, 0
    for v in values:
        acc = (acc << depth) | (v & ((1 << depth) - 1))
        bits += depth
        if bits == 8:
            out.append(acc)
            acc, bits = 0, 0
    if bits:
        out.append(acc << (8 - bits))
    return bytes(out)


ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]


def png_idat(width, height, colour, depth, interlaced):
    samples = CHANNELS[colour]

    def row(y, xs):
        return packed_row([pixel(x, y, s) for x in xs for s in range(samples)], depth)

    raw = bytearray()
    passes = ADAM7 if interlaced else [(0, 0, 1, 1)]
    for n, (x0, y0, dx, dy) in enumerate(passes):
        xs = list(range(x0, width, dx))
        if not xs:
            continue
        for y in range(y0, height, dy):
            raw.append(n % 5)  # every filter type
            raw += row(y, xs)
    return zlib.compress(bytes(raw), 9)


def png(width, height, colour, depth, interlaced=False, before=(), after=(), data=None):
    ihdr = struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, 1 if interlaced else 0)
    out = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr)
    if colour == 3 and not any(c[4:8] == b"PLTE" for c in before):
        out += chunk(b"PLTE", bytes(pixel(i, i, 3) for i in range(3 * (1 << depth))))
    for c in before:
        out += c
    if data is None:
        data = png_idat(width, height, colour, depth, interlaced)
    out += chunk(b"IDAT", data[: len(data) // 2]) + chunk(b"IDAT", data[len(data) // 2:])
    for c in after:
        out += c
    return out + chunk(b"IEND", b"")


def text_chunks():
    return [
        chunk(b"tEXt", b"Title\0crafted seed"),
        chunk(b"zTXt", b"Comment\0\0" + zlib.compress(b"a compressed comment")),
        chunk(b"iTXt", b"Author\0\0\0en\0Autor\0someone"),
        chunk(b"iTXt", b"Description\0\1\0de\0\0" + zlib.compress(b"compressed international text")),
    ]


def colour_chunks():
    icc = zlib.compress(b"\0" * 132)
    return [
        chunk(b"gAMA", struct.pack(">I", 45455)),
        chunk(b"cHRM", struct.pack(">8I", 31270, 32900, 64000, 33000, 30000, 60000, 15000, 6000)),
        chunk(b"iCCP", b"profile\0\0" + icc),
        chunk(b"tIME", struct.pack(">HBBBBB", 2024, 5, 6, 7, 8, 9)),
        chunk(b"oFFs", struct.pack(">iiB", 10, -10, 0)),
        chunk(b"sCAL", b"\x01" + b"1.5\0" + b"2.5"),
        chunk(b"pCAL", b"calibration\0" + struct.pack(">iiBB", 0, 1000, 0, 2) + b"unit\0" + b"1.0\0" + b"2.0"),
        chunk(b"prVt", b"unknown private chunk"),
    ]


def phys(ppm_x, ppm_y, unit):
    return chunk(b"pHYs", struct.pack(">IIB", ppm_x, ppm_y, unit))


def bkgd(colour, depth):
    if colour == 3:
        return chunk(b"bKGD", b"\x01")
    top = (1 << depth) - 1
    return chunk(b"bKGD", struct.pack(">H", top // 3) if colour in (0, 4) else struct.pack(">HHH", top, top // 2, 0))


def trns(colour, depth):
    if colour == 3:
        return chunk(b"tRNS", bytes([0, 128, 255, 64][: 1 << min(depth, 2)]))
    top = (1 << depth) - 1
    return chunk(b"tRNS", struct.pack(">H", top) if colour == 0 else struct.pack(">HHH", top, 0, top // 2))


def make_png():
    depths = {0: [1, 2, 4, 8, 16], 2: [8, 16], 3: [1, 2, 4, 8], 4: [8, 16], 6: [8, 16]}
    for colour, ds in depths.items():
        for depth in ds:
            for interlaced in (False, True):
                tag = "c%d_d%d%s" % (colour, depth, "_i" if interlaced else "")
                extra = [bkgd(colour, depth), phys(11811, 3937, 1)]
                if colour in (0, 2, 3):
                    extra.append(trns(colour, depth))
                save("png", "crafted_%s.png" % tag, png(9, 10, colour, depth, interlaced, before=extra))
                save("png", "crafted_%s_plain.png" % tag, png(5, 3, colour, depth, interlaced))
    bw = chunk(b"PLTE", b"\0\0\0\xff\xff\xff")
    save("png", "crafted_palette_black_white.png", png(17, 3, 3, 1, before=[bw]))
    save("png", "crafted_palette_black_white_trns.png", png(17, 3, 3, 1, before=[bw, chunk(b"tRNS", b"\0")]))
    save("png", "crafted_palette_short.png", png(6, 2, 3, 4, before=[chunk(b"PLTE", b"\x10\x20\x30" * 3)]))
    save("png", "crafted_chunks.png",
         png(6, 4, 2, 8, before=colour_chunks() + text_chunks() + [chunk(b"sBIT", b"\x05\x06\x05")], after=text_chunks()))
    save("png", "crafted_hist_splt.png",
         png(4, 4, 3, 2, before=[chunk(b"PLTE", b"\x00\x00\x00\x50\x60\x70\x90\xa0\xb0\xff\xff\xff"),
                                 chunk(b"hIST", struct.pack(">4H", 1, 2, 3, 4)),
                                 chunk(b"sPLT", b"suggested\0\x08" + bytes([1, 2, 3, 4, 0, 5]) * 2)]))
    save("png", "crafted_phys_unknown_unit.png", png(3, 3, 0, 8, before=[phys(72, 72, 0), chunk(b"sRGB", b"\0")]))
    save("png", "crafted_phys_huge.png", png(3, 3, 0, 8, before=[phys(0xFFFFFFFF, 1, 1)]))
    save("png", "crafted_wide_short.png", png(4000, 1, 0, 1))
    # Headers the reader refuses before asking for rows: past the pixel limit, and far
    # more rows than the compressed data could hold.
    few_rows = zlib.compress(bytes(64))
    save("png", "crafted_over_pixel_limit.png", png(16385, 16385, 0, 1, data=few_rows))
    save("png", "crafted_data_too_short.png", png(3000, 3000, 2, 8, data=few_rows))


# --- GIF -------------------------------------------------------------------------------

def lzw_encode(indices, min_code_size):
    """A real GIF LZW encoder: the table grows to 4096 codes, then a clear code starts over."""
    clear, end = 1 << min_code_size, (1 << min_code_size) + 1
    width, next_code, table = min_code_size + 1, end + 1, {}
    acc, bits, out = 0, 0, bytearray()

    def put(code):
        nonlocal acc, bits
        acc |= code << bits
        bits += width
        while bits >= 8:
            out.append(acc & 0xFF)
            acc >>= 8
            bits -= 8

    put(clear)
    prefix = None
    for p in indices:
        key = (prefix, p)
        if prefix is None:
            prefix = p
        elif key in table:
            prefix = table[key]
        else:
            put(prefix)
            if next_code < 4096:
                table[key] = next_code
                next_code += 1
                if next_code > (1 << width) and width < 12:
                    width += 1
            else:
                put(clear)
                table, next_code, width = {}, end + 1, min_code_size + 1
            prefix = p
    if prefix is not None:
        put(prefix)
    put(end)
    if bits:
        out.append(acc & 0xFF)
    return bytes(out)


def sub_blocks(data):
    out = bytearray()
    for i in range(0, len(data), 255):
        piece = data[i:i + 255]
        out += bytes([len(piece)]) + piece
    return bytes(out) + b"\0"


def gif_image_data(indices, min_code_size):
    return bytes([min_code_size]) + sub_blocks(lzw_encode(indices, min_code_size))


def colour_table(exponent, seed):
    return bytes(pixel(i, seed, c) for i in range(2 << exponent) for c in range(3))


def gif_image(left, top, width, height, exponent, local_exponent=None, interlaced=False, seed=0):
    packed = 0x40 if interlaced else 0
    table = b""
    if local_exponent is not None:
        packed |= 0x80 | local_exponent
        table = colour_table(local_exponent, seed)
    used = 2 << (exponent if local_exponent is None else local_exponent)
    indices = [pixel(x, y, seed) % used for y in range(height) for x in range(width)]
    head = b"\x2c" + struct.pack("<HHHHB", left, top, width, height, packed) + table
    return head + gif_image_data(indices, max(2, (exponent if local_exponent is None else local_exponent) + 1))


def graphic_control(transparent_index=None, delay=10):
    packed = 0x09 if transparent_index is not None else 0x08
    return b"\x21\xf9\x04" + struct.pack("<BHB", packed, delay, transparent_index or 0) + b"\0"


EXTENSIONS = (b"\x21\xfe" + sub_blocks(b"a comment") +
              b"\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00" +
              b"\x21\x01\x0c" + struct.pack("<HHHHBBBB", 0, 0, 8, 8, 8, 8, 1, 0) + b"\x05hello\0")


def gif(version, width, height, blocks, exponent=None, background=0):
    packed = 0 if exponent is None else 0xF0 | exponent
    head = version + struct.pack("<HHBBB", width, height, packed, background, 49)
    if exponent is not None:
        head += colour_table(exponent, 7)
    return head + b"".join(blocks) + b"\x3b"


def make_gif():
    save("gif", "crafted_extensions.gif",
         gif(b"GIF89a", 9, 9, [EXTENSIONS, graphic_control(3), gif_image(0, 0, 9, 9, 3, interlaced=True)], 3))
    save("gif", "crafted_frames_local_tables.gif",
         gif(b"GIF89a", 12, 10, [graphic_control(None, 5), gif_image(0, 0, 12, 10, 1),
                                 graphic_control(2), gif_image(2, 1, 6, 5, 1, local_exponent=4, seed=1),
                                 EXTENSIONS, gif_image(1, 1, 9, 9, 1, local_exponent=7, interlaced=True, seed=2)], 1))
    save("gif", "crafted_no_table.gif", gif(b"GIF87a", 5, 4, [gif_image(0, 0, 5, 4, 0)]))
    save("gif", "crafted_black_white.gif",
         gif(b"GIF87a", 11, 3, [b"\x2c" + struct.pack("<HHHHB", 0, 0, 11, 3, 0x80) + b"\0\0\0\xff\xff\xff" +
                                gif_image_data([pixel(x, 0, 0) & 1 for x in range(33)], 2)]))
    noise = [(i * 7919 + (i >> 3) * 31) % 256 for i in range(96 * 96)]
    save("gif", "crafted_full_table.gif",
         gif(b"GIF89a", 96, 96, [b"\x2c" + struct.pack("<HHHHB", 0, 0, 96, 96, 0) + gif_image_data(noise, 8)], 7))
    save("gif", "crafted_cut_after_first.gif",
         gif(b"GIF89a", 4, 4, [gif_image(0, 0, 4, 4, 1), b"\x2c\x00\x00"], 1)[:-1])


def gif_decoder_seed(width, height, interlaced, data):
    return bytes([(width - 1) | (0x80 if interlaced else 0), height - 1]) + data


def make_gif_decoder():
    for size in (1, 2, 4, 8):
        indices = [pixel(x, y, size) % (1 << size) for y in range(20) for x in range(20)]
        save("gif_decoder", "crafted_code_size_%d.bin" % size, gif_decoder_seed(20, 20, size == 4, gif_image_data(indices, size)))
    noise = [(i * 7919 + (i >> 3) * 31) % 256 for i in range(128 * 200)]
    save("gif_decoder", "crafted_full_table.bin", gif_decoder_seed(128, 200, False, gif_image_data(noise, 8)))
    save("gif_decoder", "crafted_interlaced_small.bin", gif_decoder_seed(3, 11, True, gif_image_data([1, 2, 3] * 11, 2)))
    runs = [0] * 300 + [1] * 200 + [2, 3] * 50
    save("gif_decoder", "crafted_long_runs.bin", gif_decoder_seed(25, 24, False, gif_image_data(runs, 2)))
    # The GIF target's seeds give the decoder real encoders' data; hand-made ones stay.
    for name in sorted(os.listdir(os.path.join(CORPUS, "gif"))):
        stem = os.path.splitext(name)[0]
        kept = os.path.exists(os.path.join(CORPUS, "gif_decoder", stem + ".bin"))
        if kept and not stem.startswith(("seed_", "crafted_")):
            continue
        with open(os.path.join(CORPUS, "gif", name), "rb") as f:
            seed = first_gif_image(f.read())
        if seed:
            save("gif_decoder", stem + ".bin", seed)


def first_gif_image(data):
    """The first image of a GIF file as the decoder target takes it, or None."""
    if len(data) < 13 or data[:3] != b"GIF":
        return None
    i = 13 + (3 * (2 << (data[10] & 7)) if data[10] & 0x80 else 0)
    while i < len(data):
        if data[i] == 0x21:
            i += 2
            while i < len(data) and data[i]:
                i += data[i] + 1
            i += 1
        elif data[i] == 0x2C and i + 10 <= len(data):
            width, height, packed = struct.unpack("<HHB", data[i + 5:i + 10])
            i += 10 + (3 * (2 << (packed & 7)) if packed & 0x80 else 0)
            if not 1 <= width <= 128 or not 1 <= height <= 256:
                return None
            return gif_decoder_seed(width, height, bool(packed & 0x40), data[i:])
        else:
            return None
    return None


# --- Icons and cursors -----------------------------------------------------------------

def bmp_entry(width, height, bits, compression=0, colours=None, alpha=True, header_bits=None):
    palette = b""
    if bits <= 8:
        count = colours if colours is not None else 1 << bits
        palette = b"".join(struct.pack("<BBBB", pixel(i, 1, 0), pixel(i, 2, 0), pixel(i, 3, 0), 0) for i in range(count))
    masks = struct.pack("<III", 0xF800, 0x07E0, 0x001F) if compression == 3 else b""
    header = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, bits if header_bits is None else header_bits,
                         compression, 0, 2835, 2835, len(palette) // 4 if bits <= 8 else 0, 0)
    stride = ((width * bits + 31) // 32) * 4
    rows = bytearray()
    for y in range(height):
        row = bytearray(pixel(x, y, 5) for x in range(stride))
        if bits == 32:
            for x in range(width):
                row[4 * x + 3] = (x * 40) & 0xFF if alpha else 0
        rows += row
    and_stride = ((width + 31) // 32) * 4
    mask = bytes((0xA5 if y % 2 else 0x0F) for y in range(height) for _ in range(and_stride))
    if bits == 32 and alpha:
        mask = b""
    return header + masks + palette + bytes(rows) + mask


def icon_file(kind, images):
    """images: (width, height, colour count, planes or hot x, bits or hot y, data)"""
    out = struct.pack("<HHH", 0, kind, len(images))
    offset = 6 + 16 * len(images)
    blobs = b""
    for w, h, colours, a, b, data in images:
        out += struct.pack("<BBBBHHII", w & 0xFF, h & 0xFF, colours, 0, a, b, len(data), offset + len(blobs))
        blobs += data
    return out + blobs


def make_icons():
    small_png = png(16, 16, 6, 8)
    entries = [
        (8, 8, 2, 1, 1, bmp_entry(8, 8, 1, colours=2)),
        (8, 8, 16, 1, 4, bmp_entry(8, 8, 4)),
        (8, 8, 0, 1, 8, bmp_entry(8, 8, 8)),
        (8, 8, 0, 1, 16, bmp_entry(8, 8, 16)),
        (8, 8, 0, 1, 16, bmp_entry(8, 8, 16, compression=3)),
        (8, 8, 0, 1, 24, bmp_entry(8, 8, 24)),
        (8, 8, 0, 1, 32, bmp_entry(8, 8, 32)),
        (8, 8, 0, 1, 32, bmp_entry(8, 8, 32, alpha=False)),
        (16, 16, 0, 1, 32, small_png),
        (0, 0, 0, 1, 8, bmp_entry(3, 5, 8, colours=12, header_bits=0)),
    ]
    for kind, folder, ext in ((1, "ico", "ico"), (2, "cur", "cur")):
        save(folder, "crafted_every_depth.%s" % ext, icon_file(kind, entries))
        for i, e in enumerate(entries):
            save(folder, "crafted_entry_%d.%s" % (i, ext), icon_file(kind, [e]))
    save("ico", "crafted_colour_count_only.ico", icon_file(1, [(8, 8, 4, 0, 0, bmp_entry(8, 8, 2, colours=4, header_bits=0))]))
    save("ico", "crafted_mono_white.ico", icon_file(1, [(16, 4, 2, 1, 1, bmp_entry(16, 4, 1, colours=2))]))


# --- IPTC and PackBits -----------------------------------------------------------------

def iptc_record(record, dataset, value, extended=False):
    if extended:
        return b"\x1c" + bytes([record, dataset]) + b"\x80\x04" + struct.pack(">I", len(value)) + value
    return b"\x1c" + bytes([record, dataset]) + struct.pack(">H", len(value)) + value


def resource(ident, name, body):
    pascal = bytes([len(name)]) + name
    if len(pascal) % 2:
        pascal += b"\0"
    return b"8BIM" + struct.pack(">H", ident) + pascal + struct.pack(">I", len(body)) + body + (b"\0" if len(body) % 2 else b"")


def make_iptc():
    records = (iptc_record(1, 0, b"\x00\x04") + iptc_record(1, 90, b"\x1b%G") + iptc_record(1, 20, b"\x00\x01") +
               iptc_record(2, 0, b"\x00\x04") + iptc_record(2, 5, b"Title") + iptc_record(2, 25, b"one") +
               iptc_record(2, 25, b"two") + iptc_record(2, 120, b"caption text\0\0") +
               iptc_record(2, 116, b"x" * 40, extended=True) + iptc_record(8, 10, b""))
    head = b"Photoshop 3.0\0"
    save("iptc", "crafted_behind_resources.bin",
         head + resource(0x03ED, b"", b"\x00\x48\x00\x00\x00\x01\x00\x01" * 2) + resource(0x0409, b"thumb", b"\x1c" * 5) +
         resource(0x0404, b"IPTC", records) + resource(0x0425, b"", b"\0" * 16))
    save("iptc", "crafted_bare_records.bin", b"\0\0junk" + records)
    save("iptc", "crafted_resource_past_end.bin", head + b"8BIM\x04\x04\0\0" + struct.pack(">I", 9999) + records)
    save("iptc", "crafted_other_resource_past_end.bin", head + b"8BIM\x03\xed\x01a" + struct.pack(">I", 9999) + records)
    save("iptc", "crafted_record_past_end.bin", head + resource(0x0404, b"", records + b"\x1c\x02\x19\x00\xff"))
    # Past 32767 bytes a record needs the long length form when written back.
    save("iptc", "crafted_long_record.bin", head + resource(0x0404, b"", iptc_record(2, 202, bytes(32800), extended=True)))


def make_packbits():
    body = b"\xfd\x41" + b"\x02abc" + b"\x80" + b"\x81\x00" + b"\x7f" + bytes(range(128)) + b"\x00z"
    save("packbits", "crafted_every_header.bin", struct.pack("<H", 4 + 3 + 128 + 128 + 1) + body)
    save("packbits", "crafted_literal_past_end.bin", b"\x10\x00" + b"\x05ab")
    save("packbits", "crafted_run_past_output.bin", b"\x02\x00" + b"\xf0\x33")


if __name__ == "__main__":
    make_png()
    make_gif()
    make_gif_decoder()
    make_icons()
    make_iptc()
    make_packbits()
