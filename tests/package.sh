#!/usr/bin/env bash
# Builds the Debian package, checks it with Debian's tools (lintian, desktop-file-validate,
# appstreamcli), unpacks it into a scratch root and starts the unpacked program once offscreen: it
# must stay up until stopped and read its pictures from the installed resources.
set -euo pipefail
build=$1
source=$2
# The program names its files by its own resolved path: resolve the scratch folder the same way.
work=$(cd "$(mktemp -d)" && pwd -P)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack did not build the package"; }
debs=("$work"/out/*.deb)
[ -f "${debs[0]}" ] || fail "no .deb produced"
dpkg-deb --field "${debs[0]}" Package Version Depends
# Qt's TLS plugin opens OpenSSL only at run time: https needs it named.
dpkg-deb --field "${debs[0]}" Depends | grep -qw libssl3 || fail "the package does not depend on libssl3"

root=$work/root
dpkg -x "${debs[0]}" "$root"
expected=(usr/bin/kapparo usr/share/applications/kapparo.desktop)
[ -f "$source/resources/back.png" ] && expected+=(usr/share/kapparo/resources/back.png)
[ -f "$source/resources/kapparo.png" ] && expected+=(usr/share/icons/hicolor/256x256/apps/kapparo.png)
for f in "${expected[@]}"; do
  [ -e "$root/$f" ] || fail "package lacks /$f"
done
grep -qx 'Exec=kapparo' "$root/usr/share/applications/kapparo.desktop" || fail "desktop entry runs something else"
grep -qx 'Icon=kapparo' "$root/usr/share/applications/kapparo.desktop" || fail "desktop entry names another icon"

# Installing starts nothing: the only maintainer scripts are CPack's ldconfig calls (for the
# chart's module under /usr/lib), and nothing goes into the system's autostart folder.
dpkg-deb -e "${debs[0]}" "$work/control"
for script in preinst postinst prerm postrm; do
  [ -f "$work/control/$script" ] || continue
  ! grep -vE '^(#!/bin/sh|set -e|if \[ "\$1" = "(configure|remove)" \]; then|[[:space:]]*ldconfig|fi|)$' \
    "$work/control/$script" || fail "the $script script does more than ldconfig"
done
! dpkg-deb --contents "${debs[0]}" | grep -F './etc/xdg/autostart' ||
  fail "the package starts the program at every login"

# Debian's own checks: lintian finds no error in the package (its warnings are listed), the menu
# entry and the software centres' description are valid, and the manual page reads without a
# warning.
lintian --fail-on error --tag-display-limit 0 "${debs[0]}" >"$work/lintian.log" 2>&1 ||
  { cat "$work/lintian.log"; fail "lintian reports errors (or did not run)"; }
echo "lintian: $(grep -c '^W: ' "$work/lintian.log" || true) warnings"
cat "$work/lintian.log"
desktop-file-validate "$root/usr/share/applications/kapparo.desktop" ||
  fail "desktop-file-validate rejects the menu entry"
metainfo=$root/usr/share/metainfo/com.brisklane.Kapparo.metainfo.xml
[ -f "$metainfo" ] || fail "package lacks the AppStream file"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli rejects the AppStream file"
grep -qF '<launchable type="desktop-id">kapparo.desktop</launchable>' "$metainfo" ||
  fail "the AppStream file does not launch the menu entry"
manpage=$root/usr/share/man/man1/kapparo.1.gz
[ -f "$manpage" ] || fail "package lacks the manual page"
manwarnings=$(zcat "$manpage" | LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l - 2>&1 >/dev/null)
[ -z "$manwarnings" ] || fail "the manual page has warnings: $manwarnings"

# A first start with an empty home: no preference file, servers out of reach. The pictures load
# at the first paint, which a loaded machine can put off for a long time: wait for the picture
# file to be opened (with a generous upper bound), then let the program run on through the
# start-up sequence (each of its downloads gives up after 4 s) before stopping it. Each thread
# is traced into its own file, so that no call is split over two lines by another thread's.
resources="\"$root/usr/share/kapparo/resources/"
opened() { # opened NAME-PATTERN: the successful opens of installed pictures whose names match
  cat "$work"/trace.* 2>/dev/null | grep -F "$resources" |
    grep -E "/$1\\.png\", O_RDONLY[^)]*\\) = [0-9]+" || true
}
mkdir -p "$work/home/.config"
# The traced shell writes its own process number and becomes the program: the number is the
# program's, whatever else runs beside it.
env HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" QT_QPA_PLATFORM=offscreen \
  strace -f -ff -qq -e trace=openat -o "$work/trace" \
  sh -c 'echo $$ >"$1.tmp" && mv "$1.tmp" "$1" && exec "$2"' sh "$work/pid" "$root/usr/bin/kapparo" &
tracer=$!
app=
stop() {
  if [ -n "$app" ]; then
    kill -TERM "$app" 2>/dev/null || true
    for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$app" 2>/dev/null || true
  fi
  wait "$tracer" 2>/dev/null || true
  app=
}
trap 'stop; rm -rf "$work"' EXIT
for _ in $(seq 300); do
  [ -s "$work/pid" ] && app=$(cat "$work/pid") && break
  kill -0 "$tracer" 2>/dev/null || break
  sleep 0.1
done
[ -n "$app" ] || fail "the installed program did not start, or ended at once"
running() { kill -0 "$app" 2>/dev/null; }
if [ -f "$source/resources/back.png" ]; then
  for _ in $(seq 1200); do
    [ -n "$(opened 'back(@2x)?')" ] && break
    running || fail "the installed program ended by itself before opening its pictures"
    sleep 0.1
  done
  if [ -z "$(opened 'back(@2x)?')" ]; then
    echo "pictures and resources the program opened:" >&2
    cat "$work"/trace.* | grep -E 'kapparo|\.png' | tail -n 20 >&2 || true
    fail "the installed program did not open its pictures"
  fi
fi
for _ in $(seq 150); do
  running || fail "the installed program ended by itself"
  sleep 0.1
done
stop
echo "installed program ran and opened $(opened '[^"/]*' | wc -l) pictures"
