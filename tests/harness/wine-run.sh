#!/usr/bin/env bash
# Runs one Windows program in the test run's Wine prefix:
#   wine-run.sh <build dir> <program.exe> [arguments]
set -u
. "$(dirname "$0")/wine-env.sh" "$1"
shift
exec "$WINE" "$@"
