#!/usr/bin/env bash
# Runs the real kapparo for Tokyo's area against the sample feed's tight day (tomorrow's
# wide-area reserve margin under 3 % in the late afternoon), under Xvfb with trayer and the
# stand-alone notification service, and checks the supply alert the user receives; the main
# window with its outlook panel and the alert are kept as screenshots.
#
#   supply_e2e.sh KAPPARO FEED NOTIFICATION_SERVICE PORT OUTPUT_DIR
set -euo pipefail
source "$(dirname "$0")/e2e_common.sh"
app=$1 feed=$2 notifier=$3 port=$4 out=$5

start_feed --tight --log
start_desktop

home=$work/home
mkdir -p "$home/.config"
# Figure notifications off: the alert is a setting of its own.
printf '%s\r' '<growlon>0</growlon>' '<tepcomode>hour</tepcomode>' \
  >"$home/.config/com.brisklane.Kapparo.pref"
printf '<area>tokyo</area>\r' >"$home/.config/com.brisklane.Kapparo.area.pref"
env HOME="$home" XDG_CONFIG_HOME="$home/.config" QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8 \
  "$app" </dev/null >"$out/kapparo.log" 2>&1 &
app_pid=$!

await 300 grep -q 'downloadCsv' "$out/feed.log" || fail "no reserve download reached the feed"
await 300 test -s "$out/notifications.jsonl" || fail "no alert arrived"
await 100 xdotool search --onlyvisible --name '^Kapparo for Mac（東京エリア）$' ||
  fail "the main window is not shown"

python3 - "$out/notifications.jsonl" <<'PY' || fail "the alert is not the tight day's"
import json, sys
received = [json.loads(l) for l in open(sys.argv[1], encoding='utf-8') if l.strip()]
# Today's figures follow the hour the test runs at; tomorrow's margin is the tight day's.
alerts = [n for n in received if n['summary'] == '需給警告：警報の水準（明日）']
if len(alerts) != 1:
    sys.exit(f'received {received}')
alert = alerts[0]
if '広域予備率 2.81%（17:30〜18:00・東京）' not in alert['body'].split('\n'):
    sys.exit(f'body {alert["body"]!r}')
if alert['app_name'] != 'Kapparo for Mac':
    sys.exit(f'sent as {alert["app_name"]!r}')
if alert['expire_timeout'] != 0 or alert['hints'].get('urgency') != 2:
    sys.exit(f'not critical: {alert}')
PY

# The reserve download is asked for after the demand file, with the dates' slashes encoded.
grep -E '^GET /kks-web-public/download/downloadCsv\?jhSybt=02&tgtYmdFrom=[0-9]{4}%2F[0-9]{2}%2F[0-9]{2}&tgtYmdTo=[0-9]{4}%2F[0-9]{2}%2F[0-9]{2}$' \
  "$out/feed.log" >/dev/null || fail "the reserve download's address is not as expected:
$(grep downloadCsv "$out/feed.log")"
main=$(xdotool search --onlyvisible --name '^Kapparo for Mac（東京エリア）$' | head -n 1)
import -window "$main" "$out/outlook-panel.png"
import -window root "$out/screen.png"
kill "$app_pid"
wait "$app_pid" 2>/dev/null || true
echo "the tight day's alert arrived as expected; output in $out"
