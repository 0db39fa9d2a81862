#!/usr/bin/env bash
# Runs the real kapparo for Tokyo's area across midnight in Japan: the program, its queries and the
# sample feed on one clock (libfaketime) that starts at 2026/2/5 23:59:00 and runs, under Xvfb
# with trayer and the stand-alone notification service. What a script reads of the running
# program (`--status --json`) moves to the new day at midnight without anyone pressing anything.
#
#   midnight_e2e.sh KAPPARO FEED NOTIFICATION_SERVICE PORT OUTPUT_DIR
set -euo pipefail
source "$(dirname "$0")/e2e_common.sh"
app=$1 feed=$2 notifier=$3 port=$4 out=$5

# The plain variant, and without the library's fix for the monotonic clock: with that fix a timed
# wait on the monotonic clock (Qt's join of its network thread when a download ends) times out at
# once now and then, and a query's exit left the thread to LeakSanitizer.
faketime_lib=/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1
[ -e "$faketime_lib" ] || fail "libfaketime is not installed (tools/setup installs faketime)"
# Timers keep the machine's monotonic clock; the sanitizer accepts the library preloaded before it.
offset=$(($(date -d '2026-02-05T23:59:00+09:00' +%s) - $(date +%s)))
on_clock=(env LD_PRELOAD="$faketime_lib" FAKETIME="${offset}s" FAKETIME_DONT_FAKE_MONOTONIC=1
  FAKETIME_FORCE_MONOTONIC_FIX=0 ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0")

"${on_clock[@]}" "$feed" --port "$port" --log >"$out/feed.log" 2>&1 &
pids+=($!)
await 100 grep -q '^http' "$out/feed.log" || fail "the sample feed did not start on port $port"
start_desktop

tokyo_home
kapparo=("${on_clock[@]}" HOME="$home" XDG_CONFIG_HOME="$home/.config"
  XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8 "$app")

"${kapparo[@]}" >"$out/kapparo.log" 2>&1 &
app_pid=$!
pids+=("$app_pid")
await 300 test -s "$out/notifications.jsonl" || fail "the first refresh did not complete"

keys=(price.now_yen_per_kwh price.cheapest_3h_tomorrow.start reserve.today reserve.tomorrow solar)
shows() { [ "$(status_of "${keys[@]}")" = "$1" ]; }

# Before midnight: the last half hour's price, tomorrow's cheapest hours and margins; today's
# lowest margin is the last half hour's, the only one left; no sun at 23:55.
before='{"price.cheapest_3h_tomorrow.start": "2026-02-06T10:00:00+09:00", "price.now_yen_per_kwh": 11.8, "reserve.today": {"end": "2026-02-06T00:00:00+09:00", "level": "stable", "min_percent": 17.5, "start": "2026-02-05T23:30:00+09:00"}, "reserve.tomorrow": {"end": "2026-02-06T17:30:00+09:00", "level": "stable", "min_percent": 8.46, "start": "2026-02-06T17:00:00+09:00"}, "solar": {"percent": 0, "time": "2026-02-05T23:55:00+09:00", "with_wind": false}}'
within 50 shows "$before" || fail "before midnight the program shows $(status_of "${keys[@]}")"
[ "$(($(date +%s) + offset))" -lt "$(date -d '2026-02-06T00:00:00+09:00' +%s)" ] ||
  fail "the program was ready only after midnight: the test cannot see the day change"

# After midnight, with no refresh due: the new day's first half hour; what was tomorrow's lowest
# margin is today's; the new tomorrow's prices and margins are not known yet, nor the new day's sun.
after='{"price.cheapest_3h_tomorrow.start": null, "price.now_yen_per_kwh": 10.3, "reserve.today": {"end": "2026-02-06T17:30:00+09:00", "level": "stable", "min_percent": 8.46, "start": "2026-02-06T17:00:00+09:00"}, "reserve.tomorrow": null, "solar": null}'
within 90 shows "$after" || fail "after midnight the program shows $(status_of "${keys[@]}")"
kill "$app_pid"
wait "$app_pid" 2>/dev/null || true
echo "the running program's figures moved to the new day at midnight; output in $out"
