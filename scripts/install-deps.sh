#!/usr/bin/env bash
# Installs the Debian packages the build, the tools and the tests need, only those missing.
set -euo pipefail

packages=(
  # build and test
  cmake ninja-build g++ clang pkg-config libgtest-dev libgmock-dev libbenchmark-dev
  libclang-rt-14-dev
  # the command-line host
  libfmt-dev libcli11-dev nlohmann-json3-dev libcairo2-dev libcsv-dev fonts-dejavu-core
  # Python binding
  python3 python3-pytest
  # Windows DLLs: cross compilers, GoogleTest's sources for the cross build, Wine to run the
  # 64-bit and the 32-bit test programs; Free Pascal for the Pascal unit's test
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix googletest wine64 wine32:i386 fp-compiler
)

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  # 32-bit Wine is a package of the i386 architecture, which dpkg must list before apt sees it.
  if [[ " ${missing[*]} " == *" wine32:i386 "* ]] &&
    ! dpkg --print-foreign-architectures | grep -qx i386; then
    "${sudo_cmd[@]}" dpkg --add-architecture i386
  fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
