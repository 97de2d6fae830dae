#!/usr/bin/env bash
# Builds the x86_64 Windows editor and starts it under wine64. Without a
# display it runs on a virtual one (Xvfb), saves a screenshot and says where.
set -euo pipefail
. "$(dirname "$0")/common.sh"
setup_machine
mkdir -p "$build_root"
# The program and what it loads; the tests are the other command's.
# shellcheck disable=SC2086
ORV_TARGETS=Orvscan configure_and_build win64 $(win_args x86_64) -DCMAKE_BUILD_TYPE=RelWithDebInfo

run=$build_root/run
mkdir -p "$run/home"
export WINEPREFIX=$run/prefix WINEDEBUG=-all HOME=$run/home
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree,mshtml="
wine=/usr/lib/wine/wine64
exe=$build_root/win64/bin/Orvscan.exe
# A PDF printer of the run's own: File > Print writes a PDF into ~/PDF (the
# CUPS-PDF backend needs root; otherwise the job's PostScript lands in
# $run/printer/out/job). Wine learns of it when the prefix is made.
printer_mode="file"
[ "$(id -u)" = 0 ] && printer_mode=pdf
bash "$top/scripts/printer.sh" start "$run/printer" "$printer_mode" || true
export CUPS_SERVER=$run/printer/cups.sock
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "== preparing the Wine prefix"
  "$wine" wineboot -i >/dev/null 2>&1
  # One framed virtual desktop, so windows look as they do on Windows even
  # without a window manager.
  "$wine" reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
  "$wine" reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1024x768 /f >/dev/null 2>&1
  /usr/lib/wine/wineserver -w
fi

if [ -n "${DISPLAY:-}" ]; then
  "$wine" "$exe" "$@" || true
  bash "$top/scripts/printer.sh" stop "$run/printer"
  exit 0
fi

exec 3>"$run/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
exec 3>&-
for _ in $(seq 100); do [ -s "$run/display" ] && break; sleep 0.1; done
export DISPLAY=:$(cat "$run/display")
cleanup() {
  /usr/lib/wine/wineserver -k 2>/dev/null || true
  kill $xvfb 2>/dev/null || true
  bash "$top/scripts/printer.sh" stop "$run/printer"
}
trap cleanup EXIT
"$wine" "$exe" "$@" &
editor=$!
sleep "${ORV_SCREENSHOT_DELAY:-10}"
shot=$run/screenshot.png
xwd -root -silent | /usr/bin/convert xwd:- "$shot"
echo "The editor runs on virtual display $DISPLAY; screenshot: $shot"
if [ -t 0 ]; then
  echo "Press Ctrl+C to stop it."
  wait $editor || true
fi
