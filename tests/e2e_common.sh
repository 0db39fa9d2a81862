# Sourced first by the end-to-end scripts, whose last argument is the output folder. Outside, it
# empties that folder and runs the script again inside Xvfb on a private session bus, with
# --inside before the arguments; inside, it drops that word and gives a scratch folder, the
# background processes stopped at exit, waiting and failing, and the desktop the program runs in
# (the sample feed, trayer as tray host, the notification service, or that service alone), once the script has set $out,
# $feed, $notifier and $port.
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
# Waits up to $1 tenths of a second for the command to succeed.
await() {
  local tenths=$1
  shift
  for _ in $(seq "$tenths"); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
  return 1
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
