#!/bin/sh
# scripts/ensure-deps.sh looks for the tools themselves: on a PATH that holds exactly the
# tools given, with or without an apt-get, as root or not (an `id` of the test's own says
# which, whoever runs it).   ensure_deps_test.sh SOURCE_DIR
set -eu
script=$1/scripts/ensure-deps.sh
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; cat "$tmp/out"; exit 1; }
sh=$(command -v sh)
unset RELEVEL_SKIP_DEPS

windows_tools="x86_64-w64-mingw32-g++-posix wine wine64"
# The DOS tests' disk-image tools, and Node.js and npm for the DOS stage's second
# emulator, looked for like the Windows tools.
disk_tools="mkfs.fat mcopy"
node_tools="node npm"
everything="make cmake ninja g++ clang++ pkg-config mandoc groff dot dosbox ld $windows_tools $disk_tools $node_tools"
# Tools that need not be on this machine: they are only looked for.
for tool in $windows_tools $disk_tools node; do
  printf '#!/bin/sh\nexit 0\n' >"$tmp/fake-$tool"
done
# npm notes its calls and installs what it is asked for: a manifest of that version.
cat >"$tmp/fake-npm" <<FAKE
#!/bin/sh
echo "\$*" >>"$tmp/npm-calls"
dir=\$3/node_modules/emulators
"$(command -v mkdir)" -p "\$dir"
version=\${9#emulators@}
echo "  \\"version\\": \\"\$version\\"," >"\$dir/package.json"
FAKE
# The npm packages are there already, unless a case says otherwise.
export RELEVEL_NPM_DIR="$tmp/npm"
mkdir -p "$RELEVEL_NPM_DIR/node_modules/emulators"
printf '{\n  "name": "emulators",\n  "version": "8.4.2",\n}\n' \
  >"$RELEVEL_NPM_DIR/node_modules/emulators/package.json"
as_user() { printf '#!/bin/sh\necho 1000\n' >"$tmp/fake-id"; }
as_root() { printf '#!/bin/sh\necho 0\n' >"$tmp/fake-id"; }
as_user
# run TARGET TOOLS...: ensure-deps for TARGET with only these tools (and the shell's
# helpers) on PATH; its status, with its output in $tmp/out.
run() {
  target=$1
  shift
  rm -rf "$tmp/bin"
  mkdir "$tmp/bin"
  for tool in uname mktemp tail rm cat tee awk "$@"; do
    if [ -e "$tmp/fake-$tool" ]; then cp "$tmp/fake-$tool" "$tmp/bin/$tool" && chmod +x "$tmp/bin/$tool"
    else ln -s "$(command -v "$tool")" "$tmp/bin/$tool"; fi
  done
  status=0
  PATH=$tmp/bin "$sh" "$script" "$target" >"$tmp/out" 2>&1 || status=$?
  return $status
}

# Every tool and no apt-get, no dpkg: it goes on, silently.
run test $everything id || fail "all tools there, no apt"
[ ! -s "$tmp/out" ] || fail "said something"
# The demo needs only the build tools.
run demo make cmake ninja g++ id || fail "demo with the build tools"

# Without apt-get it names what is missing, in Debian's names too, and the way past.
if run test cmake g++ clang++ pkg-config mandoc groff dot dosbox ld $windows_tools $disk_tools $node_tools id; then
  fail "went on without make"
fi
grep -q "Missing: make, Ninja." "$tmp/out" || fail "no list of the missing tools"
grep -q " make ninja-build)" "$tmp/out" || fail "no Debian names"
export RELEVEL_SKIP_DEPS=1
run test id || fail "RELEVEL_SKIP_DEPS=1 does not skip"
unset RELEVEL_SKIP_DEPS

# An unknown target is refused, with the targets there are, before anything is looked for.
status=0
run bogus $everything id || status=$?
[ "$status" -eq 2 ] || fail "status $status for an unknown target"
grep -q "unknown target 'bogus'; the targets are: demo test .*windows" "$tmp/out" ||
  fail "no list of the targets"

# Not root: the one line that installs everything the target needs, without the packages
# apt recommends, the Windows stage's packages too; with sudo where there is one, and
# with su where there is none (a minimal Debian).
printf '#!/bin/sh\nexit 0\n' >"$tmp/fake-apt-get"
printf '#!/bin/sh\nexit 0\n' >"$tmp/fake-sudo"
# (64-bit Wine is found by its file, which this machine may have.)
windows_packages="g++-mingw-w64-x86-64-posix wine"
[ -x /usr/lib/wine/wine64 ] || windows_packages="$windows_packages wine64"
# target | the tools there besides apt-get and id | the line
while IFS='|' read -r target tools line; do
  if run $target $tools id apt-get; then fail "$target with $tools went on as a user"; fi
  grep -qxF "Install them with: $line" "$tmp/out" || fail "$target with $tools: not '$line'"
done <<CASES
demo|cmake g++ sudo|sudo apt-get install --no-install-recommends make ninja-build
demo|cmake g++|su -c 'apt-get install --no-install-recommends make ninja-build'
install|cmake ninja g++|su -c 'apt-get install --no-install-recommends make'
test|cmake ninja g++ clang++ pkg-config mandoc groff dot dosbox ld $disk_tools $node_tools sudo|sudo apt-get install --no-install-recommends make $windows_packages
CASES

# Root: apt-get installs (this one puts the tools on PATH, with pages of output). The
# script says first what is downloaded and its size, then one line for each step.
as_root
cat >"$tmp/fake-apt-get" <<FAKE
#!/bin/sh
echo "\$*" >>"$tmp/apt-calls"
case "\$*" in
  update) exit 0 ;;
  *--print-uris*)
    echo "'http://deb.debian.org/debian/pool/main/m/make/make_4.3_amd64.deb' make_4.3_amd64.deb 500000 SHA256:00"
    echo "'http://deb.debian.org/debian/pool/main/n/ninja/ninja-build_1.11_amd64.deb' ninja-build_1.11_amd64.deb 1000000 SHA256:00"
    exit 0 ;;
