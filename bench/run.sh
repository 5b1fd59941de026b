#!/bin/bash
# Where pictavo-cli stands against the tools a user would otherwise reach for: every
# row runs ours and the peer as whole processes with hyperfine (medians), measures each
# one's peak memory with /usr/bin/time, and the script ends with one Markdown table of
# the ratios (ours / peer).
#
# Usage: bench/run.sh [PICTAVO_CLI] [RUNS]
#   PICTAVO_CLI  the built program (default build/pictavo-cli)
#   RUNS         hyperfine runs a row (default 5)
# Environment:
#   BENCH_INPUTS  folder that keeps the made inputs between runs (default: a temporary one)
#   BENCH_BIG=1   also the large-image rows (1 to 260 million pixels; needs about 4 GB of disk)
#   BENCH_ONLY    a regular expression: run only the rows whose name matches
# Outputs go to memory (/dev/shm) where there is one, so that the disk's write-back does
# not decide the race. The cpu column is the ratio of user + system time, steadier than
# the wall-clock median on a busy machine.
set -euo pipefail
cli=$(realpath "${1:-build/pictavo-cli}")
runs=${2:-5}
for tool in hyperfine jq convert vips djpeg cjpeg tiffcp /usr/bin/time "$cli"; do
  command -v "$tool" >/dev/null 2>&1 || { echo "missing: $tool" >&2; exit 2; }
done
work=$(mktemp -d)
out=$(mktemp -d -p "$([ -d /dev/shm ] && echo /dev/shm || echo "$work")")
trap 'rm -rf "$work" "$out"' EXIT
inputs=${BENCH_INPUTS:-$work/inputs}
mkdir -p "$inputs"
only=${BENCH_ONLY:-.}

# ---- inputs ---------------------------------------------------------------------------
make_input() {  # FILE COMMAND...: runs the command once unless FILE is already there
  local file=$1
  shift
  [ -s "$inputs/$file" ] || "$@"
}
in=$inputs
make_input photo.jpg convert -size 6000x4000 -seed 7 plasma:fractal -blur 0x1 -attenuate 0.3 \
  +noise Gaussian -sampling-factor 2x2 -quality 90 "$in/photo.jpg"
make_input photo.ppm djpeg -ppm -outfile "$in/photo.ppm" "$in/photo.jpg"
make_input photo.png convert "$in/photo.ppm" -quality 75 "$in/photo.png"
make_input photo.bmp convert "$in/photo.ppm" -type TrueColor "BMP3:$in/photo.bmp"
make_input photo.tif convert "$in/photo.ppm" -compress none "$in/photo.tif"
make_input page.tif convert -size 2480x3508 xc:white -seed 7 +noise Random -blur 0x6 -threshold 50% \
  -type bilevel -depth 1 -compress none -density 300 "$in/page.tif"
make_input page_g4.tif tiffcp -c g4 "$in/page.tif" "$in/page_g4.tif"
make_input gray4096.ppm convert "$in/photo.ppm" -resize '4096x4096!' -colorspace gray -type truecolor \
  -depth 8 "$in/gray4096.ppm"
printf '3 3 9 0\n1 1 1\n1 1 1\n1 1 1\n' >"$work/box.mat"

# ---- rows -----------------------------------------------------------------------------
table="$work/table.md"
printf '| row | ours (s) | peer (s) | ratio | goal | cpu ratio | ours MB | peer MB |\n|---|---:|---:|---:|---:|---:|---:|---:|\n' >"$table"

peak_mb() {  # COMMAND...: the command's peak resident memory in MB
  /usr/bin/time -f %M -o "$work/rss" "$@" >/dev/null 2>&1 || true
  echo "$(($(tail -n 1 "$work/rss") / 1024))"
}

median() { jq ".results[$2].median" "$1"; }
cpu() { jq ".results[$2] | .user + .system" "$1"; }

