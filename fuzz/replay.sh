#!/usr/bin/env bash
# Replays every seed and regression input once: replay.sh <target> <dir>...
set -u
target=$1; shift
files=()
for d in "$@"; do
  [ -d "$d" ] && while IFS= read -r -d '' f; do files+=("$f"); done < <(find "$d" -type f -print0)
done
[ ${#files[@]} -eq 0 ] && { echo "no inputs"; exit 0; }
exec "$target" "${files[@]}"
