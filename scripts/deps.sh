#!/usr/bin/env bash
# Installs what the build needs on Debian 12 (as root), skipping what is present.
# Further packages may be named as arguments; an ":i386" one adds that
# architecture first.
set -euo pipefail
pkgs=(cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev
      binutils-mingw-w64-i686 binutils librsvg2-dev libcli11-dev
      libfreetype-dev libfontconfig-dev libharfbuzz-dev fonts-dejavu-core fonts-dejavu-extra
      fonts-noto-core qt6-base-dev "$@")
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  if [[ " ${missing[*]}" == *:i386* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
