#!/usr/bin/env bash
# Builds the Debian package, unpacks it into a scratch root and starts the unpacked program once
# offscreen: it must stay up until stopped and read its pictures from the installed resources.
set -euo pipefail
build=$1
source=$2
work=$(mktemp -d)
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

# A first start with an empty home: no preference file, servers out of reach.
mkdir -p "$work/home/.config"
status=0
env HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" QT_QPA_PLATFORM=offscreen \
  strace -f -qq -e trace=openat -o "$work/trace" timeout -s TERM 15 "$root/usr/bin/kapparo" || status=$?
[ "$status" -eq 124 ] || fail "the installed program ended by itself with status $status"
if [ -f "$source/resources/back.png" ]; then
  grep -E "\"$root/usr/share/kapparo/resources/back(@2x)?\.png\", O_RDONLY[^)]*\) = [0-9]+" "$work/trace" >/dev/null ||
    fail "the installed program did not open its pictures"
fi
echo "installed program ran and opened $(grep -cE "$root/usr/share/kapparo/resources/[^\"]*\.png\", O_RDONLY[^)]*\) = [0-9]" "$work/trace") pictures"
