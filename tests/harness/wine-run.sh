#!/usr/bin/env bash
# Runs one Windows program in the test run's Wine prefix:
#   wine-run.sh <build dir> <program.exe> [arguments]
# The program's output goes through a file, not straight to ctest's pipe: a
# Wine helper process the program happens to start (the desktop process, for
# one) inherits its output handles and lives on after it, and ctest would wait
# for that pipe to close until the test timed out.
# It is also the way to run one program by hand, e.g. with --gtest_filter:
# the environment, and with it the display of the current run, is read anew
# each time, while a shell that sourced wine-env.sh before wine_start keeps
# the display of an earlier run, on which no window can be made.
set -u
. "$(dirname "$0")/wine-env.sh" "$1"
shift
out=$(mktemp "$wine_root/run.XXXXXX")
"$WINE" "$@" >"$out" 2>&1
rc=$?
cat "$out"
rm -f "$out"
exit $rc
