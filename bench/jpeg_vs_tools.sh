#!/bin/sh
# Decodes and encodes the same 6000x4000 photo with djpeg/cjpeg (hyperfine) and with our
# codec (bench_jpeg), so the medians can be compared. Usage: jpeg_vs_tools.sh BUILD_DIR
set -eu
build=${1:?build directory configured with -DPICTAVO_BENCH=ON}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
convert -size 6000x4000 -seed 7 plasma:fractal -blur 0x1 -attenuate 0.3 +noise Gaussian \
  -sampling-factor 2x2 -quality 90 "$work/photo.jpg"
djpeg -ppm -outfile "$work/photo.ppm" "$work/photo.jpg"
hyperfine --warmup 1 --runs 10 \
  "djpeg -ppm -outfile /dev/null $work/photo.jpg" \
  "cjpeg -quality 90 -outfile /dev/null $work/photo.ppm"
PICTAVO_BENCH_PHOTO="$work/photo.jpg" "$build/bench/bench_jpeg" --benchmark_repetitions=10 \
  --benchmark_report_aggregates_only=true
