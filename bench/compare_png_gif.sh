#!/bin/sh
# Whole-process PNG decode, PNG encode (level 6) and GIF save (256 colours) of a
# 6000x4000 photo-like picture, against ImageMagick and vips, with hyperfine.
# Usage: bench/compare_png_gif.sh path/to/pictavo-cli [work folder]
set -eu
CLI=${1:?path to pictavo-cli}
WORK=${2:-$(mktemp -d)}
mkdir -p "$WORK"
PHOTO="$WORK/photo.png"
if [ ! -f "$PHOTO" ]; then
  convert -size 6000x4000 -seed 7 plasma:fractal -blur 0x1 -attenuate 0.3 +noise Gaussian \
    -depth 8 -define png:compression-level=6 "PNG24:$PHOTO"
fi
# Uncompressed sources for the encoders: each tool reads the one it reads natively.
convert "$PHOTO" "$WORK/photo.ppm"
convert "$PHOTO" -type TrueColor BMP3:"$WORK/photo.bmp"

# Decode: each tool reads the PNG and writes an uncompressed raster of its own choice.
hyperfine -w 1 -r 5 \
  -n pictavo "$CLI convert $PHOTO $WORK/out.bmp" \
  -n imagemagick "convert $PHOTO $WORK/out.ppm" \
  -n vips "vips copy $PHOTO $WORK/out.v"

# Encode at level 6 with each library's adaptive filter choice.
hyperfine -w 1 -r 3 \
  -n pictavo "$CLI convert $WORK/photo.bmp $WORK/enc.png --param PngCompression=6 --param PngFilter=255" \
  -n imagemagick "convert $WORK/photo.ppm -define png:compression-level=6 $WORK/enc-im.png" \
  -n vips "vips copy $WORK/photo.ppm $WORK/enc-vips.png[compression=6]"

# GIF save at 256 colours.
hyperfine -w 1 -r 3 \
  -n pictavo "$CLI convert $WORK/photo.bmp $WORK/out.gif --param BitsPerSample=8" \
  -n imagemagick "convert $WORK/photo.ppm -colors 256 $WORK/out-im.gif"
