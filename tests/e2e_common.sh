# Sourced first by the end-to-end scripts, whose last argument is the output folder. Outside, it
# empties that folder and runs the script again inside Xvfb on a private session bus, with
# --inside before the arguments; inside, it drops that word and gives a scratch folder, the
# background processes stopped at exit, waiting and failing, and the desktop the program runs in
# (the sample feed, trayer as tray host, the notification service, or that service alone), once the script has set $out,
# $feed, $notifier and $port. A script that runs a desktop of its own sets own_desktop=1 before
# and takes the helpers that need no X display alone.
if [ -z "${own_desktop:-}" ]; then
  if [ "${1:-}" != --inside ]; then
    rm -rf "${!#}" && mkdir -p "${!#}"
    # -noreset: otherwise the server resets each time its last client leaves, and a client still
    # connecting then (trayer, while a probe of the test disconnects) finds no display.
    exec xvfb-run -a -s "-screen 0 1024x768x24 -noreset" dbus-run-session -- bash "$0" --inside "$@"
  fi
  shift

  work=$(mktemp -d)
  pids=()
  cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
  }
  trap cleanup EXIT
  fail() {
    echo "FAIL: $*" >&2
    import -window root "$out/failure.png" 2>/dev/null || true
    exit 1
  }
fi
# Waits up to $1 tenths of a second for the command to succeed.
await() {
  local tenths=$1
  shift
  for _ in $(seq "$tenths"); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
  return 1
}

# A preference file at $1 with no group for the places, the window shown at start or not ($2: on
# or off), hourly figures.
write_prefs() {
  mkdir -p "$(dirname "$1")"
  printf '%s\r' '<prefversion>1</prefversion>' '<period>5</period>' '<growlon>1</growlon>' \
    '<growlmode>2</growlmode>' '<proxyon>0</proxyon>' '<proxyserver></proxyserver>' \
    '<proxyport></proxyport>' '<place1name>自宅</place1name>' '<place1group>なし</place1group>' \
    '<place2name>自宅</place2name>' '<place2group>なし</place2group>' \
    '<place3name>自宅</place3name>' '<place3group>なし</place3group>' '<place1use>1</place1use>' \
    '<place2use>1</place2use>' '<place3use>1</place3use>' "<windowonoff>$2</windowonoff>" \
    '<tepcomode>hour</tepcomode>' >"$1"
}

# Waits for the program started last ($app_pid) to end after what $1 says was done, and fails
# unless it ends with 0.
ends_with_zero() {
  local status=0
  timeout 20 tail --pid="$app_pid" -f /dev/null || fail "kapparo still runs after $1"
  wait "$app_pid" || status=$?
  [ "$status" -eq 0 ] || fail "kapparo ended with exit code $status"
}

# The number of the program's windows on screen, its menus included.
shown_windows() {
  xdotool search --onlyvisible --classname '^kapparo$' 2>/dev/null | wc -l
}
# Waits up to $1 tenths of a second for the number of the program's windows on screen to differ
# from $2: a menu has opened or closed.
await_windows_other_than() {
  local tenths=$1 before=$2
  for _ in $(seq "$tenths"); do [ "$(shown_windows)" -ne "$before" ] && return 0; sleep 0.1; done
  return 1
}
# Waits up to $1 tenths of a second until two views of the screen in a row are the same: what was
# asked for has been painted.
await_still() {
  local previous='' current
  for _ in $(seq "$1"); do
    current=$(import -window root rgb:- 2>/dev/null | md5sum)
    [ "$current" = "$previous" ] && return 0
    previous=$current
    sleep 0.1
  done
  return 1
}

# The sample feed on $port with the options given, its output in $out/feed.log.
start_feed() {
  "$feed" --port "$port" "$@" >"$out/feed.log" 2>&1 &
  pids+=($!)
  await 100 grep -q '^http' "$out/feed.log" || fail "the sample feed did not start on port $port"
}

# $home: a home of the program's own for Tokyo's area (hourly figures, notifications on, the window
# shown at start), with its runtime folder.
tokyo_home() {
  home=$work/home
  mkdir -p "$home/.config" "$work/runtime"
  chmod 700 "$work/runtime"
  printf '%s\r' '<period>60</period>' '<growlon>1</growlon>' '<growlmode>2</growlmode>' \
    '<tepcomode>hour</tepcomode>' '<windowonoff>on</windowonoff>' \
    >"$home/.config/com.brisklane.Kapparo.pref"
  printf '<area>tokyo</area>\r' >"$home/.config/com.brisklane.Kapparo.area.pref"
}

# trayer as tray host, and the notification service writing to $out/notifications.jsonl.
start_desktop() {
  trayer --edge top --align right --widthtype request --height 28 --SetDockType true \
    --transparent false --tint 0x303030 >"$out/trayer.log" 2>&1 &
  pids+=($!)
  await 100 xdotool search --classname '^panel$' || fail "trayer did not start (its output: $out/trayer.log)"
  start_notifier
}

# The notification service alone, writing to $out/notifications.jsonl.
start_notifier() {
  "$notifier" "$out/notifications.jsonl" >"$work/notifier.out" 2>&1 &
  pids+=($!)
  await 100 grep -q '^ready' "$work/notifier.out" || fail "the notification service did not start"
}

# The program's windows titled as the main window, by size: the main window, or a message box.
windows() {
  local id
  for id in $(xdotool search --onlyvisible --name '^Kapparo for Mac' 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$id")"
    if [ "$1" = main ] && [ "$WIDTH" -ge 300 ] && [ "$HEIGHT" -ge 300 ]; then echo "$id"; fi
    if [ "$1" = box ] && { [ "$WIDTH" -lt 300 ] || [ "$HEIGHT" -lt 300 ]; }; then echo "$id"; fi
  done
}
shown() { [ -n "$(windows "$1")" ]; }

# The sample feed at 14:30 and the notification service on a desktop without an XEmbed tray host,
# and a home ($home) whose preferences hide the window at start.
start_without_tray_host() {
  start_feed --time 14:30 --log
  start_notifier
  xdotool search --classname '^panel$' >/dev/null 2>&1 && fail "an XEmbed tray host runs"
  home=$work/home
  write_prefs "$home/.config/com.brisklane.Kapparo.pref" off
}

# With the program started as "${kapparo[@]}" (an array the script sets) and $work its folder:
# Prints the keys given of the running program's document, as JSON, to compare with one written
# out; fails when the query fails.
status_of() {
  "${kapparo[@]}" --status --json >"$work/status.json" || return 1
  python3 - "$work/status.json" "$@" <<'PY'
import json, sys
document = json.load(open(sys.argv[1], encoding='utf-8'))
seen = {}
for path in sys.argv[2:]:
    value = document
    for key in path.split('.'):
        value = value.get(key) if isinstance(value, dict) else None
    seen[path] = value
print(json.dumps(seen, ensure_ascii=False, sort_keys=True))
PY
}
# Waits up to $1 seconds for the command to succeed (each query takes a while in the sanitizer
# build, so the wait counts the clock, not the tries).
within() {
  local until=$(($(date +%s) + $1))
  shift
  while [ "$(date +%s)" -le "$until" ]; do "$@" >/dev/null 2>&1 && return 0; sleep 0.5; done
  return 1
}
