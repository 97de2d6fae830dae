#!/usr/bin/env bash
# Builds everything and runs every test: the native sanitizer build of the
# platform-free cores (unit tests and bounded fuzzing), the x86_64 Windows
# build with its tests under wine64, and the i686 Windows build (compiled and
# linked only: these machines cannot run 32-bit code).
set -euo pipefail
. "$(dirname "$0")/common.sh"
setup_machine
mkdir -p "$build_root"
start=$(date +%s)

win64=$(win_args x86_64)
win32=$(win_args i686)

failed=0
echo "== checking the editor's layers, the dependency versions' choice and the formatting"
bash "$top/scripts/check-layers.sh" || failed=1
bash "$top/scripts/check-layers-test.sh" || failed=1
bash "$top/scripts/build-deps-test.sh" || failed=1
bash "$top/scripts/check-format.sh" || failed=1

run_ctest() { # name
  echo "== testing $1"
  (cd "$build_root/$1" && ctest --output-on-failure --timeout 900 -j1) || failed=1
}

CC=clang CXX=clang++ configure_and_build native -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DORV_FUZZ_SECONDS="${ORV_FUZZ_SECONDS:-15}"
run_ctest native

# shellcheck disable=SC2086
configure_and_build win64 $win64 -DCMAKE_BUILD_TYPE=RelWithDebInfo
run_ctest win64

# shellcheck disable=SC2086
configure_and_build win32 $win32 -DCMAKE_BUILD_TYPE=RelWithDebInfo
echo "== i686 build linked"

echo "== all done in $(( $(date +%s) - start )) s"
exit $failed
