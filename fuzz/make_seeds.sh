#!/usr/bin/env bash
# Makes the seed corpora of the fuzz targets from small pictures written by the tools the
# test setup installs (ImageMagick, netpbm, libtiff's tools, libjpeg's tools), so that
# libFuzzer starts from the variants real programs write. The output is committed; run
# this again only to refresh it. Existing hand-made seeds and regression files stay.
set -euo pipefail
cd "$(dirname "$0")/corpus"
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
convert -seed 7 -size 16x12 plasma: -depth 8 "$tmp/rgb.ppm"
convert "$tmp/rgb.ppm" -colorspace gray "$tmp/gray.pgm"
convert "$tmp/rgb.ppm" -alpha set -channel A -fx 'i/w' +channel "$tmp/rgba.png"
convert "$tmp/rgb.ppm" -colors 16 "$tmp/pal16.ppm"
src="$tmp/rgb.ppm"


# Bitmaps: header versions, depths, run-length data, bit fields, alpha.
convert "$src" BMP3:bmp/seed_v3_24.bmp
for spec in "BMP3:24:-type TrueColor" "BMP3:8:-type Palette" "BMP3:4:-colors 16 -type Palette" \
            "BMP3:1:-monochrome" "BMP2:8:-type Palette" "BMP:32:-alpha set" "BMP3:rle8:-type Palette -compress RLE" \
            "BMP3:rle4:-colors 16 -type Palette -compress RLE" "BMP:565:-define bmp:subtype=RGB565"; do
  IFS=: read -r fmt tag opts <<<"$spec"
  # shellcheck disable=SC2086
  convert "$src" $opts "$fmt:bmp/seed_${fmt,,}_$tag.bmp"
done
convert "$tmp/rgba.png" BMP:bmp/seed_alpha_v5.bmp
convert "$tmp/rgba.png" -define bmp:subtype=ARGB4444 BMP:bmp/seed_alpha_argb4444.bmp

# PNG: every colour type and depth, interlace, transparency, background.
for spec in "8:-type TrueColor" "gray1:-monochrome" "gray4:-colorspace gray -depth 4" "gray16:-colorspace gray -depth 16" \
            "rgb16:-depth 16" "pal:-type Palette" "pal4:-colors 4 -type Palette" "interlaced:-interlace PNG" \
            "trns:-transparent-color white -type Palette" "bkgd:-background #336699 -define png:bit-depth=8"; do
  IFS=: read -r tag opts <<<"$spec"
  # shellcheck disable=SC2086
  convert "$src" $opts "png/seed_$tag.png"
done
cp "$tmp/rgba.png" png/seed_rgba.png
convert "$tmp/rgba.png" -colorspace gray png/seed_gray_alpha.png

# JPEG: baseline, progressive, gray, subsampling, restart markers, arithmetic-free CMYK.
cjpeg -quality 75 "$src" > jpeg/seed_baseline.jpg
cjpeg -progressive "$src" > jpeg/seed_progressive.jpg
cjpeg -grayscale "$tmp/gray.pgm" > jpeg/seed_gray.jpg
cjpeg -sample 1x1 "$src" > jpeg/seed_444.jpg
cjpeg -restart 1 "$src" > jpeg/seed_restart.jpg
cjpeg -optimize -dct float "$src" > jpeg/seed_optimized.jpg
convert "$src" -colorspace CMYK jpeg/seed_cmyk.jpg
convert "$src" -set comment "seed" -density 300 jpeg/seed_comment_density.jpg

