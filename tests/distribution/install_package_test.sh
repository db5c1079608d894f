#!/bin/sh
# The Debian package of a build tree: lintian finds nothing wrong with it (in a build that
# optimises, not even a missing hardening or a needless section); installed with dpkg into
# a throw-away root, its programs run from there.
#   install_package_test.sh CPACK BUILD_DIR VERSION BUILD_TYPE
set -eu
cpack=$1
build=$2
version=$3
build_type=$4
# dpkg looks for ldconfig and start-stop-daemon on PATH, which for a user other than root
# seldom holds the sbin folders.
PATH=$PATH:/usr/local/sbin:/usr/sbin:/sbin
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

# lintian's own tags: E errors, W warnings, I the hardening and stripping it checks.
command -v lintian >/dev/null 2>&1 || fail "no lintian"
lintian --info --tag-display-limit 0 "$deb" 2>/dev/null >"$tmp/lintian" || true
case $build_type in
  Release|RelWithDebInfo|MinSizeRel) tags='^[EW]: |^I: .*(hardening-|binary-has-unneeded-section)' ;;
  *) tags='^[EW]: ' ;;
esac
if grep -Eq "$tags" "$tmp/lintian"; then
  grep -E "$tags" "$tmp/lintian"
  fail "lintian on $(basename "$deb")"
fi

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
            /usr/share/doc/relevel/copyright /usr/share/doc/relevel/README.md.gz \
            /usr/share/doc/relevel/finding-the-user-file.md.gz \
            /usr/share/doc/relevel/changelog.gz; do
  grep -qx "$file" "$tmp/files" || fail "the package lacks $file"
done
gzip -dc "$root/usr/share/man/man1/relevel.1.gz" | grep -q '^\.SH NOTES' || fail "relevel.1.gz"
# The changelog's latest entry is this version's.
gzip -dc "$root/usr/share/doc/relevel/changelog.gz" | head -n 1 |
  grep -q "^relevel ($version) " || fail "the changelog does not begin with relevel ($version)"
grep -q '^License: Expat$' "$root/usr/share/doc/relevel/copyright" &&
  grep -q 'Copyright (c) 2026 the relevel developers' "$root/usr/share/doc/relevel/copyright" ||
  fail "the copyright file"

depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libstdc++6; do
  echo "$depends" | grep -q "$library" || fail "Depends: $depends (no $library)"
done
echo "installed and ran relevel_${version}; Depends: $depends"