esac
i=0; while [ \$i -lt 200 ]; do echo "Get:\$i http://deb.debian.org/debian bookworm/main"; i=\$((i+1)); done
echo "Unpacking make (4.3) ..."; echo "Unpacking ninja-build (1.11) ..."
[ -z "\${APT_FAILS:-}" ] || { echo "E: Sub-process /usr/bin/dpkg returned an error code (1)"; exit 100; }
echo "Setting up make (4.3) ..."; echo "Setting up ninja-build (1.11) ..."
"$(command -v ln)" -s "$(command -v make)" "$tmp/bin/make"
"$(command -v ln)" -s "$(command -v ninja)" "$tmp/bin/ninja"
FAKE
run demo cmake g++ id apt-get || fail "root with apt-get"
[ "$(cat "$tmp/out")" = "Installing with apt-get: make ninja-build
  reading the package lists (apt-get update)
  downloading 2 packages, 1.5 MB
  fetching the packages
  unpacking the packages
  setting up the packages" ] || fail "not the size and one line a step"
[ "$(cat "$tmp/apt-calls")" = "update
install -y --no-install-recommends make ninja-build --print-uris -qq
install -y --no-install-recommends make ninja-build" ] || fail "apt-get calls: $(cat "$tmp/apt-calls")"

# An apt-get that fails: its status is the script's, with the end of its output.
export APT_FAILS=1
if run demo cmake g++ id apt-get; then fail "went on after apt-get failed"; fi
grep -q "^apt-get failed; the end of its output:" "$tmp/out" &&
  grep -q "^E: Sub-process /usr/bin/dpkg returned" "$tmp/out" || fail "apt-get's failure not shown"
unset APT_FAILS

# The DOS stage's npm package: installed with npm at its pinned version where it is not
# there (as any user: into the source tree's build folder, not the system), once; a target
# without the DOS tests never asks npm.
as_user
export RELEVEL_NPM_DIR="$tmp/npm-fresh"
run demo make cmake ninja g++ id || fail "demo with the build tools, no npm package"
[ ! -e "$tmp/npm-calls" ] || fail "npm called for the demo"
run dos-test $everything id || fail "dos-test installing the npm package"
[ "$(cat "$tmp/out")" = "Installing with npm: emulators@8.4.2 (into $tmp/npm-fresh)" ] ||
  fail "not one line for the npm package"
[ "$(cat "$tmp/npm-calls")" = "install --prefix $tmp/npm-fresh --no-save --no-audit --no-fund --no-package-lock --ignore-scripts emulators@8.4.2" ] ||
  fail "npm calls: $(cat "$tmp/npm-calls")"
run test $everything id || fail "test with the npm package installed"
[ ! -s "$tmp/out" ] || fail "said something once the npm package is there"
[ "$(wc -l <"$tmp/npm-calls")" -eq 1 ] || fail "npm called again"
