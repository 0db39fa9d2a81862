#!/usr/bin/env bash
# Runs the real kapparo for Tokyo's area through a night's sleep: the program, its queries and the
# sample feed on one clock (libfaketime, read from a file) that shows 2026/2/5 23:10 in Japan, then
# jumps to 7:30 the next morning while the monotonic clock, which a sleep stops, runs on as it was;
# logind (a fake of ours, on a bus of its own standing for the system bus) then says the machine
# woke. Within seconds, not at the next tick of the hourly timer, what a script reads of the running
# program (`--status --json`) is the new morning's.
#
#   wake_e2e.sh KAPPARO FEED NOTIFICATION_SERVICE PORT OUTPUT_DIR
set -euo pipefail
source "$(dirname "$0")/e2e_common.sh"
app=$1 feed=$2 notifier=$3 port=$4 out=$5

faketime_lib=/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1
[ -e "$faketime_lib" ] || fail "libfaketime is not installed (tools/setup installs faketime)"
# The clock's offset lives in a file, read again every second.
clock_file=$work/faketimerc
set_clock() { printf '%+ds\n' "$(($(date -d "$1" +%s) - $(date +%s)))" >"$clock_file"; }
set_clock '2026-02-05T23:10:00+09:00'
on_clock=(env LD_PRELOAD="$faketime_lib" FAKETIME_TIMESTAMP_FILE="$clock_file"
  FAKETIME_CACHE_DURATION=1 FAKETIME_DONT_FAKE_MONOTONIC=1 FAKETIME_FORCE_MONOTONIC_FIX=0
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0")

# The system bus of this run: a bus of its own with logind's fake on it.
dbus-daemon --session --nofork --print-address=1 >"$work/system_bus" 2>"$out/system_bus.log" &
pids+=($!)
await 100 test -s "$work/system_bus" || fail "the bus standing for the system bus did not start"
system_bus=$(head -1 "$work/system_bus")
/usr/bin/python3 "$(dirname "$0")/support/fake_logind.py" "$system_bus" >"$work/logind.out" 2>&1 &
logind_pid=$!
pids+=("$logind_pid")
await 100 grep -q '^ready' "$work/logind.out" || fail "the fake logind did not start"

"${on_clock[@]}" "$feed" --port "$port" --log >"$out/feed.log" 2>&1 &
pids+=($!)
await 100 grep -q '^http' "$out/feed.log" || fail "the sample feed did not start on port $port"
start_desktop

tokyo_home
kapparo=("${on_clock[@]}" HOME="$home" XDG_CONFIG_HOME="$home/.config"
  XDG_RUNTIME_DIR="$work/runtime" DBUS_SYSTEM_BUS_ADDRESS="$system_bus" QT_QPA_PLATFORM=xcb
  LC_ALL=C.UTF-8 "$app")

"${kapparo[@]}" >"$out/kapparo.log" 2>&1 &
app_pid=$!
pids+=("$app_pid")
await 300 test -s "$out/notifications.jsonl" || fail "the first refresh did not complete"

keys=(updated price.now_yen_per_kwh reserve.today.start)
shows() { [ "$(status_of "${keys[@]}")" = "$1" ]; }

# The evening: the feed's file of 23:10, the half hour from 23:00, today's lowest margin.
evening='{"price.now_yen_per_kwh": 11.5, "reserve.today.start": "2026-02-05T23:00:00+09:00", "updated": "2026-02-05T23:10:00+09:00"}'
within 50 shows "$evening" || fail "in the evening the program shows $(status_of "${keys[@]}")"

# The night passes in a moment: the wall clock moves on, the monotonic one does not. Nothing is
# due on the program's timers for most of an hour.
lines_before=$(wc -l <"$out/feed.log")
set_clock '2026-02-06T07:30:00+09:00'
sleep 2
kill -USR1 "$logind_pid"
woke_at=$(date +%s)
await 50 grep -q '^woke' "$work/logind.out" || fail "the fake logind did not send the signal"

# The morning: the feed's file of 7:30, the half hour from 7:30, the new day's margins.
morning='{"price.now_yen_per_kwh": 10.6, "reserve.today.start": "2026-02-06T17:00:00+09:00", "updated": "2026-02-06T07:30:00+09:00"}'
within 30 shows "$morning" || fail "after the wake the program shows $(status_of "${keys[@]}")"
took=$(($(date +%s) - woke_at))
# One refresh for the wake: the demand file once more, not twice.
demand_after=$(tail -n +"$((lines_before + 1))" "$out/feed.log" | grep -cE '^GET .*juyo-d1-j' || true)
[ "$demand_after" -eq 1 ] || fail "the wake downloaded the demand file $demand_after times"
kill "$app_pid"
wait "$app_pid" 2>/dev/null || true
echo "the program showed the morning's figures ${took} s after the wake; output in $out"