# TIFF: compressions, layouts, byte orders, pages.
convert "$src" -compress none tiff/seed_base.tif
for c in none lzw lzw:2 packbits zip jpeg; do tiffcp -c "$c" tiff/seed_base.tif "tiff/seed_c_${c/:/_}.tif"; done
convert "$src" -monochrome -type bilevel -depth 1 -compress none "$tmp/bw.tif"
for c in g3 g3:2d g4 packbits; do tiffcp -c "$c" "$tmp/bw.tif" "tiff/seed_bw_${c/:/_}.tif"; done
tiffcp -t -w 16 -l 16 tiff/seed_base.tif tiff/seed_tiled.tif
tiffcp -p separate tiff/seed_base.tif tiff/seed_planes.tif
tiffcp -B tiff/seed_base.tif tiff/seed_bigendian.tif
tiffcp tiff/seed_base.tif "$tmp/bw.tif" tiff/seed_pages.tif
convert "$tmp/gray.pgm" -depth 16 tiff/seed_gray16.tif
convert "$tmp/pal16.ppm" -type Palette tiff/seed_palette.tif
convert "$tmp/rgba.png" tiff/seed_rgba.tif
convert "$src" -colorspace CMYK tiff/seed_cmyk.tif
tiffcp -c zip:2 tiff/seed_base.tif tiff/seed_zip_pred.tif
tiffcp -8 -c zip tiff/seed_base.tif tiff/seed_bigtiff.tif
tiffcp -8 -B -t -w 16 -l 16 tiff/seed_base.tif tiff/seed_bigtiff_tiled.tif
convert "$src" -define quantum:format=floating-point -depth 32 -compress zip -define tiff:predictor=3 tiff/seed_float_pred.tif || true
convert "$src" -define quantum:format=floating-point -depth 16 tiff/seed_half.tif || true
convert "$tmp/gray.pgm" -define quantum:format=signed -depth 16 tiff/seed_signed16.tif
convert "$tmp/gray.pgm" -depth 12 tiff/seed_gray12.tif
convert "$tmp/rgba.png" -define tiff:alpha=associated tiff/seed_rgba_assoc.tif
convert "$src" -colorspace CMYK -depth 16 tiff/seed_cmyk16.tif
convert "$src" -colorspace YCbCr -compress lzw tiff/seed_ycbcr.tif
tiffcp -f lsb2msb -c lzw:2 tiff/seed_base.tif tiff/seed_fill_lsb.tif

# GIF, PCX, Targa, anymaps, icons and cursors.
convert "$src" gif/seed_plain.gif
convert "$src" -interlace GIF gif/seed_interlaced.gif
convert "$tmp/rgba.png" gif/seed_transparent.gif
convert "$src" -monochrome gif/seed_bw.gif
cp gif/seed_*.gif gif_decoder/
convert -delay 10 "$src" "$tmp/gray.pgm" gif_decoder/seed_frames.gif
convert "$src" pcx/seed_24.pcx; convert "$src" -type Palette pcx/seed_8.pcx
convert "$src" -monochrome pcx/seed_1.pcx; ppmtopcx -packed "$tmp/pal16.ppm" > pcx/seed_packed4.pcx 2>/dev/null
convert "$src" tga/seed_24.tga; convert "$src" -compress RLE tga/seed_rle.tga
convert "$src" -type Palette tga/seed_map.tga; convert "$tmp/rgba.png" tga/seed_32.tga
convert "$tmp/gray.pgm" tga/seed_gray.tga
cp "$src" pnm/seed_p6.ppm; cp "$tmp/gray.pgm" pnm/seed_p5.pgm
pnmtoplainpnm "$src" > pnm/seed_p3.ppm 2>/dev/null; convert "$src" -monochrome pnm/seed_p4.pbm
convert "$src" -monochrome -compress none pnm/seed_p1.pbm; convert "$tmp/gray.pgm" -depth 16 pnm/seed_p5_16.pgm
printf 'P5#comment at the magic\n2 1\n255\n\007\011' > pnm/seed_comment_magic.pgm
convert "$tmp/rgba.png" ico/seed_32.ico; convert "$src" -colors 16 ico/seed_4.ico
convert "$src" -monochrome ico/seed_1.ico; convert "$tmp/rgba.png" \( "$tmp/rgba.png" -resize 8x6 \) ico/seed_two.ico
convert "$tmp/rgba.png" cur/seed_32.cur; convert "$src" -colors 16 cur/seed_4.cur

# Detection sees one of each.
for f in bmp/seed_v3_24.bmp png/seed_8.png jpeg/seed_baseline.jpg tiff/seed_base.tif gif/seed_plain.gif \
         pcx/seed_24.pcx tga/seed_24.tga pnm/seed_p6.ppm ico/seed_32.ico cur/seed_32.cur; do
  cp "$f" "detect/$(basename "$f")"
done

# The clipboard's packed bitmaps are bitmap files without their 14-byte file header.
for f in bmp/seed_v3_24.bmp bmp/seed_bmp3_8.bmp bmp/seed_bmp3_rle8.bmp bmp/seed_bmp_565.bmp bmp/seed_alpha_v5.bmp; do
  tail -c +15 "$f" > "dib/$(basename "${f%.bmp}").dib"
done

# The writers' target reads a trailer of parameter assignments after the picture; its last
# byte gives the trailer's length. Each seed is a small picture with a short trailer.
mkdir -p writers
i=0
for f in detect/*; do
  i=$((i + 1))
  { cat "$f"; printf "\\x$(printf %02x $((i * 7 % 256)))\\x00\\x0$((i % 8))\\x$(printf %02x $((i * 13 % 256)))\\x01\\x05"; } \
    > "writers/seed_$(basename "${f%.*}").bin"
done
