#!/usr/bin/env bash
# Builds the nine modules as 32-bit Windows DLLs with the host core and the
# tests, and runs the tests under Wine through CTest, loading the real DLLs.
# Installs what it needs with apt-get (as root on Debian 12).
#   AMB_WIN32_BUILD_DIR  the Windows build folder (default build-win32)
#   AMB_BUILD_DIR        the native build, whose modules the resource comparison
#                        reads when they are there (default build)
#   AMB_JOBS             parallel build and test jobs (default: the processors)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${AMB_WIN32_BUILD_DIR:-build-win32}
native=${AMB_BUILD_DIR:-build}
case $build in /*) ;; *) build=$root/$build ;; esac
case $native in /*) ;; *) native=$root/$native ;; esac
jobs=${AMB_JOBS:-$(nproc)}
start=$(date +%s)

# ---- tools --------------------------------------------------------------------
bash scripts/deps.sh g++-mingw-w64-i686 wine wine32:i386

# ---- Wine: a fresh prefix of our own, its server and services started here ----
# (started outside CTest, so no test's output pipe is held open by them).
export WINEDEBUG=-all WINEARCH=win32 WINEPREFIX=$build/wine
export WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY=
mkdir -p "$build"
if [[ ! -f $WINEPREFIX/system.reg ]]; then
  rm -rf "$WINEPREFIX"
fi
mkdir -p "$WINEPREFIX"
wineserver -p </dev/null >/dev/null 2>&1 || true  # already running for this prefix
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
wineboot -i </dev/null >/dev/null 2>&1
boot=$(date +%s)

# ---- configure, build, test -----------------------------------------------------
cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw-i686.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE=-O1 \
  -DAMB_PEER_PLUGIN_DIR="$native/plugins"
cmake --build "$build" -j "$jobs"
built=$(date +%s)

# Every DLL exports PluginMain alone and imports only system DLLs.
for dll in "$build"/plugins/*.dll; do
  exports=$(i686-w64-mingw32-objdump -p "$dll" | awk '/\[Ordinal\/Name Pointer\] Table/{t=1;next} t&&/^\t\[/{print $NF} t&&/^$/{t=0}')
  if [[ $exports != PluginMain ]]; then
    echo "$dll exports: $exports" >&2; exit 1
  fi
  imports=$(i686-w64-mingw32-objdump -p "$dll" | awk '/DLL Name:/{print $3}' | sort -u | tr '\n' ' ')
  for i in $imports; do
    case ${i,,} in kernel32.dll|msvcrt.dll|user32.dll|gdi32.dll|advapi32.dll) ;;
      *) echo "$dll imports $i" >&2; exit 1 ;;
    esac
  done
done

status=0
ctest --test-dir "$build" --output-on-failure -j "$jobs" || status=$?
# The native side of the resource comparison, now that the DLLs exist.
if [[ -x $native/tests/test_resources_parity ]]; then
  "$native/tests/test_resources_parity" --gtest_brief=1 || status=$?
fi
end=$(date +%s)
echo "windows: tools+wine $((boot - start)) s, build $((built - boot)) s, tests $((end - built)) s"
exit "$status"
