#!/usr/bin/env bash
# The real program's command line: --help and --version print and end with 0, anything unknown
# prints the help to standard error and ends with 2; none of them needs a display or leaves a
# file behind (the home, config, runtime and temporary folders all stay empty).
#
#   commandline.sh KAPPARO
set -euo pipefail
app=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
mkdir -p "$work/home" "$work/config" "$work/runtime" "$work/tmp"
chmod 700 "$work/runtime"

# run EXPECTED-STATUS ARGS...: the program in the scratch folders, without a display.
run() {
  local expected=$1 status=0
  shift
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$work/home" \
    XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" TMPDIR="$work/tmp" \
    LC_ALL=C.UTF-8 timeout 20 "$app" "$@" >"$work/out" 2>"$work/err" || status=$?
  [ "$status" -eq "$expected" ] || fail "kapparo $* ended with $status, not $expected: $(cat "$work/err")"
}

for help in --help -h; do
  run 0 "$help"
  grep -q -- '--version' "$work/out" || fail "kapparo $help printed no help"
  [ ! -s "$work/err" ] || fail "kapparo $help wrote to standard error: $(cat "$work/err")"
done
for version in --version -v; do
  run 0 "$version"
  [ "$(cat "$work/out")" = "Kapparo 0.51" ] || fail "kapparo $version printed: $(cat "$work/out")"
done
for wrong in --bogus -x stray; do
  run 2 "$wrong"
  [ ! -s "$work/out" ] || fail "kapparo $wrong wrote to standard output"
  grep -q -- '--help' "$work/err" || fail "kapparo $wrong did not print the help to standard error"
done
left=$(find "$work/home" "$work/config" "$work/runtime" "$work/tmp" -mindepth 1)
[ -z "$left" ] || fail "files were made: $left"
echo "help, version and mistakes answered; no file made"