# row NAME GOAL OURS-COMMAND -- PEER-COMMAND (commands as words, no shell)
row() {
  local name=$1 goal=$2
  shift 2
  [[ $name =~ $only ]] || return 0
  local ours=() peer=()
  while [ "$1" != "--" ]; do ours+=("$1"); shift; done
  shift
  peer=("$@")
  local json="$work/${name//[^A-Za-z0-9]/_}.json"
  hyperfine -N --style none --warmup 1 --runs "$runs" --export-json "$json" \
    -n ours "${ours[*]}" -n peer "${peer[*]}" >/dev/null
  local a b
  a=$(median "$json" 0)
  b=$(median "$json" 1)
  printf '| %s | %.3f | %.3f | %.2f | %s | %.2f | %s | %s |\n' "$name" "$a" "$b" "$(jq -n "$a / $b")" "$goal" \
    "$(jq -n "$(cpu "$json" 0) / $(cpu "$json" 1)")" "$(peak_mb "${ours[@]}")" "$(peak_mb "${peer[@]}")" | tee -a "$table"
}

o=$out/o
single=(env PICTAVO_THREADS=1 VIPS_CONCURRENCY=1 OMP_NUM_THREADS=1 MAGICK_THREAD_LIMIT=1)

# One thread on both sides.
row "jpeg decode (1 thread)" "≤ 1.03" "${single[@]}" "$cli" convert "$in/photo.jpg" "$o.ppm" \
  -- "${single[@]}" djpeg -dct int -ppm -outfile "$o.ppm" "$in/photo.jpg"
row "jpeg encode (1 thread)" "≤ 1.03" "${single[@]}" "$cli" convert "$in/photo.ppm" "$o.jpg" --param JpegQuality=90 \
  -- "${single[@]}" cjpeg -quality 90 -dct int -outfile "$o.jpg" "$in/photo.ppm"
row "png decode (1 thread)" "≤ 0.9" "${single[@]}" "$cli" convert "$in/photo.png" "$o.ppm" \
  -- "${single[@]}" vips copy "$in/photo.png" "$o.ppm"
row "bmp copy (1 thread)" "≤ 1.1" "${single[@]}" "$cli" convert "$in/photo.bmp" "$o.bmp" \
  -- "${single[@]}" cp "$in/photo.bmp" "$o.bmp"
row "uncompressed tiff copy (1 thread)" "≤ 1.0" "${single[@]}" "$cli" convert "$in/photo.tif" "$o.tif" \
  -- "${single[@]}" tiffcp "$in/photo.tif" "$o.tif"
row "group 4 decode (1 thread)" "≤ 0.7" "${single[@]}" "$cli" convert "$in/page_g4.tif" "$o.tif" --param TiffCompression=0 \
  -- "${single[@]}" tiffcp -c none "$in/page_g4.tif" "$o.tif"
row "lanczos3 shrink (1 thread)" "≤ 0.5" "${single[@]}" "$cli" convert "$in/photo.ppm" "$o.ppm" --resample 1500x1000:lanczos3 \
  -- "${single[@]}" vips reduce "$in/photo.ppm" "$o.ppm" 4 4 --kernel lanczos3
row "negative (1 thread)" "≤ 1.2" "${single[@]}" "$cli" convert "$in/photo.ppm" "$o.ppm" --negative \
  -- "${single[@]}" cp "$in/photo.ppm" "$o.ppm"
row "rotate 30° antialiased (1 thread)" "≤ 0.3" "${single[@]}" "$cli" convert "$in/photo.ppm" "$o.ppm" --antialias --rotate 30 \
  -- "${single[@]}" convert -limit thread 1 "$in/photo.ppm" -rotate -30 "$o.ppm"

# Everyone at their defaults.
row "lanczos3 shrink" "≤ 0.6" "$cli" convert "$in/photo.ppm" "$o.ppm" --resample 1500x1000:lanczos3 \
  -- vips reduce "$in/photo.ppm" "$o.ppm" 4 4 --kernel lanczos3
row "3x3 convolution" "≤ 0.6" "$cli" convert "$in/photo.ppm" "$o.ppm" --convolve 1,1,1,1,1,1,1,1,1/9 \
  -- vips conv "$in/photo.ppm" "$o.ppm" "$work/box.mat" --precision integer
row "rotate 30°" "≤ 0.6" "$cli" convert "$in/photo.ppm" "$o.ppm" --antialias --rotate 30 \
  -- vips rotate "$in/photo.ppm" "$o.ppm" 30 --interpolate bilinear
row "grayscale" "≤ 0.6" "$cli" convert "$in/photo.ppm" "$o.ppm" --grayscale \
  -- vips colourspace "$in/photo.ppm" "$o.ppm" b-w
