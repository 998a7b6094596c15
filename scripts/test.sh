#!/usr/bin/env bash
# Installs, configures, builds and runs every test: the native suite, the same
# suite against the 32-bit Windows DLLs under Wine (then the archive of those
# DLLs is written and checked), the native suite again under AddressSanitizer
# and UndefinedBehaviorSanitizer, and a short run of each fuzzer. Every part
# runs; the command fails if any part failed.
set -uo pipefail
cd "$(dirname "$0")/.."
status=0
run() {
  echo "==== $*"
  local start=$SECONDS
  "$@" || { echo "==== FAILED: $*"; status=1; }
  echo "==== $* took $((SECONDS - start)) s"
}
native() {
  # Inkscape: the extensions' tests run it (they are skipped without it).
  bash scripts/deps.sh inkscape xvfb python3 && bash scripts/build.sh && ctest --test-dir "${AMB_BUILD_DIR:-build}" --output-on-failure -j "$(nproc)"
}
run native
run bash scripts/package-windows.sh  # the Wine tests, then the archive of what they passed
run bash scripts/test-sanitize.sh
run bash scripts/fuzz.sh
exit $status
