#!/usr/bin/env bash
# Writes dist/ambrel-pack-2-win32.zip, the set as a Windows user installs it:
# the nine DLLs and README.txt (where they go, what each filter does). The DLLs
# are built and tested by scripts/test-windows.sh, in its build folder and under
# Wine, first; the archive is written only when those tests pass, and is kept
# only when each of its DLLs is byte for byte the file they loaded.
#   AMB_WIN32_BUILD_DIR, AMB_BUILD_DIR, AMB_JOBS  as for scripts/test-windows.sh
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${AMB_WIN32_BUILD_DIR:-build-win32}
case $build in /*) ;; *) build=$root/$build ;; esac
archive=$root/dist/ambrel-pack-2-win32.zip
modules=(amb_glyphscatter amb_swellix amb_hexburrow amb_orbitel amb_strewfield
         amb_inverso amb_tilecast amb_stackmount amb_kinkwell)

bash scripts/deps.sh zip unzip
# An archive of an earlier build is stale once this build starts.
rm -f "$archive" "$archive.part"
AMB_WIN32_BUILD_DIR=$build bash scripts/test-windows.sh

# The build holds the nine DLLs and no others.
built=$(cd "$build/plugins" && printf '%s\n' *.dll | sort)
wanted=$(printf '%s.dll\n' "${modules[@]}" | sort)
if [[ $built != "$wanted" ]]; then
  echo "package: $build/plugins holds" $built "instead of the nine DLLs" >&2
  exit 1
fi

stage=$(mktemp -d)
trap 'rm -rf "$stage" "$archive.part"' EXIT
for m in "${modules[@]}"; do cp "$build/plugins/$m.dll" "$stage/"; done
# CRLF line ends, so that every Windows editor shows the lines.
sed 's/$/\r/' >"$stage/README.txt" <<'EOF'
Ambrel Pack 2 for Adobe Illustrator 8 and 9 on Windows
======================================================

Nine filter plug-ins, one DLL each.

Installing
----------
Quit Illustrator. Copy the nine .dll files into Illustrator's plug-in folder
("Plug-ins", in the folder Illustrator is installed in), or into a folder of
their own inside it. Start Illustrator: the filters are in the Filter menu,
under "Ambrel Pack 2". To remove them, quit Illustrator and delete the files.

Each filter opens a dialog that previews every change on your document while
Preview is checked; OK keeps the result, Cancel takes it all back.
Illustrator's command that repeats the last filter runs it again with the
values last accepted, without the dialog.

The filters
-----------
amb_glyphscatter.dll  Glyphscatter...  Gives each character of the selected type its own size, shift, tracking, horizontal and vertical scale, fill and stroke colour and stroke weight, each from a sequence you pick (random, as entered, by position, pulsed, toward a target).
amb_swellix.dll       Swellix...       Bloats the selected paths: moves their points toward or away from a centre you choose, by one of nine formulas, in repeated passes, with an optional random displacement.
amb_hexburrow.dll     Hexburrow...     Draws new polygons and stars with their points on circles round a centre, optionally closed, filled at random and on a new layer, then bloats, displaces and twirls their points. It needs no selection.
amb_orbitel.dll       Orbitel...       Places copies of each selected object at equal angles on rings round a centre, turning them by pattern.
amb_strewfield.dll    Strewfield...    Strews copies of each selected object over the page or a quarter of it, along a line or an edge, in a frame or a cross, or round the original on a circle, ring or spiral, with random scale and rotation.
amb_inverso.dll       Inverso...       Replaces the fill and stroke colours of the selected paths by their negatives or part-negatives, set up separately for fill and stroke in CMYK, RGB and greyscale.
amb_tilecast.dll      Tilecast...      Copies each selected object into rows and columns, with interval and turning patterns.
amb_stackmount.dll    Stackmount...    Copies each selected object into a stepped stack: a bottom row of copies and above it rows of fewer copies each, centred over the bottom row.
amb_kinkwell.dll      Kinkwell...      Scales how far the two direction handles of each point of the selected paths reach, by four percentages; at 0 % smooth points become corners.
EOF

mkdir -p "$root/dist"
(cd "$stage" && zip -q -X "$archive.part" README.txt "${modules[@]/%/.dll}")

# The archive holds exactly the nine DLLs and the text, and each DLL is the
# file the Windows tests loaded (by its own name and by the .so copy).
members=$(unzip -Z1 "$archive.part" | sort)
expected=$(printf '%s\n' README.txt "${modules[@]/%/.dll}" | sort)
if [[ $members != "$expected" ]]; then
  echo "package: the archive holds" $members >&2
  exit 1
fi
for m in "${modules[@]}"; do
  for tested in "$build/plugins/$m.dll" "$build/plugins/$m.so"; do
    if ! unzip -p "$archive.part" "$m.dll" | cmp -s - "$tested"; then
      echo "package: $m.dll in the archive differs from $tested" >&2
      exit 1
    fi
  done
  name=${m#amb_}
  if ! unzip -p "$archive.part" README.txt | grep -q "^$m.dll  *${name^}\.\.\.  "; then
    echo "package: README.txt has no line for $m.dll" >&2
    exit 1
  fi
done
mv -f "$archive.part" "$archive"
echo "package: $archive ($(stat -c %s "$archive") bytes, ${#modules[@]} DLLs and README.txt)"
