#!/usr/bin/env bash
# The editor's folders are layers: a file includes editor headers only from
# its own folder or from a folder below it, and a feature folder never
# includes another feature folder. Prints every include that breaks this and
# fails when there is one.
set -euo pipefail
cd "$(dirname "$0")/../editor"

# Rank of each folder: lower ranks are lower layers. Feature folders share a
# rank, so they may not include each other.
declare -A rank=([ui]=0 [document]=1 [view]=2
                 [fileio]=3 [paint]=3 [commands]=3 [viewer]=3 [capture_print]=3
                 [shell]=4 [build_tools]=5)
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
