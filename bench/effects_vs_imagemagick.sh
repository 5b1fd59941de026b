#!/bin/sh
# Side by side with ImageMagick, single-threaded: 3x3 convolution and morphological
# maximum on a 6000 x 4000 photo-like picture, and the Fourier transform forward and back
# of a 4096 x 4096 gray picture. Each operation is timed next to a plain load and save,
# so the difference is the operation's own cost.
#
#   bench/effects_vs_imagemagick.sh [PICTAVO_CLI]
#
# PICTAVO_CLI defaults to build/pictavo-cli; it must read and write .ppm files.
set -eu
cli=${1:-build/pictavo-cli}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Smooth shading with a fine grain, like a photograph.
convert -size 6000x4000 gradient:'#3060c0-#e0b070' \( -size 6000x4000 xc:gray50 -seed 7 \
  -attenuate 0.3 +noise Gaussian \) -compose overlay -composite -depth 8 "$work/photo.ppm"
convert "$work/photo.ppm" -resize '4096x4096!' -colorspace gray -type truecolor -depth 8 "$work/gray.ppm"

im="convert -limit thread 1"
hyperfine --warmup 1 --runs 5 --export-markdown "$work/convolve.md" \
  -n "pictavo load+save" "$cli convert $work/photo.ppm $work/a.ppm" \
  -n "pictavo --convolve blur" "$cli convert $work/photo.ppm $work/a.ppm --convolve blur" \
  -n "magick load+save" "$im $work/photo.ppm $work/b.ppm" \
  -n "magick -convolve" "$im $work/photo.ppm -convolve 1,1,1,1,1,1,1,1,1 $work/b.ppm"
hyperfine --warmup 1 --runs 5 \
  -n "pictavo --morph max:1" "$cli convert $work/photo.ppm $work/a.ppm --morph max:1" \
  -n "magick -morphology Dilate Square:1" "$im $work/photo.ppm -morphology Dilate Square:1 $work/b.ppm"
hyperfine --warmup 1 --runs 5 \
  -n "pictavo gray load+save" "$cli convert $work/gray.ppm $work/a.ppm" \
  -n "pictavo --fft-filter gray" "$cli convert $work/gray.ppm $work/a.ppm --fft-filter gray" \
  -n "magick gray load+save" "$im $work/gray.ppm $work/b.ppm" \
  -n "magick -fft -ift" "$im $work/gray.ppm -fft -ift $work/b.ppm"
