#!/usr/bin/env bash
# A private print server with one queue, "PDF", on the CUPS-PDF driver, so
# that File > Print works under Wine on a machine without printers:
#   printer.sh start|stop <folder> [pdf|file]
# It listens on a socket in <folder> (never on the machine's own print
# server or a port another run may hold); clients find it through
# CUPS_SERVER=<folder>/cups.sock. Mode "pdf" hands jobs to the CUPS-PDF
# backend, which writes a PDF into the user's ~/PDF (the backend must run as
# root); mode "file" writes every job's PostScript to <folder>/out/job, the
# file the tests render. Without cupsd it says so and starts nothing.
set -euo pipefail
action=$1
root=$2
mode=${3:-file}
ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd

stop() {
  if [ -f "$root/cupsd.pid" ]; then
    kill "$(cat "$root/cupsd.pid")" 2>/dev/null || true
    rm -f "$root/cupsd.pid"
  fi
}

start() {
  stop
  if [ ! -x /usr/sbin/cupsd ] || [ ! -f "$ppd" ]; then
    echo "printer.sh: cupsd or the CUPS-PDF driver is missing; no printer" >&2
    return 0
  fi
  mkdir -p "$root"/{spool,cache,log,state,tmp,out,ppd}
  # The filters run as an unprivileged user: they must reach the spool.
  chmod 755 "$root" "$root/spool"
  chmod 1777 "$root/tmp" "$root/out"
  rm -f "$root/cups.sock" "$root/out/job"
  cat > "$root/cupsd.conf" <<CONF
Listen $root/cups.sock
LogLevel warn
WebInterface No
Browsing No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order allow,deny
    Allow all
  </Limit>
</Policy>
CONF
  cat > "$root/cups-files.conf" <<CONF
ServerRoot $root
RequestRoot $root/spool
CacheDir $root/cache
StateDir $root/state
TempDir $root/tmp
ErrorLog $root/log/error_log
AccessLog $root/log/access_log
PageLog $root/log/page_log
LogFileGroup $(id -gn)
FileDevice Yes
CONF
  # -f keeps it in the foreground of its own session, so its process id is
  # the one to stop.
  setsid /usr/sbin/cupsd -f -c "$root/cupsd.conf" -s "$root/cups-files.conf" \
    >/dev/null 2>&1 </dev/null &
  echo $! > "$root/cupsd.pid"
  for _ in $(seq 100); do [ -S "$root/cups.sock" ] && break; sleep 0.05; done
  [ -S "$root/cups.sock" ] || { echo "printer.sh: cupsd did not start" >&2; return 1; }
  local uri="file://$root/out/job"
  [ "$mode" = pdf ] && uri="cups-pdf:/"
  CUPS_SERVER=$root/cups.sock lpadmin -p PDF -E -v "$uri" -P "$ppd" 2>/dev/null
  CUPS_SERVER=$root/cups.sock lpadmin -d PDF
}

case $action in
start) start ;;
stop) stop ;;
*) echo "usage: printer.sh start|stop <folder> [pdf|file]" >&2; exit 2 ;;
esac
