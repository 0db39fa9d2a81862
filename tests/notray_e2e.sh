#!/usr/bin/env bash
# Runs the real kapparo on a desktop without a tray (no tray host under Xvfb, no watcher on the
# bus), with the preference that hides the window at start: once the wait for a tray is over, the
# message that the tray item is not available comes without holding up the first refresh, the
# main window is shown all the same, since nothing else could bring it back, and closing it must
# end the program.
#
#   notray_e2e.sh KAPPARO FEED NOTIFICATION_SERVICE PORT OUTPUT_DIR
set -euo pipefail
source "$(dirname "$0")/e2e_common.sh"
app=$1 feed=$2 notifier=$3 port=$4 out=$5

start_without_tray_host

env HOME="$home" XDG_CONFIG_HOME="$home/.config" QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8 \
  "$app" >"$out/kapparo.log" 2>&1 &
app_pid=$!
pids+=("$app_pid")
# The tray item is not available: the documented message, while the first refresh goes on.
await 300 shown box || fail "no message that the tray item is not available"
box=$(windows box | head -n 1)
await 300 grep -q 'juyo-j.csv' "$out/feed.log" || fail "no demand request reached the feed"
await 300 test -s "$out/notifications.jsonl" ||
  fail "the first refresh waits for the message to be answered"
await 300 shown main ||
  fail "without a tray the main window is not shown (output: $out/kapparo.log)"
shown box || fail "the message closed by itself"
import -window root "$out/no-tray-message.png"
xdotool windowfocus "$box"
xdotool key Return
await 100 eval "! shown box" || fail "the message box did not close"
await_still 100 || fail "the screen did not settle after the first refresh"
import -window root "$out/notray.png"

main=$(windows main | head -n 1)
python3 "$(dirname "$0")/close_window.py" "$main"
ends_with_zero "its window was closed"
echo "without a tray: the window was shown despite 'hide at start', and closing it ended kapparo"
