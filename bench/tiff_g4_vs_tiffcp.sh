#!/bin/sh
# Group 4 TIFF coding of an A4 page at 300 dpi: pictavo-cli against tiffcp, both ways,
# whole processes. Each run takes some 10 ms, so hyperfine starts the commands without
# a shell (-N) and takes many runs; compare the ratios of the means within one run.
# Usage: bench/tiff_g4_vs_tiffcp.sh BUILD_DIR
set -eu
build=${1:-build}
cli="$build/pictavo-cli"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A typed-looking page: thresholded noise blurred into word-sized blobs.
convert -size 2480x3508 xc:white -seed 7 +noise Random -blur 0x6 -threshold 50% \
  -type bilevel -depth 1 -compress none "$work/page.tif"
tiffcp -c g4 "$work/page.tif" "$work/page_g4.tif"

hyperfine -N --warmup 5 --min-runs 60 \
  -n "tiffcp encode" "tiffcp -c g4 $work/page.tif $work/out_tiffcp.tif" \
  -n "pictavo encode" "$cli convert $work/page.tif $work/out_ours.tif --param TiffCompression=4 --param BitsPerSample=1 --param SamplesPerPixel=1"
hyperfine -N --warmup 5 --min-runs 60 \
  -n "tiffcp decode" "tiffcp -c none $work/page_g4.tif $work/dec_tiffcp.tif" \
  -n "pictavo decode" "$cli convert $work/page_g4.tif $work/dec_ours.tif --param TiffCompression=0"

# Both sides must have produced the same page.
for f in out_tiffcp out_ours dec_tiffcp dec_ours; do convert "$work/$f.tif" "$work/$f.pbm"; done
cmp -s "$work/out_tiffcp.pbm" "$work/out_ours.pbm" || echo "encoded pages differ" >&2
cmp -s "$work/dec_tiffcp.pbm" "$work/dec_ours.pbm" || echo "decoded pages differ" >&2
