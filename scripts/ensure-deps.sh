#!/bin/sh
# Makes sure the tools of a make target are there:
#   ensure-deps.sh demo|test|package|install|dist|bench|fuzz|windows|windows-test|dos|
#                  dos-test|picture|clean
# (a stage of `make test`, test-debug say, counts as test). Each tool itself is looked
# for, so a system that has them goes on whatever installed them. What is missing is
# installed with apt-get when run as root, saying first how much it downloads and then
# each step apt takes; otherwise the script names it and the one line that installs it
# all (with sudo, or su where there is no sudo), and fails. An unknown target is refused
# (status 2) with the list of targets. RELEVEL_SKIP_DEPS=1 skips the check of the tools.
#
# The DOS stage's second emulator, DOSBox-X, is the npm package `emulators` at a pinned
# version, installed with npm into RELEVEL_NPM_DIR (build/npm of the source tree unless
# set), where the DOS tests look for it; npm needs the registry the first time only.
set -eu
target=${1:-test}
case $target in test-*) target=test ;; esac

have() { command -v "$1" >/dev/null 2>&1; }
have_pc() { have pkg-config && pkg-config --exists "$1"; }
have_clang_runtime() {
  runtime=$(clang++ -print-file-name="libclang_rt.$1-$(uname -m).a" 2>/dev/null) &&
    [ -f "$runtime" ]
}
# The sources localedef makes the tests' ISO-8859-1 locale from.
have_locale_sources() {
  [ -f /usr/share/i18n/locales/en_US ] &&
    { [ -f /usr/share/i18n/charmaps/ISO-8859-1.gz ] || [ -f /usr/share/i18n/charmaps/ISO-8859-1 ]; }
}
# A command line to run as root: with sudo, or where there is none (a minimal Debian)
# with su.
as_root() {
  if have sudo; then echo "sudo $1"; else echo "su -c '$1'"; fi
}
have_wine64() { have wine64 || [ -x /usr/lib/wine/wine64 ]; }
# g++'s 32-bit headers and libraries, which its real-mode code (-m16) is built against.
have_m16() { echo '#include <cstdint>' | g++ -m16 -x c++ -fsyntax-only - 2>/dev/null; }
# mkfs.fat lies in sbin, which a user's PATH may leave out.
have_mkfs_fat() { have mkfs.fat || [ -x /usr/sbin/mkfs.fat ] || [ -x /sbin/mkfs.fat ]; }
# dpkg-shlibdeps and file (CPack runs both) are needed only where there is dpkg at all.
have_or_no_dpkg() { ! have dpkg || have "$1"; }

# need TARGETS PACKAGE WHAT CHECK...: the Debian package PACKAGE, which a user of another
# system knows as WHAT, is needed by each of TARGETS and is there when CHECK succeeds.
# The targets named here are the ones there are.
need() {
  for t in $1; do
    case " $targets " in *" $t "*) ;; *) targets="$targets $t" ;; esac
  done
  case " $1 " in *" $target "*) ;; *) return 0 ;; esac
  package=$2
  what=$3
  shift 3
  "$@" || { missing="$missing $package"; missing_what="$missing_what, $what"; }
}

# Fills missing (the Debian packages) and missing_what (what a user of another system
# looks for) with what the target needs and lacks: one line a package, naming the
# targets that need it. `make test` runs every stage, so a stage's package names test.
check() {
  targets=""
  missing=""
  missing_what=""
  all="demo test package install dist bench fuzz windows windows-test dos dos-test"
  need "$all picture clean" make make have make
  need "$all" cmake CMake have cmake
  need "$all" ninja-build Ninja have ninja
  # The Windows and DOS stages run the end-to-end suite of the Linux build against their
  # programs.
  need "demo test package install dist bench fuzz windows-test dos dos-test" g++ g++ have g++
  # The sanitizer stage and the fuzz targets.
  need "test fuzz" clang clang have clang++
  need "test fuzz" libclang-rt-14-dev "clang's sanitizer and fuzzer run-times" \
    have_clang_runtime fuzzer
  need "test bench windows-test dos-test" pkg-config pkg-config have pkg-config
  need "test windows-test dos-test" libgtest-dev GoogleTest have_pc gtest
  need "test windows-test dos-test" libgmock-dev GoogleMock have_pc gmock
  need "test windows-test dos-test" libvterm-dev libvterm have_pc vterm
  need "test" locales "the locale sources (for localedef)" have_locale_sources
  need "test" mandoc mandoc have mandoc
  # The picture of the layers (docs/architecture.svg), and the test that it is current.
  need "test picture" graphviz Graphviz have dot
  need "test" groff-base groff have groff
  need "test package install dist" dpkg-dev dpkg-shlibdeps have_or_no_dpkg dpkg-shlibdeps
  need "test package install dist" file file have_or_no_dpkg file
  need "test" lintian lintian have_or_no_dpkg lintian
  # python3 runs the script the end-to-end figure is set beside.
  need "bench" libbenchmark-dev "Google Benchmark" have_pc benchmark
  need "bench" python3 python3 have python3
  # The Windows build: MinGW-w64 (posix threads) and GoogleTest's sources to build for
  # it; its tests: 64-bit Wine, which runs headless without the desktop packages it
  # recommends.
  need "test dist windows windows-test" g++-mingw-w64-x86-64-posix MinGW-w64 \
    have x86_64-w64-mingw32-g++-posix
  need "test dist windows windows-test" googletest "GoogleTest's sources" \
    test -f /usr/src/googletest/CMakeLists.txt
  need "test windows-test" wine Wine have wine
  need "test windows-test" wine64 "64-bit Wine" have_wine64
  # The DOS program: g++ for real mode, GNU ld and objdump; its tests and figures: DOSBox.
  need "test bench dist dos dos-test" g++-multilib "g++'s 32-bit support (g++ -m16)" have_m16
  need "test bench dist dos dos-test" binutils "GNU ld and objdump" have ld
  need "test bench dos-test" dosbox DOSBox have dosbox
  # The DOS tests' FAT disk images, the BBS on them as DOSBox mounts them (imgmount).
  need "test dos-test" dosfstools "dosfstools (mkfs.fat)" have_mkfs_fat
  need "test dos-test" mtools mtools have mcopy
  # The second emulator of the DOS tests: DOSBox-X for node, from npm (see below).
  need "test dos-test" nodejs Node.js have node
  need "test dos-test" npm npm have npm
}

