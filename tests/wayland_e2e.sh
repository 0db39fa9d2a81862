#!/usr/bin/env bash
# Runs the real kapparo as a native Wayland client in a headless sway, whose bar is the tray (a
# StatusNotifierWatcher and host on the session bus): the window maps, the item registers with the
# bar, a second start hands over and ends with 0, the menu's 終了 ends the first with 0. A
# screenshot goes to the output folder for people to look at; positions and focus are not checked.
# sway refuses to run as root: as root the test runs the desktop as an unprivileged user of its
# own (made when missing), on a session bus and in a runtime folder of that user.
#
#   wayland_e2e.sh KAPPARO FEED NOTIFICATION_SERVICE PORT OUTPUT_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
own_desktop=1
source "$here/e2e_common.sh"
python=/usr/bin/python3 # Debian's, with its D-Bus bindings
user=kapparo-e2e

if [ "${1:-}" != --inside ]; then
  app=$1 feed=$2 notifier=$3 port=$4 out=$5
  rm -rf "$out" && mkdir -p "$out"
  work=$(mktemp -d)
  chmod 755 "$work"
  feed_pid=
  cleanup() {
    if [ -n "$feed_pid" ]; then kill "$feed_pid" 2>/dev/null || true; fi
    # What the desktop's user wrote, for people to look at.
    cp -r "$work/desktop/." "$out/" 2>/dev/null || true
    rm -rf "$work"
  }
  trap cleanup EXIT
  "$feed" --port "$port" --time 14:30 --log >"$out/feed.log" 2>&1 &
  feed_pid=$!
  await 100 grep -q '^http' "$out/feed.log" ||
    { echo "FAIL: the sample feed did not start" >&2; exit 1; }

  mkdir -p "$work/desktop" "$work/runtime"
  chmod 700 "$work/runtime"
  as=()
  if [ "$(id -u)" -eq 0 ]; then
    id "$user" >/dev/null 2>&1 ||
      useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$user"
    chown "$user:" "$work/desktop" "$work/runtime"
    as=(runuser -u "$user" --)
  fi
  # A clean environment: nothing of the caller's display or bus leaks in; the sanitizer's
  # settings do.
  status=0
  "${as[@]}" env -i PATH=/usr/local/bin:/usr/bin:/bin HOME="$work/desktop/home" \
    XDG_RUNTIME_DIR="$work/runtime" LC_ALL=C.UTF-8 \
    ASAN_OPTIONS="${ASAN_OPTIONS:-}" LSAN_OPTIONS="${LSAN_OPTIONS:-}" \
    UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" \
    dbus-run-session -- bash "$0" --inside "$app" "$notifier" "$work/desktop" || status=$?
  exit "$status"
fi

# Inside: the unprivileged user, on its own session bus.
app=$2 notifier=$3 out=$4
pids=()
cleanup() {
  # sway ends its bar when told to exit; a bar left behind would spin once the bus has gone.
  if [ -n "${SWAYSOCK:-}" ]; then swaymsg exit >/dev/null 2>&1 || true; fi
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  if [ -n "${sway_pid:-}" ]; then timeout 10 tail --pid="$sway_pid" -f /dev/null || true; fi
}
trap cleanup EXIT
shot() { WAYLAND_DISPLAY=$display grim "$out/$1" 2>>"$out/grim.log" || true; }
fail() {
  echo "FAIL: $*" >&2
  [ -n "${display:-}" ] && shot failure.png
  exit 1
}

write_prefs "$HOME/.config/com.brisklane.Kapparo.pref" on

"$notifier" "$out/notifications.jsonl" >"$out/notifier.log" 2>&1 &
pids+=($!)
await 100 grep -q '^ready' "$out/notifier.log" || fail "the notification service did not start"

# The bar at the top holds the tray.
cat >"$out/sway.config" <<'EOF'
output HEADLESS-1 resolution 1024x768 background #204060 solid_color
bar {
  position top
  tray_output *
}
EOF
WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
  sway -c "$out/sway.config" >"$out/sway.log" 2>&1 &
sway_pid=$!
pids+=("$sway_pid")
socket() { ls "$XDG_RUNTIME_DIR"/sway-ipc.*.sock 2>/dev/null | head -n 1; }
has_socket() { [ -n "$(socket)" ]; }
await 100 has_socket || fail "sway did not start: $(tail -n 5 "$out/sway.log")"
export SWAYSOCK
SWAYSOCK=$(socket)
display=$(cd "$XDG_RUNTIME_DIR" && ls wayland-* | grep -v lock | head -n 1)
watcher_there() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.kde.StatusNotifierWatcher | grep -q 'true'
}
await 100 watcher_there || fail "the bar's tray did not come on the bus"

start_app() {
  local log=$1
  shift
  env QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY="$display" "$@" "$app" >"$log" 2>&1 &
  app_pid=$!
}
# The first's side of the Wayland protocol goes to its log: the token it hands the compositor.
start_app "$out/kapparo.log" WAYLAND_DEBUG=client
pids+=("$app_pid")
mapped() { swaymsg -t get_tree | grep -q '"name": "Kapparo for Mac'; }
await 300 mapped || fail "the window did not map (output: $out/kapparo.log)"
await 300 "$python" "$here/sni_probe.py" item || fail "no item registered with the bar's tray"
read -r service path < <("$python" "$here/sni_probe.py" item)
await 300 test -s "$out/notifications.jsonl" || fail "the first refresh did not complete"
# The bar draws the item once it has read it; its picture is for people, not asserted.
sleep 1
shot wayland.png

# A second start hands its activation token to the first and ends.
status=0
XDG_ACTIVATION_TOKEN=kapparo-e2e-token timeout 60 env QT_QPA_PLATFORM=wayland \
  WAYLAND_DISPLAY="$display" "$app" >"$out/kapparo-second.log" 2>&1 || status=$?
[ "$status" -eq 0 ] || fail "the second start ended with $status"
kill -0 "$app_pid" || fail "the first kapparo ended with the second"
# The first asks the compositor to bring its window forward with the second's token.
token_handed() { grep -q 'xdg_activation_v1@[0-9]*\.activate("kapparo-e2e-token", wl_surface@' "$out/kapparo.log"; }
await 100 token_handed || fail "the first kapparo did not hand the second's token to the compositor"

"$python" "$here/sni_probe.py" choose "$service" "$path" 終了
ends_with_zero 終了
echo "on sway: the window mapped, the item registered with the bar, a second start and 終了 ended with 0"
