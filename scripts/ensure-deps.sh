#!/bin/sh
# Installs the Debian packages the build, the tests and the benchmarks need (python3 runs
# the script the end-to-end figure is set beside), when any is missing.
# As root it runs apt-get; otherwise it names the exact command and fails.
set -eu
packages="cmake ninja-build g++ clang libgtest-dev libgmock-dev libbenchmark-dev libvterm-dev libclang-rt-14-dev pkg-config python3"
missing=""
for p in $packages; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  echo "Installing:$missing"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $missing
else
  echo "Missing Debian packages:$missing" >&2
  echo "Install them with: sudo apt-get install$missing" >&2
  exit 1
fi
