#!/usr/bin/env bash
# Runs the real kapparo under Xvfb on a desktop whose tray speaks D-Bus (a StatusNotifierWatcher
# of our own standing for the panel), with the preference that hides the window at start.
#  1. The watcher is there first: the item registers; its title, status, plain-text tooltip with
#     the figure, icon at 22 and 64 px and menu read as a tray host reads them; Activate (a left
#     click) shows the window; the menu's 終了 ends kapparo with 0.
#  2. The watcher comes 2 s after kapparo started as at a login (--autostart, as the login entry
#     starts it): the item registers within the wait and no message box appears; a watcher that
#     restarts gets the item again.
#  3. No watcher, and an XEmbed tray (trayer) that comes once kapparo's refresh runs: the item
#     docks there, and no message box appears.
#
#   sni_e2e.sh KAPPARO FEED NOTIFICATION_SERVICE PORT OUTPUT_DIR
set -euo pipefail
source "$(dirname "$0")/e2e_common.sh"
app=$1 feed=$2 notifier=$3 port=$4 out=$5
here=$(dirname "$0")
python=/usr/bin/python3 # Debian's, with its D-Bus bindings
probe() { "$python" "$here/sni_probe.py" "$@"; }

start_without_tray_host

# The watcher, its output in $out/watcher-$1.log.
start_watcher() {
  "$python" "$here/support/status_notifier_watcher.py" >"$out/watcher-$1.log" 2>&1 &
  watcher_pid=$!
  pids+=("$watcher_pid")
  await 100 grep -q '^ready' "$out/watcher-$1.log" || fail "the watcher did not start"
}
# Starts kapparo, its output in $out/kapparo-$1.log, with the options after it.
start_app() {
  local name=$1
  shift
  env HOME="$home" XDG_CONFIG_HOME="$home/.config" QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8 \
    "$app" "$@" >"$out/kapparo-$name.log" 2>&1 &
  app_pid=$!
  pids+=("$app_pid")
}
# Whether the run started last has asked the feed for the demand file: its start-up has passed the
# point where the tray item is made, so a tray that comes now is one that came late.
mark_requests() { requests_before=$(grep -c 'juyo-j.csv' "$out/feed.log" || true); }
refreshing() { [ "$(grep -c 'juyo-j.csv' "$out/feed.log" || true)" -gt "$requests_before" ]; }

# 1. The watcher first.
start_watcher first
start_app first
await 300 grep -q '^item ' "$out/watcher-first.log" ||
  fail "no item registered with the watcher (output: $out/kapparo-first.log)"
await 300 test -s "$out/notifications.jsonl" || fail "the first refresh did not complete"
read -r service path < <(probe item) || fail "the watcher lists no item"
# Qt names the item by its unique name on the bus.
[[ $service == :* ]] || fail "the item's service is $service"
# The figure is in the tooltip once the refresh has drawn it.
await 100 bash -c "'$python' '$here/sni_probe.py' show '$service' '$path' '$work' | grep -q '[0-9]%'" ||
  fail "the tooltip shows no figure: $(probe show "$service" "$path" "$work")"
probe show "$service" "$path" "$out" >"$out/item.json"
"$python" - "$out/item.json" "$out" <<'EOF' || fail "the item's properties are wrong: $(cat "$out/item.json")"
import json, re, subprocess, sys
item = json.load(open(sys.argv[1]))
out = sys.argv[2]
assert item["Title"] == "Kapparo", item["Title"]
assert item["Status"] == "Active", item["Status"]
assert item["Menu"].startswith("/"), item["Menu"]
# ToolTip: icon name, icon, title, description; the title is the tooltip text, without markup.
title = item["ToolTip"][2]
lines = title.split("\n")
assert re.fullmatch(r"\d+%", lines[0]), title
assert "<" not in title and "&" not in title, title
assert lines[1].startswith("本日："), title
sizes = {w: (h, n) for w, h, n in item["IconPixmap"]}
for side in (22, 64):
    assert side in sizes, sizes
    assert sizes[side] == (side, side * side * 4), sizes
    # The figure above the bar: opaque pixels in the top half.
    stats = subprocess.run(["convert", f"{out}/icon-{side}.png", "-alpha", "extract",
                            "-crop", f"{side}x{side // 2}+0+0", "-format", "%[fx:mean]", "info:"],
                           capture_output=True, text=True, check=True).stdout
    assert float(stats) > 0.1, (side, "top", stats)
    # The bar across the bottom quarter, opaque.
    bottom = subprocess.run(["convert", f"{out}/icon-{side}.png", "-alpha", "extract", "-crop",
                             f"{side}x{side // 4}+0+{side - side // 4}", "-format", "%[fx:mean]",
                             "info:"], capture_output=True, text=True, check=True).stdout
    assert float(bottom) > 0.6, (side, "bottom", bottom)
