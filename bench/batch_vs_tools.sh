#!/bin/sh
# Converts 200 JPEG photos of 1600x1200 to PNG three ways, each using every core:
# `pictavo-cli convert --out-dir -j CORES`, `mogrify -format png` (ImageMagick, which
# threads inside each picture) and `xargs -P CORES` over one `vips copy` a file. hyperfine
# prints each command's time and how many times faster the quickest one ran; the output
# sizes are listed after, since each tool picks its own zlib level and PNG filters.
# Usage: batch_vs_tools.sh BUILD_DIR [RUNS]
set -eu
build=${1:?build directory holding pictavo-cli}
runs=${2:-5}
cores=$(nproc)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/in" "$work/ours" "$work/magick" "$work/vips"
# Four different photos, each saved under 50 names: the tools see 200 files to decode.
for seed in 1 2 3 4; do
  convert -size 1600x1200 -seed "$seed" plasma:fractal -blur 0x1 -attenuate 0.3 +noise Gaussian \
    -sampling-factor 2x2 -quality 90 "$work/photo$seed.jpg"
  for i in $(seq 1 50); do cp "$work/photo$seed.jpg" "$work/in/p${seed}_$i.jpg"; done
done
inputs=$(ls "$work"/in/*.jpg | tr '\n' ' ')
echo "$(ls "$work/in" | wc -l) JPEGs of 1600x1200, $cores cores"
hyperfine --warmup 1 --runs "$runs" \
  -n pictavo-cli "$build/pictavo-cli convert -q -j $cores --out-dir $work/ours --to png $inputs" \
  -n mogrify "mogrify -path $work/magick -format png $work/in/*.jpg" \
  -n 'xargs vips' "ls $work/in/*.jpg | xargs -P $cores -I{} sh -c 'vips copy \"\$1\" $work/vips/\$(basename \"\$1\" .jpg).png' _ {}"
for tool in ours magick vips; do
  printf '%-7s %4d files, %s\n' "$tool" "$(ls "$work/$tool" | wc -l)" "$(du -sh "$work/$tool" | cut -f1)"
done
