#!/usr/bin/env bash
# Starts and stops the Wine environment of a test run:
#   wine-fixture.sh start|stop <build dir>
# start: a throw-away prefix copied from a template made once per build tree,
# an Xvfb display whose number Xvfb picks itself, a persistent wineserver and
# a desktop process kept alive for the whole run, so that each test program
# starts in well under a second; and a private print server with one PDF
# queue, which Wine takes over into a prefix only when the prefix is made.
set -euo pipefail
action=$1
build=$(cd "$2" && pwd)
. "$(dirname "$0")/wine-env.sh" "$build"
template=$wine_root/template

printer=$(dirname "$0")/../../scripts/printer.sh

stop() {
  bash "$printer" stop "$printer_root" || true
  if [ -d "$WINEPREFIX" ]; then
    "$WINESERVER" -k >/dev/null 2>&1 || true
    "$WINESERVER" -w >/dev/null 2>&1 || true
  fi
  if [ -f "$wine_root/xvfb.pid" ]; then
    kill "$(cat "$wine_root/xvfb.pid")" 2>/dev/null || true
    rm -f "$wine_root/xvfb.pid"
  fi
  rm -f "$wine_root/display"
}

make_template() {
  rm -rf "$template" "$template.new"
  mkdir -p "$HOME"
  WINEPREFIX=$template.new "$WINE" wineboot -i >/dev/null 2>&1
  # A virtual desktop gives windows frames and one desktop that every test
  # process shares; no crash dialogs.
  WINEPREFIX=$template.new "$WINE" reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
  WINEPREFIX=$template.new "$WINE" reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1024x768 /f >/dev/null 2>&1
  WINEPREFIX=$template.new "$WINE" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
  WINEPREFIX=$template.new "$WINESERVER" -w
  # Made while the print server ran: the prefix knows the printer.
  if [ -S "$printer_root/cups.sock" ]; then touch "$template.new/printer"; fi
  mv "$template.new" "$template"
}

case $action in
start)
  stop
  mkdir -p "$wine_root" "$HOME"
  bash "$printer" start "$printer_root" file
  if [ ! -f "$template/system.reg" ] ||
     { [ -S "$printer_root/cups.sock" ] && [ ! -f "$template/printer" ]; }; then
    make_template
  fi
  rm -rf "$WINEPREFIX"
  cp -a "$template" "$WINEPREFIX"
  # The test programs' scratch files are named by Wine's process numbers,
  # which a fresh prefix hands out the same way every run: an earlier run's
  # files would stand where a test expects to make new ones.
  rm -rf "$build/testtmp" 2>/dev/null || true
  mkdir -p "$build/testtmp"
  exec 3>"$wine_root/display"
  setsid Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 3>&3 &
  echo $! > "$wine_root/xvfb.pid"
  exec 3>&-
  for _ in $(seq 100); do [ -s "$wine_root/display" ] && break; sleep 0.1; done
  [ -s "$wine_root/display" ] || { echo "Xvfb did not start"; exit 1; }
  export DISPLAY=:$(cat "$wine_root/display")
  setsid "$WINESERVER" -p >/dev/null 2>&1 </dev/null
  "$WINE" wineboot >/dev/null 2>&1 </dev/null
  # Start the desktop process here, detached from ctest's output pipe: if a
  # test program started it, it would inherit that pipe and ctest would wait
  # for it. The keep-alive keeps it up for the whole run.
  setsid "$WINE" explorer /desktop=Default,1024x768 >/dev/null 2>&1 </dev/null &
  setsid "$WINE" cmd /c "ping -n 100000 127.0.0.1 >nul" >/dev/null 2>&1 </dev/null &
  echo "wine prefix $WINEPREFIX on display $DISPLAY"
  ;;
stop)
  stop
  ;;
*)
  echo "usage: wine-fixture.sh start|stop <build dir>" >&2
  exit 2
  ;;
esac
