#!/usr/bin/env bash
# Installs what building and testing need on a Debian 12 machine: the mingw-w64
# cross compilers, Wine, Xvfb, the reference image tools the tests compare
# against, and a deb-src entry so the codec dependencies can be fetched as
# Debian source packages. Safe to run again: it only installs what is missing.
set -euo pipefail

packages=(
  cmake ninja-build dpkg-dev googletest clang libclang-rt-14-dev
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix libz-mingw-w64-dev nasm
  wine wine64 xvfb xauth x11-apps
  imagemagick netpbm giflib-tools libtiff-tools libjpeg-turbo-progs
  hyperfine zlib1g-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

need_update=0
if ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ && ! grep -qs '^deb-src' /etc/apt/sources.list; then
  src=/etc/apt/sources.list.d/debian.sources
  if [ -f "$src" ]; then
    # Same URIs, suites, components and key as the binary entry, source only.
    sed -e 's/^Types: deb$/Types: deb-src/' "$src" > /etc/apt/sources.list.d/orvane-src.sources
  else
    echo 'deb-src http://deb.debian.org/debian bookworm main' > /etc/apt/sources.list.d/orvane-src.list
  fi
  need_update=1
fi

if [ ${#missing[@]} -gt 0 ] || [ $need_update = 1 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
