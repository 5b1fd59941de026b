#!/bin/sh
# Compares pictavo-cli with ImageMagick's convert on a 6000x4000 24-bit bitmap: copying it
# through a decode and encode, and reducing it to 256 and to 16 colours.
# Usage: bench/bmp_vs_convert.sh [path/to/pictavo-cli]   (needs hyperfine and ImageMagick)
# SIZE=600x400 gives a quick check of the script itself.
set -eu
cli=${1:-build/pictavo-cli}
size=${SIZE:-6000x4000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A photo-like picture with many distinct colours.
convert -size "$size" plasma:fractal -seed 7 -blur 0x1 +noise Gaussian -depth 8 BMP3:"$work/in.bmp"

hyperfine --warmup 1 --runs 5 \
  -n "pictavo-cli 24-bit copy" "$cli convert $work/in.bmp $work/p24.bmp" \
  -n "convert 24-bit copy" "convert $work/in.bmp BMP3:$work/m24.bmp"
hyperfine --warmup 1 --runs 3 \
  -n "pictavo-cli 256 colours" "$cli convert $work/in.bmp $work/p8.bmp --param BitsPerSample=8 --param SamplesPerPixel=1" \
  -n "convert 256 colours" "convert $work/in.bmp -dither None -colors 256 -type palette BMP3:$work/m8.bmp"
hyperfine --warmup 1 --runs 3 \
  -n "pictavo-cli 16 colours" "$cli convert $work/in.bmp $work/p4.bmp --param BitsPerSample=4" \
  -n "convert 16 colours" "convert $work/in.bmp -dither None -colors 16 -type palette BMP3:$work/m4.bmp"