# The npm packages of the target, each at its pinned version, in RELEVEL_NPM_DIR.
emulators_version=8.4.2
case $0 in */*) script_dir=${0%/*} ;; *) script_dir=. ;; esac
npm_dir=${RELEVEL_NPM_DIR:-$(cd "$script_dir/.." && pwd)/build/npm}
# True when the package's manifest names the pinned version (read with the shell alone).
have_npm_package() {
  [ -f "$1" ] || return 1
  while IFS= read -r line; do
    case $line in *'"version": "'"$2"'"'*) return 0 ;; esac
  done <"$1"
  return 1
}
ensure_npm_packages() {
  case $target in test | dos-test) ;; *) return 0 ;; esac
  have_npm_package "$npm_dir/node_modules/emulators/package.json" "$emulators_version" &&
    return 0
  echo "Installing with npm: emulators@$emulators_version (into $npm_dir)"
  log=$(mktemp)
  if ! npm install --prefix "$npm_dir" --no-save --no-audit --no-fund --no-package-lock \
         --ignore-scripts "emulators@$emulators_version" >"$log" 2>&1; then
    echo "npm failed; the end of its output:" >&2
    tail -n 15 "$log" >&2
    rm -f "$log"
    exit 1
  fi
  rm -f "$log"
}

check
case " $targets " in
  *" $target "*) ;;
  *)
    echo "unknown target '$1'; the targets are:$targets" >&2
    exit 2 ;;
esac
[ "${RELEVEL_SKIP_DEPS:-}" = 1 ] && exit 0
if [ -z "$missing" ]; then
  ensure_npm_packages
  exit 0
fi
missing_what=${missing_what#, }

if ! have apt-get; then
  echo "Missing: $missing_what." >&2
  echo "Install them with your system's package manager (Debian's names:$missing)," >&2
  echo "or set RELEVEL_SKIP_DEPS=1 to go on without this check." >&2
  exit 1
fi
if [ "$(id -u)" -ne 0 ]; then
  echo "Missing: $missing_what." >&2
  echo "Install them with: $(as_root "apt-get install --no-install-recommends$missing")" >&2
  exit 1
fi

# The first installation can be some hundreds of megabytes: what it downloads is said
# first, then each step of apt-get's as it comes (on a terminal with a running count).
# apt-get's own output goes to a log, shown only when it fails.
log=$(mktemp)
fail_apt() {
  echo "apt-get failed; the end of its output:" >&2
  tail -n 15 "$log" >&2
  rm -f "$log"
  exit 1
}
echo "Installing with apt-get:$missing"
echo "  reading the package lists (apt-get update)"
apt-get update >"$log" 2>&1 || fail_apt
install="apt-get install -y --no-install-recommends$missing"
# --print-uris lists what is to be downloaded, one package a line, with its size.
DEBIAN_FRONTEND=noninteractive $install --print-uris -qq >"$log.uris" 2>>"$log" || fail_apt
downloads=$(awk '$2 ~ /\.deb$/ && $3 ~ /^[0-9]+$/ { n++ } END { print n + 0 }' "$log.uris")
echo "  downloading $(awk '$2 ~ /\.deb$/ && $3 ~ /^[0-9]+$/ { n++; bytes += $3 }
  END { printf "%d package%s, %.1f MB", n, n == 1 ? "" : "s", bytes / 1000000 }' "$log.uris")"
rm -f "$log.uris"
# The steps: fetching, unpacking and setting up the packages, one line each; on a terminal
# the line counts the packages as they come.
steps='
  function step(name, text) {
    if (name != now) {
      if (tty && now != "") printf "\n"
      now = name
      if (!tty) { print "  " text " the packages"; fflush() }
    }
    count[name]++
    if (tty) {
      printf "\r  %s the packages: %d", text, count[name]
      if (name == "get" && downloads > 0) printf " of %d", downloads
      fflush()
    }
  }
  /^Get:[0-9]+ / { step("get", "fetching") }
  /^Unpacking / { step("unpack", "unpacking") }
  /^Setting up / { step("setup", "setting up") }
  END { if (tty && now != "") printf "\n" }'
tty=""
[ -t 1 ] && tty=1
{ DEBIAN_FRONTEND=noninteractive $install 2>&1; echo $? >"$log.status"; } | tee -a "$log" |
  awk -v tty="$tty" -v downloads="$downloads" "$steps"
[ "$(cat "$log.status")" -eq 0 ] || { rm -f "$log.status"; fail_apt; }
rm -f "$log" "$log.status"
check
if [ -n "$missing" ]; then
  echo "Still missing after the installation: ${missing_what#, }." >&2
  exit 1
fi
ensure_npm_packages
