#!/bin/sh
# Decodes and encodes the same 6000x4000 photo with pictavo-cli and with djpeg/cjpeg as
# whole processes (hyperfine), then with our codec inside one process (bench_jpeg).
# Both sides of each pair read and write real files: decode writes a PPM (same integer
# DCT as our default), encode reads that PPM and writes quality 90 with the same
# defaults. Compare the user + system times of each pair. Usage: jpeg_vs_tools.sh BUILD_DIR
set -eu
build=${1:?build directory configured with -DPICTAVO_BENCH=ON}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
convert -size 6000x4000 -seed 7 plasma:fractal -blur 0x1 -attenuate 0.3 +noise Gaussian \
  -sampling-factor 2x2 -quality 90 "$work/photo.jpg"
djpeg -ppm -outfile "$work/photo.ppm" "$work/photo.jpg"
cli="$build/pictavo-cli"
hyperfine -N --warmup 1 --runs 15 \
  "$cli convert $work/photo.jpg $work/ours.ppm" \
  "djpeg -dct int -ppm -outfile $work/theirs.ppm $work/photo.jpg"
hyperfine -N --warmup 1 --runs 15 \
  "$cli convert $work/photo.ppm $work/ours.jpg --param JpegQuality=90" \
  "cjpeg -quality 90 -dct int -outfile $work/theirs.jpg $work/photo.ppm"
PICTAVO_BENCH_PHOTO="$work/photo.jpg" "$build/bench/bench_jpeg" --benchmark_repetitions=10 \
  --benchmark_report_aggregates_only=true
