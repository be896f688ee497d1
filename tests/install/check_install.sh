#!/usr/bin/env bash
# Installs the library into a scratch prefix and builds a small C host against it twice: with
# find_package(zev) and with pkg-config. Both hosts must run.
# usage: check_install.sh BUILD_DIR SOURCE_DIR CMAKE_GENERATOR PKG_CONFIG
set -euo pipefail
build_dir=$1
source_dir=$2
generator=$3
pkg_config=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --install "$build_dir" --prefix "$work/prefix" >/dev/null
lib=$(ls -d "$work"/prefix/lib*/ | head -n 1)
test -L "$lib/libzev.so" && test -L "$lib/libzev.so.1" || { echo "SONAME links missing"; exit 1; }

cmake -S "$source_dir/tests/install/host" -B "$work/host" -G "$generator" \
      -DCMAKE_PREFIX_PATH="$work/prefix" >/dev/null
cmake --build "$work/host" >/dev/null
LD_LIBRARY_PATH="$lib" "$work/host/host"

export PKG_CONFIG_PATH="$lib/pkgconfig"
# shellcheck disable=SC2046
cc -std=c99 -Wall -Wextra -Werror -o "$work/host-pc" "$source_dir/tests/install/host/host.c" \
   $("$pkg_config" --cflags --libs zev)
LD_LIBRARY_PATH="$lib" "$work/host-pc"
