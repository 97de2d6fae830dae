# shellcheck shell=bash
# Sourced by build-deps.sh (and its test): which version of a Debian source
# package to build. apt can list a version that no mirror serves (one pocket
# may announce a newer upload before the pool holds it), so every listed
# version is tried, newest first, until one is at hand: already unpacked in
# the cache, or downloaded now.

# source_versions <package>: the versions apt lists, each once, newest first.
source_versions() {
  local v listed=() sorted=() i j
  while read -r v; do
    [ -n "$v" ] && listed+=("$v")
  done < <(apt-cache showsrc "$1" 2>/dev/null | awk '/^Version:/ {print $2}' | sort -u)
  # Debian's own ordering (epochs, tildes), by insertion.
  for v in "${listed[@]}"; do
    sorted+=("$v")
    for ((i = ${#sorted[@]} - 1; i > 0; i--)); do
      j=$((i - 1))
      dpkg --compare-versions "${sorted[$i]}" gt "${sorted[$j]}" || break
      v=${sorted[j]}; sorted[j]=${sorted[i]}; sorted[i]=$v
    done
  done
  [ ${#sorted[@]} -gt 0 ] && printf '%s\n' "${sorted[@]}"
}

# source_dir <cache> <package> <version>: where that version is unpacked.
source_dir() {
  local ver=$3
  echo "$1/src/$2-${ver//[:~]/_}"
}

# A version the mirror refused is not asked for again for this long, so a
# warm run stays quick while the pool lags behind the lists.
unserved_minutes=${ORV_DEPS_RETRY_MINUTES:-720}

# fetch_source <cache> <package>: prints "<version> <unpacked folder>" for the
# newest listed version that is unpacked already or that apt-get source can
# download; fails when none can be had. apt-get's own output goes to stderr.
fetch_source() {
  local cache=$1 pkg=$2 ver dir top
  while read -r ver; do
    dir=$(source_dir "$cache" "$pkg" "$ver")
    if [ ! -f "$dir/.unpacked" ]; then
      if [ -n "$(find "$dir.unserved" -mmin "-$unserved_minutes" 2>/dev/null)" ]; then
        echo "build-deps: $pkg $ver was not served lately, not asked for again yet" >&2
        continue
      fi
      rm -rf "$dir" && mkdir -p "$dir"
      if ! (cd "$dir" && apt-get source -qq "$pkg=$ver" </dev/null >&2); then
        echo "build-deps: $pkg $ver could not be downloaded, trying an older version" >&2
        rm -rf "$dir"
        touch "$dir.unserved"
        continue
      fi
      rm -f "$dir.unserved"
      touch "$dir/.unpacked"
    fi
    top=$(find "$dir" -mindepth 1 -maxdepth 1 -type d | head -1)
    if [ -z "$top" ]; then
      rm -rf "$dir"
      continue
    fi
    echo "$ver $top"
    return 0
  done < <(source_versions "$pkg")
  echo "build-deps: no version of $pkg could be had (is there a deb-src entry and an apt-get update?)" >&2
  return 1
}
