#!/usr/bin/env bash
# Installs the Debian packages of the groups named, only those missing; without arguments, every
# group.
#
#   build     a C++ compiler, CMake and Ninja: the library
#   command   the zev command's libraries (libxml2 for reading LandXML), pkg-config and fonts
#   gis       GDAL, for the command's optional GIS exports, and its utilities to read them back
#   tests     GoogleTest, Clang with its sanitizer runtimes, Google Benchmark, Python with pytest,
#             Free Pascal for the Pascal unit's test; Chromium and poppler, in which the design
#             report's tests open its HTML and PDF; xmllint, which checks the LandXML exports
#             against the schema, and ezdxf with matplotlib, which read the DXF drawings back
#   python    the Python wheel's build (setuptools, wheel, pip), the virtual environment its test
#             installs it into, and pandas for the DataFrame
#   web       the web page: Debian's emscripten (the libraries compiled to WebAssembly), Chromium for
#             its browser tests, the npm packages pinned in web/package-lock.json (npm ci: the
#             bundler and the browser driver, which downloads no browser), and libcsv's Debian
#             source package, which the WebAssembly build of the host library compiles (Debian
#             ships libcsv for the host's architecture only)
#   windows   the Windows DLLs: cross compilers, GoogleTest's sources for the cross build, Wine to
#             run the 64-bit and the 32-bit test programs (the i386 architecture added for the
#             latter where dpkg lacks it)
set -euo pipefail

declare -A groups=(
  [build]="cmake ninja-build g++"
  [command]="pkg-config libfmt-dev libcli11-dev nlohmann-json3-dev libcsv-dev libcairo2-dev
             libpango1.0-dev fonts-dejavu-core libxml2-dev"
  [gis]="libgdal-dev gdal-bin"
  [tests]="libgtest-dev libgmock-dev clang libclang-rt-14-dev libbenchmark-dev python3
           python3-pytest fp-compiler chromium poppler-utils libxml2-utils python3-ezdxf
           python3-matplotlib"
  [python]="python3 python3-setuptools python3-wheel python3-pip python3-venv python3-pandas"
  [web]="emscripten nodejs chromium dpkg-dev"
  [windows]="g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix googletest wine64 wine32:i386"
)

(($#)) || set -- build command gis tests python web windows
packages=()
for group in "$@"; do
  [ -n "${groups[$group]:-}" ] || { echo "install-deps.sh: no group '$group'" >&2; exit 64; }
  read -r -d '' -a listed <<<"${groups[$group]}" || true  # split on blanks and newlines
  packages+=("${listed[@]}")
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  # 32-bit Wine is a package of the i386 architecture, which dpkg must list before apt sees it.
  if [[ " ${missing[*]} " == *" wine32:i386 "* ]] &&
    ! dpkg --print-foreign-architectures | grep -qx i386; then
    "${sudo_cmd[@]}" dpkg --add-architecture i386
  fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# ---- What the web group takes from beyond dpkg's packages ----------------------------------------
if [[ " $* " == *" web "* ]]; then
  root="$(cd "$(dirname "$0")/.." && pwd)"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  # npm comes with Node.js from most sources; Debian packages it apart.
  if ! command -v npm >/dev/null; then
    "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends npm
  fi
  if ! (cd "$root/web" && npm ls --silent >/dev/null 2>&1); then
    echo "installing the npm packages of web/package-lock.json"
    (cd "$root/web" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --silent)
  fi
  # libcsv's source, from Debian's source package, read through a list of its own (the machine's
  # apt sources are left as they are): /usr/local/src/zev-web/libcsv.
  src=/usr/local/src/zev-web
  if [ ! -f "$src/libcsv/libcsv.c" ]; then
    echo "fetching libcsv's Debian source package into $src"
    apt_dir="$(mktemp -d)"
    mkdir -p "$apt_dir/lists/partial"
    echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg]" \
      "http://deb.debian.org/debian $(. /etc/os-release && echo "$VERSION_CODENAME") main" \
      >"$apt_dir/sources.list"
    apt_options=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o Dir::Etc::SourceParts=/dev/null
                 -o "Dir::State::Lists=$apt_dir/lists")
    "${sudo_cmd[@]}" apt-get "${apt_options[@]}" update -qq
    "${sudo_cmd[@]}" mkdir -p "$src"
    (cd "$src" && "${sudo_cmd[@]}" apt-get "${apt_options[@]}" source -qq libcsv 2>&1 |
      grep -v "unsandboxed" || true)
    unpacked="$(find "$src" -maxdepth 1 -type d -name 'libcsv-*' | sort | tail -n 1)"
    [ -f "$unpacked/libcsv.c" ] || { echo "install-deps.sh: libcsv's source was not unpacked" >&2; exit 1; }
    "${sudo_cmd[@]}" ln -sfn "$unpacked" "$src/libcsv"
    rm -rf "$apt_dir"
  fi
fi
