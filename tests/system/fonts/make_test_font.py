#!/usr/bin/env python3
"""Writes halvane_test.ttf: a tiny TrueType font whose glyph outlines are known exactly.

The font tests read these contours back through the system layer. It needs nothing beyond Python:
the tables are written here by hand. Run it from this folder to rebuild the font.

Glyphs (units per EM 1000, ascender 800, descender -200):
  'l'  a square of four on-curve points: the start point and one line of three
  'o'  two squares, outer and inner: two contours
  'q'  four off-curve points only: the contour starts halfway between the last and the first
  'c'  off, on, on, on: the start is the first on-curve point, a line of two, a curve back to it
  ' '  no contour
"""
import struct

UNITS_PER_EM = 1000
ASCENDER, DESCENDER = 800, -200
ON, OFF = 1, 0

# name, character, advance, contours (lists of (x, y, on-curve))
GLYPHS = [
    (".notdef", None, 500, []),
    ("l", "l", 600, [[(100, 0, ON), (500, 0, ON), (500, 700, ON), (100, 700, ON)]]),
    ("o", "o", 700, [[(0, 0, ON), (600, 0, ON), (600, 600, ON), (0, 600, ON)],
                     [(200, 200, ON), (200, 400, ON), (400, 400, ON), (400, 200, ON)]]),
    ("q", "q", 650, [[(300, 0, OFF), (600, 300, OFF), (300, 600, OFF), (0, 300, OFF)]]),
    ("c", "c", 500, [[(400, 400, OFF), (0, 400, ON), (0, 0, ON), (400, 0, ON)]]),
    ("space", " ", 250, []),
]


def glyph_data(contours):
    if not contours:
        return b""
    points = [p for c in contours for p in c]
    xs, ys = [p[0] for p in points], [p[1] for p in points]
    data = struct.pack(">hhhhh", len(contours), min(xs), min(ys), max(xs), max(ys))
    end = -1
    for c in contours:
        end += len(c)
        data += struct.pack(">H", end)
    data += struct.pack(">H", 0)  # no instructions
    data += bytes(p[2] for p in points)  # flags: on-curve bit only, 16-bit deltas
    last = 0
    for x in xs:
        data += struct.pack(">h", x - last)
        last = x
    last = 0
    for y in ys:
        data += struct.pack(">h", y - last)
        last = y
    return data + b"\0" * (-len(data) % 4)


def cmap_table():
    pairs = sorted((ord(ch), gid) for gid, (_, ch, _, _) in enumerate(GLYPHS) if ch)
    segments = [(code, code, (gid - code) % 65536) for code, gid in pairs] + [(0xFFFF, 0xFFFF, 1)]
    n = len(segments)
    search = 2 ** (n.bit_length() - 1)
    sub = struct.pack(">HHHHHHH", 4, 0, 0, n * 2, search * 2, search.bit_length() - 1, n * 2 - search * 2)
    sub += b"".join(struct.pack(">H", s[1]) for s in segments) + b"\0\0"
    sub += b"".join(struct.pack(">H", s[0]) for s in segments)
    sub += b"".join(struct.pack(">H", s[2]) for s in segments)
    sub += b"\0\0" * n  # no range offsets
    sub = sub[:2] + struct.pack(">H", len(sub)) + sub[4:]
    return struct.pack(">HHHHI", 0, 1, 3, 1, 12) + sub


def name_table():
    names = [(1, "Halvane Test"), (2, "Regular"), (4, "Halvane Test Regular"), (6, "HalvaneTest-Regular")]
    strings, records = b"", b""
    for name_id, text in names:
        raw = text.encode("utf-16-be")
        records += struct.pack(">HHHHHH", 3, 1, 0x409, name_id, len(raw), len(strings))
        strings += raw
    return struct.pack(">HHH", 0, len(names), 6 + len(records)) + records + strings


def tables():
    glyf, loca = b"", []
    for _, _, _, contours in GLYPHS:
        loca.append(len(glyf))
        glyf += glyph_data(contours)
    loca.append(len(glyf))
    points = max(sum(len(c) for c in g[3]) for g in GLYPHS)
    contours = max(len(g[3]) for g in GLYPHS)
    advance_max = max(g[2] for g in GLYPHS)
    head = struct.pack(">IIIIHHqqhhhhHHhhh", 0x00010000, 0x00010000, 0, 0x5F0F3CF5, 0x000B, UNITS_PER_EM,
                       0, 0, 0, 0, 700, 700, 0, 8, 2, 1, 0)
    hhea = struct.pack(">Ihhh H hhh hhh hhhhh H", 0x00010000, ASCENDER, DESCENDER, 0, advance_max, 0, 0, 700,
                       1, 0, 0, 0, 0, 0, 0, 0, len(GLYPHS))
    maxp = struct.pack(">IHHHHHHHHHHHHHH", 0x00010000, len(GLYPHS), points, contours, 0, 0, 2, 0, 0, 0, 0, 0,
                       0, 0, 0)
    # Each left side bearing is the glyph's xMin, so that the outlines keep the file's coordinates.
    hmtx = b"".join(struct.pack(">Hh", g[2], min((p[0] for c in g[3] for p in c), default=0)) for g in GLYPHS)
    os2 = struct.pack(">HhHHH hhhhhhhh hh h 10s IIII 4s HHH hhh HH II", 1, 500, 400, 5, 0,
                      0, 0, 0, 0, 0, 0, 0, 0, 50, 250, 0, b"\0" * 10, 1, 0, 0, 0, b"HLVT", 0x40, 0x20,
                      0x71, ASCENDER, DESCENDER, 0, ASCENDER, -DESCENDER, 1, 0)
    post = struct.pack(">IIhhIIIII", 0x00030000, 0, -100, 50, 0, 0, 0, 0, 0)
    return {
        b"OS/2": os2, b"cmap": cmap_table(), b"glyf": glyf, b"head": head, b"hhea": hhea, b"hmtx": hmtx,
        b"loca": b"".join(struct.pack(">I", o) for o in loca), b"maxp": maxp, b"name": name_table(),
        b"post": post,
    }


def checksum(data):
    data += b"\0" * (-len(data) % 4)
    return sum(struct.unpack(">%dI" % (len(data) // 4), data)) & 0xFFFFFFFF


def font():
    ts = sorted(tables().items())
    n = len(ts)
    search = 2 ** (n.bit_length() - 1)
    out = struct.pack(">IHHHH", 0x00010000, n, search * 16, search.bit_length() - 1, n * 16 - search * 16)
    offset = 12 + 16 * n
    body = b""
    for tag, data in ts:
        out += struct.pack(">4sIII", tag, checksum(data), offset + len(body), len(data))
        body += data + b"\0" * (-len(data) % 4)
    whole = out + body
    # head's checksum adjustment makes the whole file sum to the magic number.
    head_at = offset + sum(len(d) + (-len(d) % 4) for t, d in ts if t < b"head")
    adjust = (0xB1B0AFBA - checksum(whole)) & 0xFFFFFFFF
    return whole[:head_at + 8] + struct.pack(">I", adjust) + whole[head_at + 12:]


if __name__ == "__main__":
    with open("halvane_test.ttf", "wb") as f:
        f.write(font())
