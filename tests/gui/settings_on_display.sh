#!/usr/bin/env bash
# The settings file with the program started as a user would, on a virtual X display
# with a window manager: the defaults without a file, the file written on close and
# unchanged by a second run, the panel switched off, and a close while minimized.
# The program runs from a copy in a private folder, so the file beside it is ours alone.
# Usage: settings_on_display.sh PATH/TO/pictavo
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=$(realpath "$1")
for tool in xvfb-run xwininfo convert openbox python3; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/home" "$work/config" "$work/data"
cp "$program" "$work/bin/pictavo"
convert -size 64x48 gradient:'#1f6fb5'-'#f5c542' "$work/home/a.bmp"

cat > "$work/session.sh" <<'SESSION'
#!/usr/bin/env bash
# Runs inside the virtual display: $1 the work folder, $2 the window helper.
set -u
work=$1 helper=$2
ini=$work/bin/pictavo.ini
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
app=""
# A failed run must not leave its program behind once the display is gone.
fail() { echo "FAIL: $*"; kill $app $wm 2>/dev/null; exit 1; }

# One run: start, wait for the window, do "$1" (none|minimize), close it the window
# manager's way and wait for the program to end.
run() {
  "$work/bin/pictavo" "$HOME/a.bmp" >/dev/null 2>&1 &
  app=$!
  local id=""
  # A loaded machine can take many seconds to show the first window.
  for _ in $(seq 1 300); do
    sleep 0.2
    id=$(xwininfo -root -tree 2>/dev/null | awk '/"Vantir Pictavo"/ {print $1; exit}')
    [ -n "$id" ] && break
  done
  [ -n "$id" ] || fail "no main window"
  sleep 1.5
  xwininfo -id "$id" > "$work/window.txt"
  if [ "$1" = minimize ]; then
    python3 "$helper" minimize "$id"
    for _ in $(seq 1 50); do sleep 0.1; xwininfo -id "$id" | grep -q "IsUnMapped" && break; done
    xwininfo -id "$id" | grep -q "IsUnMapped" || fail "the window did not minimize"
  fi
  python3 "$helper" close "$id"
  for _ in $(seq 1 50); do sleep 0.1; kill -0 $app 2>/dev/null || break; done
  kill -0 $app 2>/dev/null && { kill $app; fail "the program did not end when closed"; }
  wait $app
}

[ -e "$ini" ] && fail "a settings file before the first run"
run none
grep -q "Width: 500" "$work/window.txt" && grep -q "Height: 500" "$work/window.txt" || fail "not 500 x 500 at first: $(grep -E 'Width|Height' "$work/window.txt" | tr '\n' ' ')"
expected=$(printf '[Main]\nMax=0\nTop=25\nLeft=25\nWidth=500\nHeight=500\nPath=%s\nFileViewActive=1\n' "$HOME")
[ "$(sed -n 1,8p "$ini")" = "$expected" ] || fail "first file: $(cat "$ini")"
cp "$ini" "$work/first.ini"
run none
cmp -s "$ini" "$work/first.ini" || fail "a second run changed the file: $(diff "$work/first.ini" "$ini")"

# Placed on a monitor that has gone since: shown on this screen, but a minimized window's
# placement says nothing, so the file keeps what it had.
sed -i 's/^FileViewActive=1$/FileViewActive=0/; s/^Top=25$/Top=60/; s/^Left=25$/Left=3000/' "$ini"
cp "$ini" "$work/hidden.ini"
run minimize
x=$(awk '/Absolute upper-left X/ {print $NF}' "$work/window.txt")
[ "$x" -lt 1280 ] || fail "the window was left off the screen at x=$x"
cmp -s "$ini" "$work/hidden.ini" || fail "closing minimized changed the file: $(diff "$work/hidden.ini" "$ini")"
kill $wm 2>/dev/null
echo ok
SESSION
chmod +x "$work/session.sh"
xvfb-run -a -s "-screen 0 1280x1024x24" "$work/session.sh" "$work" "$here/x11_window.py"
