#!/usr/bin/env bash
# Fuzzes for a bounded time: fuzz.sh <target> <seeds> <work corpus> <seconds>.
# A crash leaves its input in the work corpus's crash folder; copy it into
# fuzz/regress/<name>/ once it is fixed.
set -u
target=$1 seeds=$2 corpus=$3 seconds=$4
mkdir -p "$corpus" "$corpus.crashes"
dirs=("$corpus")
[ -d "$seeds" ] && dirs+=("$seeds")
exec "$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 \
  -artifact_prefix="$corpus.crashes/" "${dirs[@]}"
