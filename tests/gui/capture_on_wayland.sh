#!/usr/bin/env bash
# Runs the screen capture test on a real Wayland desktop: a headless sway with the desktop
# portal and its wlroots backend (which takes the picture with grim, while the gtk backend
# answers the portal's access questions), all on a private session bus.
# Usage: capture_on_wayland.sh PATH/TO/test_gui_capture_on_wayland
set -euo pipefail
program=$(realpath "$1")
for tool in sway grim pipewire dbus-run-session dbus-update-activation-environment \
            /usr/libexec/xdg-desktop-portal /usr/libexec/xdg-desktop-portal-wlr /usr/libexec/xdg-desktop-portal-gtk; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
ls /usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so >/dev/null 2>&1 ||
  { echo "skipped: Qt's Wayland platform is not installed"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
cat > "$work/sway.conf" <<'CONF'
output HEADLESS-1 resolution 640x480 bg #102030 solid_color
default_border none
CONF
cat > "$work/session.sh" <<'SESSION'
set -u
work=$1 program=$2
export XDG_RUNTIME_DIR=$work/runtime XDG_CURRENT_DESKTOP=sway XDG_SESSION_TYPE=wayland
mkdir -m 777 "$XDG_RUNTIME_DIR"
# sway will not run as root, so as root it runs as nobody; its socket is open to all.
as_user=()
[ "$(id -u)" = 0 ] && as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
(umask 000; exec "${as_user[@]}" env HOME="$work" WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 \
   WLR_RENDERER=pixman WLR_HEADLESS_OUTPUTS=1 sway -c "$work/sway.conf" >"$work/sway.log" 2>&1) &
compositor=$!
for _ in $(seq 1 400); do [ -S "$XDG_RUNTIME_DIR/wayland-1" ] && break; sleep 0.05; done
[ -S "$XDG_RUNTIME_DIR/wayland-1" ] || { echo "FAIL: sway did not start"; cat "$work/sway.log"; exit 1; }
export WAYLAND_DISPLAY=wayland-1
pipewire >"$work/pipewire.log" 2>&1 &
media=$!
# The portals are started by the bus, with this session's display. Their first start
# sometimes stalls for the bus's 25-second call timeout before the call is answered.
dbus-update-activation-environment WAYLAND_DISPLAY XDG_CURRENT_DESKTOP XDG_RUNTIME_DIR XDG_SESSION_TYPE
QT_QPA_PLATFORM=wayland "$program"
status=$?
kill $compositor $media 2>/dev/null
exit $status
SESSION
exec dbus-run-session -- bash "$work/session.sh" "$work" "$program"
