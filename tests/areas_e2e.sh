#!/usr/bin/env bash
# Runs the real kapparo once per area and mode against the sample feed serving each operator's
# real file at the area's own path (a build whose area base URL is the feed), under Xvfb with
# trayer and the stand-alone notification service, and checks the notification of the first
# refresh: the figures the operator's own usage column confirms, and the window's title.
#
#   areas_e2e.sh KAPPARO FEED NOTIFICATION_SERVICE PORT FIXTURES_DIR OUTPUT_DIR
set -euo pipefail
source "$(dirname "$0")/e2e_common.sh"
app=$1 feed=$2 notifier=$3 port=$4 fixtures=$5 out=$6

notifications_at_least() { [ "$(grep -c . "$out/notifications.jsonl")" -ge "$1" ]; }

declare -A files=(
  [tokyo]=tokyo_juyo-d1-j_2026-02-05_1540.csv
  [hokkaido]=hokkaido_juyo_01_2026-02-05.lf.csv
  [chubu]=chubu_juyo_cepco003_2026-02-05_1540.lf.csv
  [kansai]=kansai_juyo1_kansai_2025-12-25_1345.csv
  [shikoku]=shikoku_juyo_shikoku_2026-02-05_2055.csv
  [chugoku]=chugoku_juyo_07_2023-01-01.csv
)
given=()
for area in "${!files[@]}"; do given+=(--area-file "$area=$fixtures/${files[$area]}"); done
start_feed --log "${given[@]}"
start_desktop

# area, mode, label, the hour's published usage (- in five-minute mode), then the notification:
# the row's time, the percentage, the demand and the supply it is taken over.
cases='tokyo hour 東京エリア 86 15:00 86.99 3758 4320
tokyo 5min 東京エリア - 15:40 87.50 3759 4296
hokkaido hour 北海道エリア 86 0:00 86.93 399 459
hokkaido 5min 北海道エリア - 23:55 86.27 396 459
chubu hour 中部エリア 85 15:00 85.97 1753 2039
chubu 5min 中部エリア - 15:35 85.56 1765 2063
kansai hour 関西エリア 87 13:00 87.23 1817 2083
kansai 5min 関西エリア - 13:25 87.96 1870 2126
shikoku hour 四国エリア 75 20:00 75.97 351 462
shikoku 5min 四国エリア - 20:55 73.26 337 460
chugoku hour 中国エリア 67 0:00 67.03 557 831
chugoku 5min 中国エリア - 23:55 65.46 544 831'

n=0
while read -r area mode label usage time percent demand supply; do
  n=$((n + 1))
  home=$work/home-$n
  mkdir -p "$home/.config"
  printf '%s\r' '<growlon>1</growlon>' '<growlmode>2</growlmode>' "<tepcomode>$mode</tepcomode>" \
    >"$home/.config/com.brisklane.Kapparo.pref"
  printf '<area>%s</area>\r' "$area" >"$home/.config/com.brisklane.Kapparo.area.pref"
  env HOME="$home" XDG_CONFIG_HOME="$home/.config" QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8 \
    "$app" </dev/null >"$out/kapparo-$area-$mode.log" 2>&1 &
  app_pid=$!
  await 300 notifications_at_least "$n" ||
    fail "$area $mode: no notification arrived"
  await 100 xdotool search --onlyvisible --name "^Kapparo for Mac（$label）\$" ||
    fail "$area $mode: the main window does not name the area"
  kill "$app_pid"
  wait "$app_pid" 2>/dev/null || true

  python3 - "$out/notifications.jsonl" "$n" "$fixtures/${files[$area]}" "$mode" "$usage" "$time" \
    "$percent" "$demand" "$supply" <<'EOF' || fail "$area $mode: the notification is not the file's figure"
import json, math, sys
log, n, file, mode, usage, time, percent, demand, supply = sys.argv[1:]
received = [json.loads(l) for l in open(log, encoding='utf-8') if l.strip()][int(n) - 1]
expected = {'summary': f'{time}の情報：{percent}% 使用',
            'body': f'\u3000使用電気量：{demand}万kW\n最大供給見込：{supply}万kW'}
if {k: received[k] for k in expected} != expected:
    sys.exit(f'expected {expected}\nreceived {received}')
if mode == 'hour':
    # The hour's row in the file: its actual, its usage column (the percentage rounded down)
    # and its supply.
    rows = [l.split(',') for l in open(file, 'rb').read().decode('cp932').splitlines()]
    row = next(r for r in rows if len(r) >= 6 and r[2] == demand and r[5] == supply)
    if int(row[4]) != int(usage) or math.floor(float(percent)) != int(usage):
        sys.exit(f'usage column {row[4]}, percentage {percent}')
EOF
done <<<"$cases"

echo "$n runs of the real program showed each area's figures; output in $out"
