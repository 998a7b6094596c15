#!/usr/bin/env bash
# Regenerates the .res fixtures from the .rc scripts beside this file.
set -euo pipefail
cd "$(dirname "$0")"
for rc in *.rc; do
  i686-w64-mingw32-windres --preprocessor=cpp "$rc" -O res -o "${rc%.rc}.res"
done
