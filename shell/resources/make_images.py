#!/usr/bin/env python3
"""Writes the shared icon and cursor, one 16 x 16 image each at 4 bits per pixel:
amb_error.ico, an icon file for the resource compiler; amb_cursor.img and
amb_cursor.grp, the cursor image and its group as raw resource data, so the
cursor image can carry id 2 (the compiler would number it 1)."""
import struct
import sys
from pathlib import Path

SIZE = 16
CURSOR_ID = 2
# 16-colour palette (BGRX): black, dark red, ..., white; only a few are used.
PALETTE = [
    (0, 0, 0), (0, 0, 128), (0, 128, 0), (0, 128, 128), (128, 0, 0), (128, 0, 128), (128, 128, 0),
    (192, 192, 192), (128, 128, 128), (0, 0, 255), (0, 255, 0), (0, 255, 255), (255, 0, 0),
    (255, 0, 255), (255, 255, 0), (255, 255, 255),
]


def warning_pixels():
    """A red disc with a white bar: the Error Dialog's sign. Rows top to bottom."""
    rows = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            dx, dy = x - 7.5, y - 7.5
            inside = dx * dx + dy * dy <= 7.5 * 7.5
            bar = 3 <= y <= 9 and 7 <= x <= 8
            dot = 11 <= y <= 12 and 7 <= x <= 8
            row.append((15 if (bar or dot) else 9) if inside else None)
        rows.append(row)
    return rows


def arrow_pixels():
    """A plain arrow, hot spot at the tip (0, 0)."""
    rows = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            if y < 12 and x <= y:
                row.append(0 if (x == 0 or x == y or y == 11) else 15)
            else:
                row.append(None)
        rows.append(row)
    return rows


def dib(rows):
    """BITMAPINFOHEADER (height doubled), palette, XOR bits, AND mask; bottom-up."""
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 4, 0, 0, 0, 0, 16, 0)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in PALETTE)
    xor = bytearray()
    mask = bytearray()
    for row in reversed(rows):
        for x in range(0, SIZE, 2):
            hi = row[x] if row[x] is not None else 0
            lo = row[x + 1] if row[x + 1] is not None else 0
            xor.append((hi << 4) | lo)
        bits = 0
        for x in range(SIZE):
            bits = (bits << 1) | (1 if row[x] is None else 0)
        mask += struct.pack(">H", bits) + b"\0\0"  # rows padded to 32 bits
    return header + palette + bytes(xor) + bytes(mask)


def image_file(kind, rows, hotspot=(0, 0)):
    data = dib(rows)
    # Icons store planes and bit count in the entry; cursors their hot spot.
    a, b = (1, 4) if kind == 1 else hotspot
    directory = struct.pack("<HHH", 0, kind, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 16, 0, a, b, len(data), 6 + 16)
    return directory + entry + data


def main():
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).parent
    (out / "amb_error.ico").write_bytes(image_file(1, warning_pixels()))
    cursor = dib(arrow_pixels())
    (out / "amb_cursor.img").write_bytes(struct.pack("<HH", 0, 0) + cursor)  # hot spot, then the image
    group = struct.pack("<HHH", 0, 2, 1) + struct.pack("<HHHHIH", SIZE, SIZE * 2, 1, 4, 4 + len(cursor), CURSOR_ID)
    (out / "amb_cursor.grp").write_bytes(group)


if __name__ == "__main__":
    main()
