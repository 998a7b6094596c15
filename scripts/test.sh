#!/usr/bin/env bash
# Installs, configures, builds and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
ctest --test-dir "${AMB_BUILD_DIR:-build}" --output-on-failure -j "$(nproc)"
