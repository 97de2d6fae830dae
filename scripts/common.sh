# Shared by run.sh and test.sh: installs what is missing, builds the codec
# dependencies into the cache and configures/builds one configuration.
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_root=${ORV_BUILD_ROOT:-$top/build}

as_root() {
  if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi
}

setup_machine() {
  as_root bash "$top/scripts/bootstrap.sh"
}

deps_prefix() { # arch
  bash "$top/scripts/build-deps.sh" "$1"
}

# configure_and_build <name> <cmake args...>; ORV_TARGETS, when set, names
# the targets to build instead of all of them.
configure_and_build() {
  local name=$1; shift
  local dir=$build_root/$name
  if [ ! -f "$dir/build.ninja" ]; then
    cmake -S "$top" -B "$dir" -G Ninja "$@" >"$build_root/$name.configure.log" 2>&1 \
      || { cat "$build_root/$name.configure.log"; return 1; }
  else
    cmake "$dir" "$@" >"$build_root/$name.configure.log" 2>&1 \
      || { cat "$build_root/$name.configure.log"; return 1; }
  fi
  echo "== building $name"
  # shellcheck disable=SC2086
  ninja -C "$dir" -j"$(nproc)" ${ORV_TARGETS:-} >"$build_root/$name.build.log" 2>&1 \
    || { grep -E -A5 'error|FAILED' "$build_root/$name.build.log" | head -60; return 1; }
}

win_args() { # arch
  local prefix
  prefix=$(deps_prefix "$1") || return 1
  echo "-DCMAKE_TOOLCHAIN_FILE=$top/cmake/toolchain-$1-w64-mingw32.cmake -DORV_DEPS_PREFIX=$prefix"
}
