#!/bin/sh
# scripts/install-deb.sh: as root it installs the package with apt-get, by its full path;
# as another user it prints the one line that does (with sudo, or su where there is no
# sudo) and fails; a failing apt-get fails it with the end of apt-get's output. `id`,
# `sudo` and `apt-get` are the test's own.   install_deb_test.sh SOURCE_DIR
set -eu
script=$1/scripts/install-deb.sh
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; cat "$tmp/out"; exit 1; }
sh=$(command -v sh)
mkdir "$tmp/build"
: >"$tmp/build/relevel_1.0.0_amd64.deb"
deb=$tmp/build/relevel_1.0.0_amd64.deb
cat >"$tmp/fake-apt-get" <<FAKE
#!/bin/sh
echo "\$*" >"$tmp/apt-call"
[ -z "\${APT_FAILS:-}" ] || { echo "E: the package failed"; exit 100; }
echo "Setting up relevel (1.0.0) ..."
FAKE
printf '#!/bin/sh\nexit 0\n' >"$tmp/fake-sudo"

# uid | fakes on PATH | status | a line it prints
while IFS='|' read -r uid fakes want line; do
  rm -rf "$tmp/bin" "$tmp/apt-call"
  mkdir "$tmp/bin"
  printf '#!/bin/sh\necho %s\n' "$uid" >"$tmp/bin/id"
  for tool in $fakes; do cp "$tmp/fake-$tool" "$tmp/bin/$tool"; done
  # The fakes made executable before the links to the system's tools join them: a chmod
  # through a link would change (or, as a user, fail on) the system's own file.
  chmod +x "$tmp/bin"/*
  for tool in dirname basename mktemp tail rm; do ln -s "$(command -v $tool)" "$tmp/bin/$tool"; done
  status=0
  PATH=$tmp/bin "$sh" "$script" "$tmp/build/../build/relevel_1.0.0_amd64.deb" >"$tmp/out" 2>&1 ||
    status=$?
  [ "$status" -eq "$want" ] || fail "uid $uid with $fakes: status $status"
  grep -qxF "$line" "$tmp/out" || fail "uid $uid with $fakes: not '$line'"
  if [ "$uid" -ne 0 ]; then [ ! -e "$tmp/apt-call" ] || fail "uid $uid ran apt-get"; fi
done <<CASES
1000|apt-get sudo|1|  sudo apt-get install -y --no-install-recommends $deb
1000|apt-get|1|  su -c 'apt-get install -y --no-install-recommends $deb'
0|apt-get|0|Installed relevel, wclevels and sample-bbs in /usr/bin, with their manual pages
CASES
[ "$(cat "$tmp/apt-call")" = "install -y --no-install-recommends $deb" ] ||
  fail "apt-get was called with: $(cat "$tmp/apt-call")"

export APT_FAILS=1
status=0
PATH=$tmp/bin "$sh" "$script" "$deb" >"$tmp/out" 2>&1 || status=$?
[ "$status" -eq 1 ] && grep -qx "E: the package failed" "$tmp/out" || fail "a failing apt-get"
