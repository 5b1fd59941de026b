#!/usr/bin/env bash
# Runs the screen capture tests on a virtual X display with a window manager, which gives
# windows their frames and names the active window; xdotool drives the mouse.
# Usage: capture_on_display.sh PATH/TO/test_gui_capture_on_display
# CAPTURE_SCREEN=WxHxDEPTH sets the virtual screen (larger for a scaled run).
set -euo pipefail
program=$(realpath "$1")
for tool in xvfb-run openbox xdotool import; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
session=$(mktemp)
trap 'rm -f "$session"' EXIT
cat > "$session" <<'SESSION'
openbox --sm-disable >"${OPENBOX_LOG:-/dev/null}" 2>&1 &
wm=$!
# The window manager is up once it has claimed the root window.
for _ in $(seq 1 200); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
  sleep 0.05
done
xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" || { echo "FAIL: openbox did not start"; exit 1; }
# The X11 path, even when the tests were started from a Wayland desktop.
unset WAYLAND_DISPLAY XDG_SESSION_TYPE
QT_QPA_PLATFORM=xcb "$@"
status=$?
kill $wm 2>/dev/null
exit $status
SESSION
exec xvfb-run -a -s "-screen 0 ${CAPTURE_SCREEN:-1280x1024x24}" bash "$session" "$program"