EOF
probe menu "$service" "$path" >"$out/menu.txt"
for label in 'モニタ表示ON' '手動情報取得' '環境設定' '終了'; do
  grep -qx "$label	enabled" "$out/menu.txt" || fail "no enabled menu entry $label: $(cat "$out/menu.txt")"
done
shown main && fail "the window shows despite 'hide at start'"
shown box && fail "a message box is up: $(cat "$out/kapparo-first.log")"
# A left click shows the window, and the menu then offers to hide it.
probe activate "$service" "$path"
await 100 shown main || fail "Activate did not show the window"
await 100 bash -c "'$python' '$here/sni_probe.py' menu '$service' '$path' | grep -qx 'モニタ表示OFF	enabled'" ||
  fail "the menu does not offer to hide the shown window"
await_still 100 || true
import -window root "$out/dbus-tray.png"
probe choose "$service" "$path" 終了
ends_with_zero 終了
kill "$watcher_pid"
wait "$watcher_pid" 2>/dev/null || true

# 2. The watcher comes 2 s after kapparo.
: >"$out/notifications.jsonl"
mark_requests
start_app late --autostart
sleep 2 # the panel's own delay at a login, not a wait for kapparo
await 300 refreshing || fail "no demand request reached the feed"
shown box && fail "a message box came before the wait ended"
start_watcher late
await 300 grep -q '^item ' "$out/watcher-late.log" ||
  fail "no item registered with the late watcher (output: $out/kapparo-late.log)"
await 300 test -s "$out/notifications.jsonl" || fail "the first refresh did not complete"
shown box && fail "a message box is up although the tray came within the wait"
shown main && fail "the window shows although the tray came within the wait"
# The panel restarts: the item registers with the new watcher.
kill "$watcher_pid"
wait "$watcher_pid" 2>/dev/null || true
start_watcher again
await 100 grep -q '^item ' "$out/watcher-again.log" || fail "no item registered after the watcher restarted"
read -r service path < <(probe item) || fail "the restarted watcher lists no item"
probe choose "$service" "$path" 終了
ends_with_zero 終了
kill "$watcher_pid"
wait "$watcher_pid" 2>/dev/null || true

# 3. An XEmbed tray that comes late.
: >"$out/notifications.jsonl"
mark_requests
start_app xembed --autostart
await 300 refreshing || fail "no demand request reached the feed"
trayer --edge top --align right --widthtype request --height 28 --SetDockType true \
  --transparent false --tint 0x303030 >"$out/trayer.log" 2>&1 &
pids+=($!)
await 100 xdotool search --classname '^panel$' || fail "trayer did not start"
panel=$(xdotool search --classname '^panel$' | head -n 1)
await 300 bash -c "xwininfo -id $panel -tree | grep -qF '(\"kapparo\" \"Kapparo\")'" ||
  fail "the item did not dock in the late XEmbed tray (output: $out/kapparo-xembed.log)"
await 300 test -s "$out/notifications.jsonl" || fail "the first refresh did not complete"
shown box && fail "a message box is up although the XEmbed tray came within the wait"
shown main && fail "the window shows although the XEmbed tray came within the wait"
echo "on a D-Bus tray: the item, its tooltip, icon and menu read as a host reads them; Activate shows the window; a late or restarting watcher gets the item; so does a late XEmbed tray"
