#!/usr/bin/env bash
# Regenerates the .res fixtures from the .rc scripts beside this file.
set -euo pipefail
cd "$(dirname "$0")"
python3 - <<'PY'
import struct
def image(w, h):
    # 32-bit BMP without file header; the height counts the AND mask too.
    hdr = struct.pack('<IiiHHIIiiII', 40, w, 2 * h, 1, 32, 0, 0, 0, 0, 0, 0)
    return hdr + b'\x00\x80\xff\xff' * (w * h) + b'\x00\x00\x00\x00' * h
img = image(1, 1)
open('icon.ico', 'wb').write(struct.pack('<HHH', 0, 1, 1) +
    struct.pack('<BBBBHHII', 1, 1, 0, 0, 1, 32, len(img), 22) + img)
open('arrow.cur', 'wb').write(struct.pack('<HHH', 0, 2, 1) +
    struct.pack('<BBBBHHII', 1, 1, 0, 0, 0, 0, len(img), 22) + img)
PY
for rc in *.rc; do
  i686-w64-mingw32-windres --preprocessor=cpp "$rc" -O res -o "${rc%.rc}.res"
done
