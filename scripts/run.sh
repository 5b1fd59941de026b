#!/usr/bin/env bash
# Installs what is missing, builds, and starts Pictavo on the given files, or on the
# sample picture when none is given.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"
[ $# -gt 0 ] || set -- "$PWD/samples/sample.bmp"
if [ -x build/pictavo ]; then
  exec build/pictavo "$@"
fi
# Until the desktop program is built, show what the engine reads from the files.
for f in "$@"; do build/pictavo-cli info "$f"; done
