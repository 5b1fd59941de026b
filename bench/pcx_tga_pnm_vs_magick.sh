#!/usr/bin/env bash
# Round trips of a 6000 x 4000 photo (PPM -> format -> PPM) through pictavo-cli and through
# ImageMagick, timed with hyperfine.
# Usage: bench/pcx_tga_pnm_vs_magick.sh BUILD_DIR [PHOTO]   (PHOTO defaults to a generated one)
set -euo pipefail
build=${1:?build folder holding pictavo-cli}
cli="$(cd "$build" && pwd)/pictavo-cli"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ -n "${2:-}" ]; then
  convert "$2" -resize '6000x4000!' -depth 8 "$work/photo.ppm"
else
  # A smooth picture with sensor-like noise stands in for a photo.
  convert -size 6000x4000 gradient:'#203040-#e0c090' -attenuate 0.6 +noise Gaussian -depth 8 "$work/photo.ppm"
fi
cd "$work"
for ext in pcx tga ppm; do
  hyperfine --warmup 1 --runs 5 \
    -n "pictavo $ext" "$cli convert photo.ppm out.$ext && $cli convert out.$ext back.ppm" \
    -n "magick $ext" "convert photo.ppm out.$ext && convert out.$ext back.ppm"
done
