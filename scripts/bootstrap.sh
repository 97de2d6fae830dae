#!/usr/bin/env bash
# Installs what building and testing need on a Debian 12 machine: the mingw-w64
# cross compilers, Wine, Xvfb, the native codec libraries the sanitizer tests
# and fuzz targets build against, the reference image tools the tests compare
# against, the benchmark's peer tools, and a deb-src entry so the codec
# dependencies can be fetched as Debian source packages. Safe to run again: it
# only installs what is missing.
set -euo pipefail

packages=(
  cmake ninja-build dpkg-dev googletest clang libclang-rt-14-dev
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix libz-mingw-w64-dev nasm
  wine wine64 xvfb xauth x11-apps
  imagemagick netpbm giflib-tools libtiff-tools libjpeg-turbo-progs
  # Writes the EXIF orientation of the upright-photo tests' files.
  libimage-exiftool-perl
  hyperfine zlib1g-dev clang-format
  # The native codec cores: their tests and fuzz targets are part of the suite.
  libpng-dev libjpeg62-turbo-dev libtiff-dev libdeflate-dev
  # Peers of the benchmark (bench/peers.py).
  libvips-tools graphicsmagick
  # A real printer for File > Print under Wine (scripts/printer.sh): a print
  # server, the CUPS-PDF driver, and Ghostscript, which renders the tests'
  # print jobs.
  cups-daemon cups-client printer-driver-cups-pdf ghostscript
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

# The source entries mirror the machine's own binary entries for its release
# (same mirror, suites, components and key), so that a machine behind its own
# mirror or proxy fetches sources the way it fetches packages. Entries of other
# suites (third-party repositories) are left out: most publish no sources.
codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
one_line_lists=(/etc/apt/sources.list /etc/apt/sources.list.d/*.list)

# The "deb" lines of one-line lists for this release, as "deb-src" lines.
source_lines() {
  cat "${one_line_lists[@]}" 2>/dev/null | awk -v release="$codename" '
    /^[[:space:]]*deb[[:space:]]/ {
      i = 2
      if ($2 ~ /^\[/) { while (i < NF && $i !~ /\]$/) i++; i++ }
      suite = $(i + 1)
      if (release == "" || suite == release || index(suite, release "-") == 1 ||
          index(suite, release "/") == 1) {
        sub(/^[[:space:]]*deb/, "deb-src")
        print
      }
    }' | sort -u
}

need_update=0
if ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ &&
   ! grep -qs '^[[:space:]]*deb-src' "${one_line_lists[@]}"; then
  src=/etc/apt/sources.list.d/debian.sources
  if [ -f "$src" ]; then
    # Same URIs, suites, components and key as the binary entry, source only.
    sed -e 's/^Types: deb$/Types: deb-src/' "$src" > /etc/apt/sources.list.d/orvane-src.sources
  else
    lines=$(source_lines)
    if [ -z "$lines" ]; then
      echo "bootstrap: no 'deb' entry for ${codename:-this release} in ${one_line_lists[*]}" \
           "to derive a deb-src entry from; add one and run again" >&2
      exit 1
    fi
    printf '%s\n' "$lines" > /etc/apt/sources.list.d/orvane-src.list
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
