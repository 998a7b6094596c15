#!/usr/bin/env bash
# Installs, configures, builds (the modules, `ambrel` and `ambrel-studio`) and
# runs the main job: `ambrel demo`, every built filter on the bundled artwork,
# with before and after pictures in build/demo/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
build=${AMB_BUILD_DIR:-build}
"$build"/ambrel demo -o "$build"/demo
echo "demo written to $build/demo/index.html"
if [[ -x "$build"/ambrel-studio ]]; then
  "$build"/ambrel-studio --shots "$build"/demo/studio examples/stars.svg
fi
