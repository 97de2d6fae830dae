# Sourced by the Wine scripts: the test run's isolated Wine environment.
# Everything lives under <build>/wine, never in the user's home.
wine_root=$1/wine
export WINEPREFIX=$wine_root/prefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree,mshtml="
export HOME=$wine_root/home
export XDG_DATA_HOME=$HOME/.local/share XDG_CONFIG_HOME=$HOME/.config XDG_CACHE_HOME=$HOME/.cache
# The run's own printer (scripts/printer.sh): Wine finds it through the
# socket, and the print tests read what it printed from the file.
printer_root=$wine_root/printer
export CUPS_SERVER=$printer_root/cups.sock
export ORV_PRINT_OUTPUT=$printer_root/out/job
WINE=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver
[ -x $WINESERVER ] || WINESERVER=/usr/lib/wine/wineserver64
# The display is the one the wine_start fixture started: source this after it.
if [ -f "$wine_root/display" ]; then export DISPLAY=:$(cat "$wine_root/display"); fi
