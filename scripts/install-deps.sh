#!/usr/bin/env bash
# Installs what building, running and testing Pictavo need on Debian 12.
# Usage: scripts/install-deps.sh [--test]   (--test adds the tools the test suite compares against)
set -euo pipefail
build=(build-essential cmake pkg-config ninja-build
       qt6-base-dev qt6-base-dev-tools libgl-dev
       libjpeg62-turbo-dev libpng-dev zlib1g-dev libdeflate-dev nlohmann-json3-dev
       libsane-dev libglib2.0-dev libx11-dev libxcb1-dev
       xvfb xauth openbox
       fontconfig fonts-dejavu-core)
test=(libgtest-dev libgmock-dev libbenchmark-dev clang-14 libclang-rt-14-dev
      imagemagick netpbm libtiff-tools libjpeg-turbo-progs libimage-exiftool-perl
      libvips-tools hyperfine poppler-utils sane-utils xclip x11-utils xdotool
      dbus-daemon gsettings-desktop-schemas
      sway grim pipewire xdg-desktop-portal xdg-desktop-portal-wlr xdg-desktop-portal-gtk qt6-wayland)
# Unpacks Debian's libpng source for the instrumented fuzz build.
test+=(dpkg-dev)
# The metainfo validator and the manual page's renderer.
test+=(appstream groff-base)
want=("${build[@]}")
[ "${1:-}" = "--test" ] && want+=("${test[@]}")
missing=()
for p in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
