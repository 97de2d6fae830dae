#!/usr/bin/env bash
# Cross-builds zlib, libdeflate, libpng, libjpeg-turbo and libtiff as static libraries for
# one mingw-w64 target from Debian's source packages. The result goes to a
# cache outside the work tree, keyed by architecture and the source versions,
# so a warm run only checks a stamp file.
# Each package is built at the newest version apt lists that can be had: a
# version a list announces but the mirror does not serve is passed over
# (and not asked for again for ORV_DEPS_RETRY_MINUTES, 720 by default).
#   build-deps.sh x86_64|i686      prints the prefix on stdout
set -euo pipefail
arch=${1:?usage: build-deps.sh x86_64|i686}
triple=$arch-w64-mingw32
here=$(cd "$(dirname "$0")/.." && pwd)
cache=${ORV_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/orvane-deps}
jobs=$(nproc)

. "$here/scripts/deps-sources.sh"
mkdir -p "$cache/src" "$cache/$triple"
# Each package at the newest listed version that can be had; the cache key
# names the versions actually used, so a warm run finds its stamp.
fetchlog=$cache/src/fetch.log
: >"$fetchlog"
pick() { # package: sets ver and src
  local got
  if ! got=$(fetch_source "$cache" "$1" 2>>"$fetchlog"); then
    cat "$fetchlog" >&2
    exit 1
  fi
  ver=${got%% *} src=${got#* }
}
pick zlib; zver=$ver zsrc=$src
pick libpng1.6; pngver=$ver pngsrc=$src
pick libjpeg-turbo; jpegver=$ver jpegsrc=$src
pick tiff; tiffver=$ver tiffsrc=$src
pick libdeflate; deflatever=$ver deflatesrc=$src
key="zlib-$zver+deflate-$deflatever+png-$pngver+jpeg-$jpegver+tiff-$tiffver"
key=${key//[:~]/_}
prefix=$cache/$triple/$key
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

log=$cache/$triple/build.log
exec 3>&1 1>"$log" 2>&1
trap 'echo "build-deps: failed, see $log" >&3; tail -20 "$log" >&3' ERR
cat "$fetchlog"

rm -rf "$prefix" && mkdir -p "$prefix"/{include,lib}
work=$(mktemp -d "$cache/$triple/work.XXXXXX")
trap 'rm -rf "$work"' EXIT

tc=$here/cmake/toolchain-$triple.cmake
common=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$tc" -DORV_DEPS_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release
        -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF
        -DCMAKE_POSITION_INDEPENDENT_CODE=ON)
export PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig

# zlib: Debian's source has no mingw makefile; its library is these files.
mkdir -p "$work/zlib"
for f in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate \
         inftrees trees uncompr zutil; do
  $triple-gcc -O2 -c "$zsrc/$f.c" -o "$work/zlib/$f.o" &
done
wait
$triple-ar rcs "$prefix/lib/libz.a" "$work"/zlib/*.o
cp "$zsrc/zlib.h" "$zsrc/zconf.h" "$prefix/include/"

# libdeflate: whole-buffer deflate and inflate for the PNG module; its
# makefile builds in the shared source folder, so the files are compiled
# here as its makefile lists them (the processor's features are detected at
# run time).
mkdir -p "$work/deflate"
for f in deflate_compress deflate_decompress utils adler32 zlib_compress zlib_decompress crc32 \
         gzip_compress gzip_decompress x86/cpu_features; do
  $triple-gcc -O2 -std=c99 -fvisibility=hidden -I"$deflatesrc" -c "$deflatesrc/lib/$f.c" \
    -o "$work/deflate/${f//\//_}.o" &
done
wait
$triple-ar rcs "$prefix/lib/libdeflate.a" "$work"/deflate/*.o
cp "$deflatesrc/libdeflate.h" "$prefix/include/"

cmake -S "$pngsrc" -B "$work/png" "${common[@]}" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
  -DPNG_EXECUTABLES=OFF -DPNG_BUILD_ZLIB=OFF -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include" \
  -DSKIP_INSTALL_PROGRAMS=ON -DSKIP_INSTALL_FILES=ON
cmake --build "$work/png" -j"$jobs" && cmake --install "$work/png"

simd=0; command -v nasm >/dev/null && simd=1
cmake -S "$jpegsrc" -B "$work/jpeg" "${common[@]}" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON \
  -DWITH_TURBOJPEG=OFF -DWITH_SIMD=$simd -DWITH_JPEG8=OFF
cmake --build "$work/jpeg" -j"$jobs" && cmake --install "$work/jpeg"

cmake -S "$tiffsrc" -B "$work/tiff" "${common[@]}" -Dtiff-tools=OFF -Dtiff-tests=OFF -Dtiff-contrib=OFF \
  -Dtiff-docs=OFF -Dcxx=OFF -Dzlib=ON -Djpeg=ON -Dold-jpeg=ON -Djpeg12=OFF -Djbig=OFF -Dlzma=OFF \
  -Dzstd=OFF -Dwebp=OFF -Dlerc=OFF -Dlibdeflate=OFF -Dpixarlog=OFF \
  -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include" \
  -DJPEG_LIBRARY="$prefix/lib/libjpeg.a" -DJPEG_INCLUDE_DIR="$prefix/include"
cmake --build "$work/tiff" -j"$jobs" && cmake --install "$work/tiff"

touch "$prefix/.complete"
echo "$prefix" >&3
