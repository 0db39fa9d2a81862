#!/usr/bin/env bash
# Runs the real kapparo's script queries for Tokyo's area against the sample feed, on a clock set
# to 2026/2/5 15:45 in Japan (libfaketime; the feed takes the same instant), under Xvfb with
# trayer and the stand-alone notification service: `--status --json` and `--cheapest` alone (one
# refresh of their own, no display, nothing written) and beside the running program (its answer,
# no download, no second window or tray item), and `--status --json --follow` printing a new line
# when 「手動更新」 is pressed in the window, started before the program, ended by a reader that
# closes the pipe, outliving the program, and ended by SIGTERM; a killed program's socket holds no
# query up. Each JSON document is read back with Python's parser.
#
#   status_e2e.sh KAPPARO FEED NOTIFICATION_SERVICE PORT FIXTURES_DIR OUTPUT_DIR
set -euo pipefail
source "$(dirname "$0")/e2e_common.sh"
app=$1 feed=$2 notifier=$3 port=$4 fixtures=$5 out=$6

# The plain variant, and without the library's fix for the monotonic clock: with that fix a timed
# wait on the monotonic clock (Qt's join of its network thread when a download ends) times out at
# once now and then, and a query's exit left the thread to LeakSanitizer.
faketime_lib=/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1
[ -e "$faketime_lib" ] || fail "libfaketime is not installed (tools/setup installs faketime)"
# Tokyo's real file of 2026/2/5 15:40 is today's file; the prices and margins are the feed's.
tokyo_file=$fixtures/tokyo_juyo-d1-j_2026-02-05_1540.csv
start_feed --now 2026-02-05T15:45:00+09:00 --log --area-file "tokyo=$tokyo_file"
start_desktop

tokyo_home

