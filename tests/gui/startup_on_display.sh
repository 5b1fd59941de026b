#!/usr/bin/env bash
# Starts the program on a virtual X display as a user would: with two pictures it must
# show them and no "Select Option" dialog; with no arguments the dialog must appear.
# With PICTAVO_SCREENSHOTS=DIR it also saves a picture of each case there.
# Usage: startup_on_display.sh PATH/TO/pictavo
set -euo pipefail
program=$(realpath "$1")
for tool in xvfb-run xwininfo convert import openbox; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
convert -size 240x160 gradient:'#1f6fb5'-'#f5c542' "$work/a.bmp"
convert rose: -resize 280% "$work/b.bmp"

cat > "$work/session.sh" <<'SESSION'
#!/usr/bin/env bash
# Runs inside the virtual display: $1 program, $2 expectation, $3 screenshot or "", rest: arguments.
set -u
program=$1 expect=$2 shot=$3
shift 3
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
"$program" "$@" >/dev/null 2>&1 &
app=$!
window_up() { xwininfo -root -tree | grep -q "\"$1\""; }
status=1
# A loaded machine can take many seconds to show the first window.
for _ in $(seq 1 300); do
  sleep 0.2
  window_up "Vantir Pictavo" || continue
  if [ "$expect" = dialog ]; then
    window_up "Select Option" && { status=0; break; }
  else
    sleep 3  # long enough for a dialog to have appeared if one were coming
    window_up "Select Option" && { echo "unexpected Select Option dialog"; break; }
    status=0
    break
  fi
done
if [ $status -eq 0 ] && [ -n "$shot" ]; then
  sleep 1
  geometry=$(xwininfo -frame -name "Vantir Pictavo" | awk '
    /Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
    /Width:/ {w=$NF} /Height:/ {h=$NF} END {printf "%dx%d+%d+%d", w, h+30, x, y-30}')
  import -window root -crop "$geometry" +repage "$shot"
fi
kill $app $wm 2>/dev/null
wait $app 2>/dev/null
exit $status
SESSION
chmod +x "$work/session.sh"

shots=${PICTAVO_SCREENSHOTS:-}
run() { xvfb-run -a -s "-screen 0 1280x1024x24" "$work/session.sh" "$program" "$@"; }
cd "$work"
run documents "${shots:+$shots/two-documents.png}" "$work/a.bmp" "$work/b.bmp" || { echo "FAIL: two documents"; exit 1; }
run dialog "${shots:+$shots/select-option.png}" || { echo "FAIL: no Select Option dialog without arguments"; exit 1; }
echo "ok"
