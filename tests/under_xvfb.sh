#!/usr/bin/env bash
# Runs the command on an X display of its own. Xvfb picks a free display number itself
# (-displayfd), so that runs side by side on one machine never take the same one.
#
#   under_xvfb.sh COMMAND [ARGUMENT...]
set -euo pipefail
dir=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$dir/display" 2>"$dir/xvfb.log" &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true; rm -rf "$dir"' EXIT
for _ in $(seq 100); do
  [ -s "$dir/display" ] && break
  sleep 0.1
done
display=$(head -n 1 "$dir/display")
[ -n "$display" ] || { echo "Xvfb did not start: $(cat "$dir/xvfb.log")" >&2; exit 1; }
status=0
DISPLAY=:$display "$@" || status=$?
exit "$status"
