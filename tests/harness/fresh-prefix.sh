#!/usr/bin/env bash
# Runs one Windows test program in a fresh Wine prefix of its own, copied
# from the test run's template, on the test run's display:
#   fresh-prefix.sh <build dir> <name> <program.exe> [arguments]
# The installer tests change the machine-wide registry and the Start menu;
# they get a machine of their own, thrown away afterwards.
# ORV_LOGPIXELS, when set, is the screen resolution in dots per inch of that
# machine (Wine reads it from the user's desktop settings as each process
# starts), so a test sees the screen scaled without touching the prefix the
# other tests share.
set -u
build=$(cd "$1" && pwd)
name=$2
shift 2
. "$(dirname "$0")/../harness/wine-env.sh" "$build"
template=$wine_root/template
[ -f "$template/system.reg" ] || { echo "no prefix template: the wine fixture did not run"; exit 1; }
export WINEPREFIX=$wine_root/fresh-$name
stop() {
  "$WINESERVER" -k >/dev/null 2>&1 || true
  "$WINESERVER" -w >/dev/null 2>&1 || true
}
[ -d "$WINEPREFIX" ] && stop
rm -rf "$WINEPREFIX"
cp -a "$template" "$WINEPREFIX"
setsid "$WINESERVER" -p >/dev/null 2>&1 </dev/null
if [ -n "${ORV_LOGPIXELS:-}" ]; then
  "$WINE" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$ORV_LOGPIXELS" /f \
    >/dev/null 2>&1 </dev/null
fi
"$WINE" wineboot >/dev/null 2>&1 </dev/null
# The desktop process, detached from ctest's output pipe (see wine-fixture.sh).
# A scaled screen has as many more pixels: 1024 x 768 at 100 %.
dpi=${ORV_LOGPIXELS:-96}
desktop=$((1024 * dpi / 96))x$((768 * dpi / 96))
setsid "$WINE" explorer /desktop=Default,"$desktop" >/dev/null 2>&1 </dev/null &
out=$(mktemp "$wine_root/run.XXXXXX")
"$WINE" "$@" >"$out" 2>&1
rc=$?
cat "$out"
rm -f "$out"
stop
rm -rf "$WINEPREFIX"
exit $rc
