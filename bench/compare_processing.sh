#!/bin/sh
# Compares pictavo-cli's processing operations with ImageMagick (one thread) and, for
# Lanczos3 reduction, vips (one thread) on a 6000 x 4000 picture, with hyperfine.
# Every command, vips included, reads the same PPM picture and writes a PPM result, so the
# figures include the same file I/O on every side; the "copy" row gives that share.
#
#   bench/compare_processing.sh [PICTAVO_CLI] [RUNS]
set -eu
cli=${1:-build/pictavo-cli}
runs=${2:-5}
for tool in hyperfine convert vips "$cli"; do
  command -v "$tool" >/dev/null 2>&1 || { echo "missing: $tool" >&2; exit 2; }
done
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
convert -size 6000x4000 gradient:red-blue -attenuate 0.3 +noise Uniform -depth 8 -type TrueColor "$dir/in.ppm"
export VIPS_CONCURRENCY=1

im() { echo "convert -limit thread 1 $dir/in.ppm $1 $dir/im.ppm"; }
us() { echo "$cli convert $dir/in.ppm $dir/us.ppm $1"; }

compare() {  # NAME PICTAVO-OPTIONS IMAGEMAGICK-OPTIONS
  hyperfine -N --warmup 1 --runs "$runs" --export-markdown "$dir/$1.md" \
    -n "pictavo $1" "$(us "$2")" -n "imagemagick $1" "$(im "$3")" >/dev/null
  cat "$dir/$1.md"
}

compare copy "" ""
compare flip-h "--flip h" "-flop"
compare flip-v "--flip v" "-flip"
compare negative "--negative" "-negate"
compare grayscale "--grayscale" "-colorspace Gray"
compare rotate-90 "--rotate 90" "-rotate -90"
compare rotate-30-aa "--antialias --rotate 30" "-rotate -30"
compare resample-none "--resample 1500x1000:none" "-sample 1500x1000!"
compare resample-triangle "--resample 1500x1000:triangle" "-filter Triangle -resize 1500x1000!"
compare resample-hermite "--resample 1500x1000:hermite" "-filter Hermite -resize 1500x1000!"
compare resample-bell "--resample 1500x1000:bell" "-filter Quadratic -resize 1500x1000!"
compare resample-bspline "--resample 1500x1000:bspline" "-filter Spline -resize 1500x1000!"
compare resample-lanczos3 "--resample 1500x1000:lanczos3" "-filter Lanczos -resize 1500x1000!"
compare resample-mitchell "--resample 1500x1000:mitchell" "-filter Mitchell -resize 1500x1000!"

hyperfine -N --warmup 1 --runs "$runs" --export-markdown "$dir/vips.md" \
  -n "pictavo lanczos3" "$(us "--resample 1500x1000:lanczos3")" \
  -n "vips reduce lanczos3" "vips reduce $dir/in.ppm $dir/vips.ppm 4 4 --kernel lanczos3" >/dev/null
cat "$dir/vips.md"
