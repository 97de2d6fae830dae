#!/usr/bin/env bash
# The editor's folders are layers: a file includes editor headers only from
# its own folder or from a folder below it, and a feature folder never
# includes another feature folder. Prints every include that breaks this and
# fails when there is one.
#   check-layers.sh [editor folder]     (default: this repository's editor/)
set -euo pipefail
cd "${1:-$(dirname "$0")/../editor}"

# Rank of each folder: lower ranks are lower layers. pickers and imageio are
# the shared floors that several features use; feature folders share a rank,
# so they may not include each other, and the shell on top composes them.
declare -A rank=([ui]=0 [document]=1 [view]=2 [pickers]=3 [imageio]=4
                 [fileio]=5 [paint]=5 [commands]=5 [viewer]=5 [capture_print]=5
                 [shell]=6 [build_tools]=7)
status=0
while IFS= read -r file; do
  folder=${file%%/*}
  [ -n "${rank[$folder]+x}" ] || { echo "$file: folder '$folder' has no layer"; status=1; continue; }
  while IFS= read -r target; do
    to=${target%%/*}
    [ -n "${rank[$to]+x}" ] || continue # a library or system header
    if [ "$to" != "$folder" ] && [ "${rank[$to]}" -ge "${rank[$folder]}" ]; then
      echo "$file includes $target: '$to' is not below '$folder'"
      status=1
    fi
  done < <(sed -n 's/^#include "\([^"]*\/[^"]*\)".*/\1/p' "$file")
done < <(find . -mindepth 2 \( -name '*.cpp' -o -name '*.h' \) | sed 's|^\./||' | sort)
[ $status = 0 ] && echo "editor layers: every include goes downward"
exit $status
