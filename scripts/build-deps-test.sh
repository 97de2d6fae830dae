#!/usr/bin/env bash
# Cases for the source version choice of build-deps.sh, with apt-cache and
# apt-get stood in for: apt-cache lists what a row says, apt-get source
# "downloads" only the versions the row says the mirror serves.
set -euo pipefail
scripts=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/bin"
cat >"$work/bin/apt-cache" <<'EOF'
#!/usr/bin/env bash
# apt-cache showsrc <package>: one stanza per listed version.
[ "$1" = showsrc ] || exit 1
for v in $(cat "$STUB_ROOT/listed-$2" 2>/dev/null); do
  printf 'Package: %s\nVersion: %s\n\n' "$2" "$v"
done
EOF
cat >"$work/bin/apt-get" <<'EOF'
#!/usr/bin/env bash
# apt-get source -qq <package>=<version>
[ "$1" = source ] || exit 1
want=${!#}
echo "$want" >>"$STUB_ROOT/calls"
for served in $(cat "$STUB_ROOT/served" 2>/dev/null); do
  if [ "$served" = "$want" ]; then
    mkdir -p "${want%%=*}-upstream"
    exit 0
  fi
done
echo "E: Failed to fetch $want 404 Not Found" >&2
exit 100
EOF
chmod +x "$work/bin/apt-cache" "$work/bin/apt-get"
export PATH=$work/bin:$PATH

. "$scripts/deps-sources.sh"

# listed (in apt's order) | served by the mirror | unpacked already | refused lately
#   ("old:" a refusal long ago) | expected choice | apt-get calls
cases=(
  "1.0-1 1.0-2          | 1.0-1 1.0-2 |         |       | 1.0-2     | 1.0-2"
  "1.0-2 1.0-1          | 1.0-1 1.0-2 |         |       | 1.0-2     | 1.0-2"
  "1.0-1 1.0-2          | 1.0-1       |         |       | 1.0-1     | 1.0-2 1.0-1"
  "1.0-1 1.0-1 1.0-2    | 1.0-1       |         |       | 1.0-1     | 1.0-2 1.0-1"
  "2.0-1 1:1.0-1        | 2.0-1 1:1.0-1 |       |       | 1:1.0-1   | 1:1.0-1"
  "1.0~rc1-1 1.0-1      | 1.0~rc1-1   |         |       | 1.0~rc1-1 | 1.0-1 1.0~rc1-1"
  "1.0-1 1.0-2 1.0-3    |             | 1.0-2   |       | 1.0-2     | 1.0-3"
  "1.0-1 1.0-2          |             | 1.0-2   |       | 1.0-2     | "
  "1.0-1 1.0-2          |             |         |       | none      | 1.0-2 1.0-1"
  "                     | 1.0-1       |         |       | none      | "
  "1.0-1 1.0-2          | 1.0-1 1.0-2 |         | 1.0-2 | 1.0-1     | 1.0-1"
  "1.0-1 1.0-2          | 1.0-1 1.0-2 |         | old:1.0-2 | 1.0-2 | 1.0-2"
  "1.0-1 1.0-2 1.0-3    | 1.0-1       | 1.0-1   | 1.0-3 | 1.0-1     | 1.0-2"
)
trim() { local s=$1; s=${s#"${s%%[![:space:]]*}"}; echo "${s%"${s##*[![:space:]]}"}"; }
failed=0
for i in "${!cases[@]}"; do
  [ -n "${cases[$i]}" ] || continue
  IFS='|' read -r listed served unpacked refused expected calls <<<"${cases[$i]}"
  export STUB_ROOT=$work/case$i
  cache=$STUB_ROOT/cache
  mkdir -p "$cache/src"
  : >"$STUB_ROOT/calls"
  echo "$listed" | tr ' ' '\n' >"$STUB_ROOT/listed-pkg"
  for v in $served; do echo "pkg=$v"; done >"$STUB_ROOT/served"
  for v in $unpacked; do
    dir=$(source_dir "$cache" pkg "$v")
    mkdir -p "$dir/pkg-upstream" && touch "$dir/.unpacked"
  done
  # "old:" marks a refusal from days ago, which is tried again.
  for v in $refused; do
    if [ "${v#old:}" != "$v" ]; then
      touch -d '2 days ago' "$(source_dir "$cache" pkg "${v#old:}").unserved"
    else
      touch "$(source_dir "$cache" pkg "$v").unserved"
    fi
  done
  if got=$(fetch_source "$cache" pkg 2>/dev/null); then got=${got%% *}; else got=none; fi
  made=$(tr '\n' ' ' <"$STUB_ROOT/calls" | sed 's/pkg=//g')
  expected=$(trim "$expected"); calls=$(trim "$calls"); made=$(trim "$made")
  if [ "$got" != "$expected" ] || [ "$made" != "$calls" ]; then
    echo "build-deps case $i (listed: $(trim "$listed")): expected $expected after [$calls]," \
      "got $got after [$made]"
    failed=1
  fi
  # A version that could not be downloaded leaves no folder behind, only
  # the mark that it was refused.
  for v in $listed; do
    dir=$(source_dir "$cache" pkg "$v")
    if [ -d "$dir" ] && [ ! -f "$dir/.unpacked" ]; then
      echo "build-deps case $i: a half-made folder for $v was left behind"
      failed=1
    fi
  done
done

# The whole script: the cache key names the versions actually used, so with
# the newest zlib unavailable a finished build of the older one is found and
# nothing is built.
export STUB_ROOT=$work/whole
mkdir -p "$STUB_ROOT"
: >"$STUB_ROOT/calls"
for p in zlib libpng1.6 libjpeg-turbo tiff libdeflate; do echo "1.0-1" >"$STUB_ROOT/listed-$p"; done
printf '1:1.0-1\n1:1.0-2\n' >"$STUB_ROOT/listed-zlib"
printf '%s\n' zlib=1:1.0-1 libpng1.6=1.0-1 libjpeg-turbo=1.0-1 tiff=1.0-1 libdeflate=1.0-1 \
  >"$STUB_ROOT/served"
key="zlib-1_1.0-1+deflate-1.0-1+png-1.0-1+jpeg-1.0-1+tiff-1.0-1"
mkdir -p "$STUB_ROOT/cache/x86_64-w64-mingw32/$key"
touch "$STUB_ROOT/cache/x86_64-w64-mingw32/$key/.complete"
if got=$(ORV_DEPS_CACHE=$STUB_ROOT/cache bash "$scripts/build-deps.sh" x86_64 2>/dev/null); then
  if [ "$got" != "$STUB_ROOT/cache/x86_64-w64-mingw32/$key" ]; then
    echo "build-deps: the whole script chose $got"
    failed=1
  fi
else
  echo "build-deps: the whole script failed where an older zlib was at hand"
  failed=1
fi

[ $failed = 0 ] && echo "build-deps: ${#cases[@]} version choices as expected, and the whole script's key"
exit $failed
