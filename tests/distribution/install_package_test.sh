#!/bin/sh
# The Debian package of a build tree, installed with dpkg into a throw-away root, and the
# programs run from there.   install_package_test.sh CPACK BUILD_DIR VERSION
set -eu
cpack=$1
build=$2
version=$3
command -v dpkg >/dev/null 2>&1 || { echo "no dpkg here: skipped"; exit 77; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
run() {  # a command whose output is shown only when it fails
  "$@" >"$tmp/log" 2>&1 || { cat "$tmp/log"; fail "$*"; }
}

run "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$tmp/out"
deb=$tmp/out/relevel_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || fail "no $(basename "$deb"); cpack wrote: $(ls "$tmp/out")"

root=$tmp/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
: >"$root/var/lib/dpkg/status"
# The root holds no libc6 or libstdc++6 package; the programs run on the machine's own.
run dpkg --root="$root" --log=/dev/null --force-not-root --force-depends -i "$deb"

[ "$("$root/usr/bin/relevel" --version | head -n 1)" = "relevel $version" ] ||
  fail "relevel --version from the installed package: $("$root/usr/bin/relevel" --version)"
for program in wclevels sample-bbs; do
  "$root/usr/bin/$program" --version | grep -q "^$program $version\$" || fail "$program --version"
done

dpkg --root="$root" -L relevel >"$tmp/files"
for file in /usr/bin/relevel /usr/bin/wclevels /usr/bin/sample-bbs \
            /usr/share/man/man1/relevel.1.gz /usr/share/man/man1/wclevels.1.gz \
            /usr/share/man/man1/sample-bbs.1.gz \
            /usr/share/doc/relevel/copyright /usr/share/doc/relevel/README.md.gz; do
  grep -qx "$file" "$tmp/files" || fail "the package lacks $file"
done
gzip -dc "$root/usr/share/man/man1/relevel.1.gz" | grep -q '^\.SH NOTES' || fail "relevel.1.gz"
grep -q '^License: Expat$' "$root/usr/share/doc/relevel/copyright" &&
  grep -q 'Copyright (c) 2026 the relevel developers' "$root/usr/share/doc/relevel/copyright" ||
  fail "the copyright file"

depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libstdc++6; do
  echo "$depends" | grep -q "$library" || fail "Depends: $depends (no $library)"
done
echo "installed and ran relevel_${version}; Depends: $depends"
