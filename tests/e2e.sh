#!/usr/bin/env bash
# Runs the real kapparo as a person would and checks what they would see, from outside the
# process: under Xvfb with trayer as tray host, on a private session bus with the stand-alone
# notification service, against the sample feed, in a temporary home whose preference file
# sets groups for all three places.
#
#   e2e.sh KAPPARO FEED NOTIFICATION_SERVICE PORT OUTPUT_DIR
#
# OUTPUT_DIR keeps the screenshot, the feed's request log, the notifications and the app's output.
set -euo pipefail
source "$(dirname "$0")/e2e_common.sh"
app=$1 feed=$2 notifier=$3 port=$4 out=$5

# Figures up to a fixed afternoon time: at any hour of the test run the file has complete hours.
start_feed --time 14:30 --log --record "$work/demand.csv"
start_desktop

home=$work/home
pref=$home/.config/com.brisklane.Kapparo.pref
mkdir -p "$home/.config"
printf '%s\r' '<prefversion>1</prefversion>' '<period>5</period>' '<growlon>1</growlon>' \
  '<growlmode>2</growlmode>' '<proxyon>0</proxyon>' '<proxyserver></proxyserver>' \
  '<proxyport></proxyport>' '<place1name>自宅</place1name>' '<place1group>1A</place1group>' \
  '<place2name>勤務先</place2name>' '<place2group>3B</place2group>' \
  '<place3name>家族</place3name>' '<place3group>5E</place3group>' '<place1use>1</place1use>' \
  '<place2use>1</place2use>' '<place3use>1</place3use>' '<windowonoff>on</windowonoff>' \
  '<tepcomode>hour</tepcomode>' >"$pref"
cp "$pref" "$work/pref.before"

# Starts kapparo in the temporary home, its output into the file $1, extra environment after it.
start_app() {
  local log=$1
  shift
  env HOME="$home" XDG_CONFIG_HOME="$home/.config" QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8 "$@" \
    "$app" >"$log" 2>&1 &
  app_pid=$!
}
start_app "$out/kapparo.log"

# The first refresh is complete once the notification has arrived and the tray icon is docked.
await 300 grep -q 'juyo-j.csv' "$out/feed.log" || fail "no demand request reached the feed"
await 100 test -s "$out/notifications.jsonl" || fail "no notification arrived"
await 100 xdotool search --onlyvisible --name '^Kapparo for Mac$' ||
  fail "the main window is not shown"
panel=$(xdotool search --classname '^panel$' | head -n 1)
# The tray item's window has the program's class; its name is no title anyone sees.
tray_item() { xwininfo -id "$panel" -tree | awk '/\("kapparo" "Kapparo"\)/{print $1; exit}'; }
await 100 bash -c "xwininfo -id $panel -tree | grep -qF '(\"kapparo\" \"Kapparo\")'" ||
  fail "the tray item is not docked in the tray"
await_still 100 || fail "the screen did not settle after the first refresh"
import -window root "$out/screen.png"

expected_requests='HEAD /apps/kapparo/attribute.text
GET /apps/kapparo/attribute.text
GET /v1.01/TGL/
HEAD /forecast/html/images/juyo-j.csv
GET /forecast/html/images/juyo-j.csv'
# Whether a header-only request reaches the server before the GET that follows it is the HTTP
# client's business, so each pair may arrive either way round; the pairs keep their order.
actual_requests=$(grep -E '^(HEAD|GET) ' "$out/feed.log" | head -n 5)
normalise() { sed -E 'N;s/^(GET) ([^\n]*)\n(HEAD) \2$/\3 \2\n\1 \2/;P;D'; }
[ "$(normalise <<<"$actual_requests")" = "$expected_requests" ] ||
  fail "requests in another order:
$actual_requests"

python3 - "$work/demand.csv" "$out/notifications.jsonl" <<'EOF' || fail "the notification does not match the feed's figures"
import json, re, struct, sys
lines = open(sys.argv[1], 'rb').read().decode('cp932').split('\r\n')
capacity = int(lines[2].split(',')[0])
rows = [m for m in (re.fullmatch(r'\d{4}/\d+/\d+,(\d+):(\d\d),(\d+),\d+', l) for l in lines) if m]
hour, minute, demand = next((int(h), m, int(d)) for h, m, d in (r.groups() for r in reversed(rows)) if int(d) > 0)
percent = struct.unpack('f', struct.pack('f', demand / capacity * 100))[0]
expected = {'summary': f'{(hour + 1) % 24}:{minute}の情報：{percent:.2f}% 使用',
            'body': f'\u3000使用電気量：{demand}万kW\n最大供給見込：{capacity}万kW'}
received = [json.loads(l) for l in open(sys.argv[2], encoding='utf-8') if l.strip()]
if len(received) != 1 or {k: received[0][k] for k in expected} != expected:
    print('expected', expected, '\nreceived', received, file=sys.stderr)
    sys.exit(1)