row "negative" "≤ 0.6" "$cli" convert "$in/photo.ppm" "$o.ppm" --negative \
  -- vips invert "$in/photo.ppm" "$o.ppm"
row "4096² fft forward and back" "≤ 0.3" "$cli" convert "$in/gray4096.ppm" "$o.ppm" --fft-filter gray \
  -- convert "$in/gray4096.ppm" -fft -ift "$o.ppm"
row "gif 256 colours (time)" "≤ 0.5" "$cli" convert "$in/photo.jpg" "$o.gif" --param BitsPerSample=8 \
  -- convert "$in/photo.jpg" -colors 256 "$o-peer.gif"
if [[ "gif 256 colours (size)" =~ $only ]]; then
  printf '| gif 256 colours (size, MB) | %.2f | %.2f | %.2f | ≤ 1.0 | | | |\n' "$(jq -n "$(stat -c %s "$o.gif") / 1e6")" \
    "$(jq -n "$(stat -c %s "$o-peer.gif") / 1e6")" "$(jq -n "$(stat -c %s "$o.gif") / $(stat -c %s "$o-peer.gif")")" \
    | tee -a "$table"
fi

# Peak memory against the rasters the operation must hold (MiB).
memory_row() {  # NAME LIMIT-MIB COMMAND...
  local name=$1 limit=$2
  shift 2
  [[ $name =~ $only ]] || return 0
  local mb
  mb=$(peak_mb "$@")
  printf '| %s (peak MB) | %s | %s | %.2f | ≤ 1.0 | | | |\n' "$name" "$mb" "$limit" "$(jq -n "$mb / $limit")" | tee -a "$table"
}
raster=$((6000 * 4000 * 3 / 1048576))
memory_row "jpeg → ppm ≤ 1.1 raster + 16" "$(jq -n "($raster * 1.1 + 16) | floor")" "$cli" convert "$in/photo.jpg" "$o.ppm"
# The rotated canvas of 6000x4000 at 30°: 7196 x 6464.
memory_row "rotate 30° ≤ in + out + 16" "$((raster + 7196 * 6464 * 3 / 1048576 + 16))" \
  "$cli" convert "$in/photo.ppm" "$o.ppm" --antialias --rotate 30

# ---- large images: time per pixel from 1 to 260 million pixels --------------------------
if [ "${BENCH_BIG:-0}" = 1 ]; then
  printf '\n| large image | Mpixel | seconds | ns/pixel | cpu ns/pixel | cpu ÷ 24 Mpixel | peak MB | raster MB |\n' >>"$table"
  printf '|---|---:|---:|---:|---:|---:|---:|---:|\n' >>"$table"
  # The 24-million-pixel case first: the others are compared with it.
  sizes=(6000x4000 1224x816 12000x8000 20000x13000)
  for size in "${sizes[@]}"; do
    w=${size%x*} h=${size#*x}
    make_input "big_$size.jpg" vips resize "$in/photo.jpg" "$in/big_$size.jpg[Q=90]" "$(jq -n "$w / 6000")" \
      --vscale "$(jq -n "$h / 4000")"
  done
  for case in ppm shrink; do
    base=
    for size in "${sizes[@]}"; do
      w=${size%x*} h=${size#*x}
      if [ $case = ppm ]; then
        cmd=("$cli" convert "$in/big_$size.jpg" "$o.ppm")
      else
        cmd=("$cli" convert "$in/big_$size.jpg" "$o.jpg" --resample "$((w / 4))x$((h / 4)):lanczos3")
      fi
      hyperfine -N --style none --warmup 1 --runs 3 --export-json "$work/big.json" "${cmd[*]}" >/dev/null
      t=$(median "$work/big.json" 0)
      ns=$(jq -n "$t * 1e9 / ($w * $h)")
      cpuns=$(jq -n "$(cpu "$work/big.json" 0) * 1e9 / ($w * $h)")
      [ -n "$base" ] || base=$cpuns
      printf '| jpeg → %s | %.0f | %.3f | %.2f | %.2f | %.2f | %s | %s |\n' "$case" "$(jq -n "$w * $h / 1e6")" "$t" "$ns" \
        "$cpuns" "$(jq -n "$cpuns / $base")" "$(peak_mb "${cmd[@]}")" "$((w * h * 3 / 1048576))" | tee -a "$table"
      rm -f "$o.ppm" "$o.jpg"
    done
  done
fi

echo
cat "$table"
