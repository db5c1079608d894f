#!/bin/sh
# Installs the Debian package a build wrote, with apt-get, which takes its dependencies
# from the system's sources; as root. Otherwise it prints the one line that does it (with
# sudo, or su where there is no sudo) and fails.
#   install-deb.sh PACKAGE.deb
set -eu
deb=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
[ -f "$deb" ] || { echo "no package $1" >&2; exit 1; }
install="apt-get install -y --no-install-recommends $deb"
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then line="sudo $install"; else line="su -c '$install'"; fi
  echo "relevel is built but not installed: installing needs root. Install it with:" >&2
  echo "  $line" >&2
  exit 1
fi
log=$(mktemp)
trap 'rm -f "$log"' EXIT
echo "Installing $(basename "$deb") with apt-get"
if ! DEBIAN_FRONTEND=noninteractive $install >"$log" 2>&1; then
  echo "apt-get failed; the end of its output:" >&2
  tail -n 15 "$log" >&2
  exit 1
fi
echo "Installed relevel, wclevels and sample-bbs in /usr/bin, with their manual pages"
echo "(man relevel). Remove them with: apt-get remove relevel"
