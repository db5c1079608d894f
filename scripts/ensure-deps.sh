#!/bin/sh
# Installs the Debian packages the build, the tests and the benchmarks need (python3 runs
# the script the end-to-end figure is set beside), when any is missing.
# As root it runs apt-get; otherwise it names the exact command and fails.
#   ensure-deps.sh            the Linux build, its tests and benchmarks
#   ensure-deps.sh windows    the Windows cross-build and Wine for its tests
set -eu
packages="cmake ninja-build g++ clang libgtest-dev libgmock-dev libbenchmark-dev libvterm-dev libclang-rt-14-dev pkg-config python3 locales"
apt_options=""
if [ "${1:-}" = "windows" ]; then
  # MinGW-w64 (posix threads), GoogleTest's sources to build for it, and 64-bit Wine, which
  # runs headless without the desktop packages it recommends.
  packages="cmake ninja-build g++-mingw-w64-x86-64-posix googletest wine wine64"
  apt_options="--no-install-recommends"
fi
missing=""
for p in $packages; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  echo "Installing:$missing"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $apt_options $missing
else
  echo "Missing Debian packages:$missing" >&2
  echo "Install them with: sudo apt-get install $apt_options$missing" >&2
  exit 1
fi
