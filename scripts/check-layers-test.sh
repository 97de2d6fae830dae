#!/usr/bin/env bash
# Cases for check-layers.sh: each row makes a small editor tree in which one
# file includes one header, and says whether the layer check must accept it.
set -euo pipefail
check=$(cd "$(dirname "$0")" && pwd)/check-layers.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# from-folder  included-header           expected (ok | fail)
cases=(
  "view        document/document.h       ok"
  "pickers     view/imagewin.h           ok"
  "imageio     pickers/pickers.h         ok"
  "fileio      imageio/formats.h         ok"
  "commands    pickers/pickers.h         ok"
  "viewer      imageio/replace.h         ok"
  "shell       commands/commands.h       ok"
  "pickers     imageio/formats.h         fail"
  "view        pickers/pickers.h         fail"
  "imageio     fileio/fileio.h           fail"
  "imageio     commands/commands.h       fail"
  "document    imageio/formats.h         fail"
  "commands    fileio/fileio.h           fail"
  "fileio      paint/tools.h             fail"
  "capture_print viewer/viewer.h         fail"
  "commands    shell/mainwin.h           fail"
  "unranked    ui/ui.h                   fail"
)
failed=0
for i in "${!cases[@]}"; do
  read -r from header expected <<<"${cases[$i]}"
  tree=$work/$i
  mkdir -p "$tree/$from" "$tree/${header%%/*}"
  touch "$tree/$header"
  printf '#include "%s"\n' "$header" >"$tree/$from/file.cpp"
  if bash "$check" "$tree" >/dev/null 2>&1; then got=ok; else got=fail; fi
  if [ "$got" != "$expected" ]; then
    echo "check-layers case $i ($from includes $header): expected $expected, got $got"
    failed=1
  fi
done
[ $failed = 0 ] && echo "check-layers: ${#cases[@]} cases as expected"
exit $failed
