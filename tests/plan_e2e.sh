#!/usr/bin/env bash
# Runs the real kapparo for Tokyo's area with a market-linked plan and a low line on the user's
# price in its own settings, on a clock set to 2026/2/5 15:45 in Japan (libfaketime; the feed
# takes the same instant), under Xvfb with trayer and the stand-alone notification service. The
# feed's price of 15:30〜16:00 is 11.20円, the user's ⌊(11.20 ÷ 0.931) × 1.1⌋ + 15.28 + 4.18 =
# 32.69円, under the line of 33円: said once, with tomorrow's half hours under it listed once;
# neither again at the next refresh nor after a restart the same day.
#
#   plan_e2e.sh KAPPARO FEED NOTIFICATION_SERVICE PORT OUTPUT_DIR
set -euo pipefail
source "$(dirname "$0")/e2e_common.sh"
app=$1 feed=$2 notifier=$3 port=$4 out=$5

faketime_lib=/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1
[ -e "$faketime_lib" ] || fail "libfaketime is not installed (tools/setup installs faketime)"
start_feed --now 2026-02-05T15:45:00+09:00 --log
start_desktop

tokyo_home
printf '%s\r' '<plan>market</plan>' '<planloss>6.9</planloss>' '<planadder>0</planadder>' \
  '<plantax>10</plantax>' '<planother>15.28</planother>' '<plansurcharge>4.18</plansurcharge>' \
  '<noticebelow>33</noticebelow>' >>"$home/.config/com.brisklane.Kapparo.area.pref"

offset=$(($(date -d '2026-02-05T15:45:00+09:00' +%s) - $(date +%s)))
kapparo=(env HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_RUNTIME_DIR="$work/runtime"
  QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8 LD_PRELOAD="$faketime_lib" FAKETIME="${offset}s"
  FAKETIME_DONT_FAKE_MONOTONIC=1 FAKETIME_FORCE_MONOTONIC_FIX=0
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" "$app")

# The notifications of the threshold received so far, checked against the two expected: each
# exactly $1 times.
said() {
  python3 - "$out/notifications.jsonl" "$1" <<'PY'
import json, sys
received = [json.loads(l) for l in open(sys.argv[1], encoding='utf-8') if l.strip()]
times = int(sys.argv[2])
ours = [(n['summary'], n['body']) for n in received if n['summary'] == '単価のお知らせ（東京エリア）']
expected = [('単価のお知らせ（東京エリア）', '単価 32.69円（15:30〜16:00）：設定した 33円 を下回りました'),
            ('単価のお知らせ（東京エリア）',
             '明日 単価33円以下：0:00〜2:00、3:30〜5:30、7:00〜9:00、10:00〜13:00、14:00〜16:00、'
             '21:00〜23:00')]
if sorted(ours) != sorted(expected * times) or len(ours) != 2 * times:
    sys.exit(f'received {ours}')
PY
}
# The running program's price is in (its status document names it).
priced() {
  "${kapparo[@]}" --status --json | python3 -c \
    'import json, sys; sys.exit(json.load(sys.stdin)["price"]["now_yen_per_kwh"] is None)'
}

"${kapparo[@]}" >"$out/kapparo.log" 2>&1 &
app_pid=$!
pids+=("$app_pid")
await 300 said 1 || fail "the crossing was not said once: $(said 1 2>&1)"
# 「手動更新」: a refresh of its own says nothing again.
main=$(xdotool search --onlyvisible --name '^Kapparo for Mac（東京エリア）$' | head -n 1)
[ -n "$main" ] || fail "the main window is not shown"
xdotool mousemove --window "$main" 342 140 click 1
await 100 priced || fail "the program does not answer"
sleep 2
said 1 || fail "the next refresh said it again: $(said 1 2>&1)"
kill "$app_pid"
wait "$app_pid" 2>/dev/null || true
demand_requests=$(grep -c 'juyo-d1-j' "$out/feed.log")
# The ended program's name on the session bus is let go before the next one starts.
name_free() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:com.brisklane.Kapparo | grep -q 'boolean false'
}
await 50 name_free || fail "the ended program still holds its name on the session bus"

# A restart the same day: the state is read back, nothing is said again.
"${kapparo[@]}" >"$out/kapparo2.log" 2>&1 &
app_pid=$!
pids+=("$app_pid")
# Its first refresh asks for the demand file again (the feed's log); its prices are read.
refreshed() { [ "$(grep -c 'juyo-d1-j' "$out/feed.log")" -gt "$demand_requests" ]; }
await 300 refreshed ||
  fail "the restarted program did not refresh"
await 300 priced || fail "the restarted program shows no price"
sleep 3
said 1 || fail "a restart said it again: $(said 1 2>&1)"
kill "$app_pid"
wait "$app_pid" 2>/dev/null || true
echo "the user's price under the line was said once, across a refresh and a restart; output in $out"
