#!/usr/bin/env bash
# Installs, configures, builds and runs the main job: the demo of the host and
# the modules of the plug-in folder.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
"${AMB_BUILD_DIR:-build}"/apps/ambrel-demo/ambrel-demo --plugins "${AMB_BUILD_DIR:-build}"/plugins