# The program and its queries on one clock that runs from 2026/2/5 15:45:00 in Japan (timers keep
# the machine's monotonic clock). The sanitizer accepts the library preloaded before it.
offset=$(($(date -d '2026-02-05T15:45:00+09:00' +%s) - $(date +%s)))
# env_extra: more of env's arguments for the next runs. $command: the command line, for a run in
# the background whose process id is the program's.
env_extra=()
command_line() {
  command=(env "${env_extra[@]}" HOME="$home" XDG_CONFIG_HOME="$home/.config"
    XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8 LD_PRELOAD="$faketime_lib"
    FAKETIME="${offset}s" FAKETIME_DONT_FAKE_MONOTONIC=1 FAKETIME_FORCE_MONOTONIC_FIX=0
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" "$app")
}
kapparo() {
  command_line
  "${command[@]}" "$@"
}
requests() { grep -cE '^(GET|HEAD) ' "$out/feed.log" || true; }
# What the program keeps of its own (settings, the record); the cache may change.
state() { (cd "$home" && find . -path ./.cache -prune -o -type f -print0 | sort -z | xargs -0r md5sum); }

# Checks the JSON document in the file $1 against the one written here.
check_document() {
  python3 - "$@" <<'PY'
import json, sys
path = sys.argv[1]
text = open(path, encoding='utf-8').read()
if not text.endswith('}\n') or text.count('\n') != 1:
    sys.exit(f'not one line with a final newline: {text!r}')
document = json.loads(text)
halves = [10.3, 10.6, 10.9, 11.2, 11.5, 11.8, 12.1] * 7
day = halves[:20] + [0.01] * 6 + halves[26:34] + [20.2, 21.7, 23.2, 24.7, 26.2, 27.7] + halves[40:48]
expected = {
    'version': 1, 'area': 'tokyo', 'area_name': '東京エリア',
    'updated': '2026-02-05T15:40:00+09:00', 'stale': False,
    'usage_percent': 86.99, 'usage_time': '14:00〜15:00', 'demand_mw': 37580, 'supply_mw': 43200,
    'outlook': {'today': {'usage_peak_percent': 90, 'band': '5:00〜6:00', 'reserve_percent': 11,
                          'level': 'somewhat_tight'},
                'tomorrow': None},
    'reserve': {'today': {'min_percent': 8.06, 'start': '2026-02-05T17:00:00+09:00',
                          'end': '2026-02-05T17:30:00+09:00', 'level': 'stable'},
                'tomorrow': {'min_percent': 8.46, 'start': '2026-02-06T17:00:00+09:00',
                             'end': '2026-02-06T17:30:00+09:00', 'level': 'stable'}},
    'alert': {'level': 'none', 'text': ''},
    'price': {'now_yen_per_kwh': 11.2, 'today': day, 'tomorrow': day,
              'cheapest_3h_tomorrow': {'start': '2026-02-06T10:00:00+09:00',
                                       'end': '2026-02-06T13:00:00+09:00',
                                       'mean_yen_per_kwh': 0.01}},
    'solar': {'percent': 10, 'time': '2026-02-05T15:40:00+09:00', 'with_wind': False},
    # The feed's Tokyo file, its half hour 15:00〜15:30 (the latest that has ended at 15:45):
    # 29,285 MW from the sources, 13,255,263 g / 29,285 = 453 g/kWh.
    'mix': {'co2_g_per_kwh': 453, 'start': '2026-02-05T15:00:00+09:00',
            'end': '2026-02-05T15:30:00+09:00', 'late': False,
            'share_percent': {'nuclear': 0, 'coal': 24, 'lng': 39, 'oil': 1, 'other_thermal': 6,
                              'hydro': 3, 'geothermal': 0, 'biomass': 2, 'solar': 26, 'wind': 0,
                              'other': 1},
            'output_mw': {'nuclear': 0, 'coal': 7000, 'lng': 11286, 'oil': 300,
                          'other_thermal': 1700, 'hydro': 750, 'geothermal': 0, 'biomass': 450,
                          'solar': 7501, 'wind': 98, 'other': 200},
            'curtailed_mw': {'solar': 0, 'wind': 0}},
    'plan': None,  # no plan of the household's set
}
if document != expected:
    wrong = {k: document.get(k, 'missing') for k in set(document) | set(expected) if document.get(k, 'missing') != expected.get(k, 'missing')}
    sys.exit(f'differs in {wrong}')
PY
}
cheapest_json='{"end":"2026-02-06T13:00:00+09:00","mean_yen_per_kwh":0.01,"start":"2026-02-06T10:00:00+09:00"}'
same_json() { python3 -c 'import json,sys; sys.exit(json.load(open(sys.argv[1])) != json.loads(sys.argv[2]))' "$@"; }

# Alone: one refresh of its own, with no display to open a window on; nothing of the program's
# own is written.
before=$(state)
status=0
env_extra=(-u DISPLAY)
kapparo --status --json >"$out/alone.json" 2>"$out/alone.err" || status=$?
[ "$status" -eq 0 ] || fail "--status --json alone ended with $status: $(cat "$out/alone.err")"
check_document "$out/alone.json" || fail "--status --json alone printed another document"
[ "$(requests)" -gt 0 ] || fail "--status --json alone downloaded nothing"
kapparo --cheapest 3h --json >"$out/cheapest-alone.json" || fail "--cheapest 3h --json alone failed"
same_json "$out/cheapest-alone.json" "$cheapest_json" ||
  fail "--cheapest 3h --json alone printed $(cat "$out/cheapest-alone.json")"
env_extra=()
[ "$(state)" = "$before" ] || fail "a query alone wrote the program's files:
$(diff <(echo "$before") <(state))"
[ "$(shown_windows)" -eq 0 ] || fail "a query alone showed a window"

# A follower started before the program: its own refresh's line now, then the program's once it
# starts.
command_line
"${command[@]}" --status --json --follow >"$out/follow-early.jsonl" 2>"$out/follow-early.err" &
early_pid=$!
pids+=("$early_pid")
early_lines_at_least() { [ "$(grep -c . "$out/follow-early.jsonl")" -ge "$1" ]; }
await 300 early_lines_at_least 1 || fail "the follower started first printed nothing"
head -n 1 "$out/follow-early.jsonl" >"$out/follow-early-1.json"
check_document "$out/follow-early-1.json" || fail "the early follower's own line is another document"
"${command[@]}" >"$out/kapparo.log" 2>&1 &
app_pid=$!
pids+=("$app_pid")
await 300 test -s "$out/notifications.jsonl" || fail "the first refresh did not complete"
main=$(xdotool search --onlyvisible --name '^Kapparo for Mac（東京エリア）$' | head -n 1)
[ -n "$main" ] || fail "the main window is not shown"
panel=$(xdotool search --classname '^panel$' | head -n 1)
tray_items() { xwininfo -id "$panel" -tree | grep -cF '("kapparo" "Kapparo")' || true; }
await 100 test "$(tray_items)" -eq 1 || fail "the tray item is not docked in the tray"
# The prices come with the first refresh's last download.
priced() { kapparo --status --json | grep -q '"now_yen_per_kwh":11.2'; }
await 300 priced || fail "the running program shows no price"
# And the generation mix, read beside the refresh too.
mixed() { kapparo --status --json | grep -q '"co2_g_per_kwh":453'; }
await 300 mixed || fail "the running program shows no generation mix"

# Beside the running program: its answer, without a download, a window or a tray item.
windows_before=$(shown_windows) requests_before=$(requests)
kapparo --status --json >"$out/beside.json" || fail "--status --json beside the program failed"
check_document "$out/beside.json" || fail "--status --json beside the program printed another document"
kapparo --status >"$out/beside.txt" || fail "--status beside the program failed"
grep -qx '使用率 86.99%（14:00〜15:00）　需要 3758万kW／供給力 4320万kW' "$out/beside.txt" &&
  grep -qx '明日いちばん安い3時間：10:00〜13:00（平均 0.01円）' "$out/beside.txt" ||
  fail "--status printed another summary: $(cat "$out/beside.txt")"
[ "$(kapparo --cheapest 3h)" = '明日 10:00〜13:00（平均 0.01円）' ] ||
  fail "--cheapest 3h printed another window"
kapparo --cheapest 3h --json >"$out/cheapest-beside.json" || fail "--cheapest 3h --json failed"
same_json "$out/cheapest-beside.json" "$cheapest_json" ||
  fail "--cheapest 3h --json printed $(cat "$out/cheapest-beside.json")"
[ "$(requests)" -eq "$requests_before" ] || fail "a query beside the program downloaded"
[ "$(shown_windows)" -eq "$windows_before" ] || fail "a query beside the program showed a window"
[ "$(tray_items)" -eq 1 ] || fail "a query beside the program added a tray item"

# The started-first follower follows the program now.
await 300 early_lines_at_least 2 || fail "the follower started first did not follow the program"
# A reader that takes one line and closes the pipe ends the follower at once.
("${command[@]}" --status --json --follow | head -n 1 >"$out/follow-head.json") &
head_pid=$!
timeout 10 tail --pid="$head_pid" -f /dev/null ||
  fail "--status --json --follow | head -n 1 still runs after 10 s"
check_document "$out/follow-head.json" || fail "--follow | head -n 1 printed another document"

# A follower prints the document now, and again once 「手動更新」 brings new figures: the feed
# now publishes its own file of 16:10.
"${command[@]}" --status --json --follow >"$out/follow.jsonl" 2>"$out/follow.err" &
follow_pid=$!
pids+=("$follow_pid")
lines_at_least() { [ "$(grep -c . "$out/follow.jsonl")" -ge "$1" ]; }
await 100 lines_at_least 1 || fail "the follower printed nothing"
head -n 1 "$out/follow.jsonl" >"$out/follow-1.json"
check_document "$out/follow-1.json" || fail "the follower's first line is another document"
# The feed started first.
kill "${pids[0]}"
wait "${pids[0]}" 2>/dev/null || true
mv "$out/feed.log" "$out/feed-1.log"
start_feed --now 2026-02-05T16:10:00+09:00 --log
requests_before=$(requests)
# 「手動更新」 lies below the menu bar at the right of the usage figures.
xdotool mousemove --window "$main" 342 140 click 1
await 300 lines_at_least 2 || fail "no new line after 手動更新 (feed requests: $(requests))"
[ "$(requests)" -gt "$requests_before" ] || fail "手動更新 downloaded nothing"
sed -n 2p "$out/follow.jsonl" >"$out/follow-2.json"
python3 - "$out/follow-2.json" <<'PY' || fail "the follower's second line is not the new file's"
import json, sys
document = json.load(open(sys.argv[1], encoding='utf-8'))
seen = {k: document[k] for k in ('updated', 'usage_time', 'supply_mw', 'area')}
if seen != {'updated': '2026-02-05T16:10:00+09:00', 'usage_time': '15:00〜16:00',
            'supply_mw': 48600, 'area': 'tokyo'}:
    sys.exit(f'second line {seen}')
PY
# The followers outlive the program and follow its next start.
follow_before=$(grep -c . "$out/follow.jsonl") early_before=$(grep -c . "$out/follow-early.jsonl")
kill "$app_pid"
wait "$app_pid" 2>/dev/null || true
sleep 2
kill -0 "$follow_pid" 2>/dev/null || fail "the follower ended with the program: $(cat "$out/follow.err")"
"${command[@]}" >"$out/kapparo-2.log" 2>&1 &
app_pid=$!
pids+=("$app_pid")
await 300 lines_at_least $((follow_before + 1)) ||
  fail "the follower did not follow the program's next start"
await 300 early_lines_at_least $((early_before + 1)) || fail "the early follower did not follow the program's next start"

# Killed, the program leaves its socket with no one listening: a query does its own refresh at
# once, as quickly as with no socket at all (not the 2 s it gives a program that does not answer).
kill -9 "$app_pid"
wait "$app_pid" 2>/dev/null || true
socket=$(find "$work/runtime" -maxdepth 1 -type s -name 'kapparo-*' | head -n 1)
[ -n "$socket" ] || fail "the killed program left no socket"
timed_ms() {
  local started=$(date +%s%N)
  kapparo --status --json >"$out/$1.json" 2>"$out/$1.err" ||
    fail "--status --json ($1) failed: $(head -c 2000 "$out/$1.err")"
  echo $((($(date +%s%N) - started) / 1000000))
}
left_ms=$(timed_ms socket-left)
# Its own refresh: the feed's file of 16:10.
grep -q '"updated":"2026-02-05T16:10:00+09:00"' "$out/socket-left.json" ||
  fail "--status --json beside a killed program printed $(cat "$out/socket-left.json")"
rm -f "$socket"
none_ms=$(timed_ms no-socket)
[ "$left_ms" -lt $((none_ms + 1000)) ] ||
  fail "a killed program's socket held the query up: ${left_ms} ms, without it ${none_ms} ms"

# SIGTERM ends a follower with 0.
for pid in "$follow_pid" "$early_pid"; do
  kill -TERM "$pid"
  timeout 20 tail --pid="$pid" -f /dev/null || fail "a follower still runs after SIGTERM"
  status=0
  wait "$pid" || status=$?
  [ "$status" -eq 0 ] || fail "a follower ended with $status after SIGTERM"
done
echo "the queries read the same figures alone and beside the program, and the follower the new ones; output in $out"