EOF

# Qt's own texts come from its Japanese catalogue, which the program keeps mapped.
grep -q '/qtbase_ja\.qm$' "/proc/$app_pid/maps" || fail "Qt's Japanese translations are not loaded"

# The titles the window system shows for the program's windows, one per line.
titles() {
  xdotool search --onlyvisible --classname '^kapparo$' 2>/dev/null | while read -r id; do
    xdotool getwindowname "$id"
  done
}
# Whether a window has exactly this title; every listing that shows it is kept in titles.txt.
has_title() {
  titles >"$work/titles.now"
  grep -qxF "$1" "$work/titles.now" && cat "$work/titles.now" >>"$out/titles.txt"
}
main=$(xdotool search --onlyvisible --name '^Kapparo for Mac$' | head -n 1)
# Chooses the nth entry of the menu "システム" (separators are skipped). Without a window
# manager the last window shown lies on top, so the main window is raised first.
choose() {
  xdotool windowraise "$main"
  local before
  before=$(shown_windows)
  xdotool mousemove --window "$main" 30 10 click 1
  await_windows_other_than 50 "$before" || fail "the menu システム did not open"
  for _ in $(seq "$1"); do xdotool key Down; done
  xdotool key Return
}
choose 1 # このソフトについて
await 100 has_title '名称未設定' || fail "no window titled 名称未設定; titles:
$(titles)"
choose 3 # 環境設定
await 100 has_title '環境設定' || fail "no window titled 環境設定; titles:
$(titles)"
# The proxy field's context menu, with Qt's texts: tick the proxy box, type into the field and
# select the text, then right-click it. Nothing is saved.
prefs=$(xdotool search --onlyvisible --name '^環境設定$' | head -n 1)
xdotool mousemove --window "$prefs" 190 85 click 1
await_still 50 || fail "the preferences window did not settle after ticking the proxy box"
xdotool mousemove --window "$prefs" 400 111 click 1
xdotool type --delay 20 proxy.example
xdotool key ctrl+a
before=$(shown_windows)
xdotool mousemove --window "$prefs" 400 111 click 3
await_windows_other_than 50 "$before" || fail "the proxy field's context menu did not open"
await_still 50 || fail "the context menu did not settle"
import -window root "$out/context-menu.png"
xdotool key Escape
await_windows_other_than 50 "$((before + 1))" || fail "the context menu did not close"
await_still 50 || fail "the windows did not settle after the context menu closed"
import -window root "$out/windows.png"

# Chooses "終了", the last entry of the tray item's menu, and waits for the program to end.
quit_from_tray() {
  local before
  before=$(shown_windows)
  xdotool mousemove --window "$(tray_item)" 8 8 click 3
  await_windows_other_than 50 "$before" || fail "the tray item's menu did not open"
  await_still 50 || fail "the tray item's menu did not settle"
  import -window root "$1"
  xdotool key Up Return
  ends_with_zero 終了
}
quit_from_tray "$out/menu.png"
cmp -s "$pref" "$work/pref.before" || fail "the preference file changed"

# A second run for the forecast window. Its web engine draws through OpenGL, here Mesa's software
# driver, which is unloaded before the leak check can name it; so this run alone does not check
# for leaks, and the web engine's mismatched deletes (its own code) are not reported. The engine
# refuses to start as root with its sandbox; tests only.
forecast_env=(ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0:new_delete_type_mismatch=0")
[ "$(id -u)" -ne 0 ] || forecast_env+=(QTWEBENGINE_DISABLE_SANDBOX=1)
start_app "$out/kapparo-forecast.log" "${forecast_env[@]}"
await 300 bash -c "xwininfo -id $panel -tree | grep -qF '(\"kapparo\" \"Kapparo\")'" ||
  fail "the second run's tray item is not docked in the tray"
await 100 has_title 'Kapparo for Mac' || fail "the second run's main window is not shown"
main=$(xdotool search --onlyvisible --name '^Kapparo for Mac$' | head -n 1)
# The forecast button lies 30 pixels above the bottom edge of the expanded window.
eval "$(xdotool getwindowgeometry --shell "$main")"
xdotool mousemove --window "$main" 139 $((HEIGHT - 30)) click 1
await 300 has_title '東京電力' || fail "no window titled 東京電力; titles:
$(titles)"
# The page is drawn once the sample page's text can be seen; the web engine paints on its own.
await_still 200 || fail "the forecast window did not settle"
import -window root "$out/forecast.png"
quit_from_tray "$out/menu-forecast.png"

grep -qxF 'Kapparo for Mac' "$out/titles.txt" || fail "the main window's title changed"
! grep -F ' — ' "$out/titles.txt" || fail "a window title carries a second name"
echo "requests, notification, window titles, screenshots and quit as expected; output in $out"
