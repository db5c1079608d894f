#!/bin/sh
# Makes sure the tools of a make target are there:
#   ensure-deps.sh [demo|package|bench|fuzz|windows|dos|dos-test|test]
# (anything else, or nothing, means test). Each tool itself is looked for, so a system
# that has them goes on whatever installed them. What is missing is installed with
# apt-get when run as root; otherwise the script names it and how to install it, and
# fails. RELEVEL_SKIP_DEPS=1 skips the check.
set -eu
[ "${RELEVEL_SKIP_DEPS:-}" = 1 ] && exit 0
target=${1:-test}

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
have_wine64() { have wine64 || [ -x /usr/lib/wine/wine64 ]; }
# g++'s 32-bit headers and libraries, which its real-mode code (-m16) is built against.
have_m16() { echo '#include <cstdint>' | g++ -m16 -x c++ -fsyntax-only - 2>/dev/null; }

# Fills missing (the Debian packages) and missing_what (what a user of another system
# looks for) with what the target needs and lacks.
check() {
  missing=""
  missing_what=""
  need make make have make
  need cmake CMake have cmake
  need ninja-build Ninja have ninja
  case $target in
    windows)
      # MinGW-w64 (posix threads), GoogleTest's sources to build for it, and 64-bit Wine,
      # which runs headless without the desktop packages it recommends.
      need g++-mingw-w64-x86-64-posix MinGW-w64 have x86_64-w64-mingw32-g++-posix
      need googletest "GoogleTest's sources" test -f /usr/src/googletest/CMakeLists.txt
      need wine Wine have wine
      need wine64 "64-bit Wine" have_wine64
      return ;;
    dos)
      # The DOS program: g++ for real mode, GNU ld and objdump, CMake to pack the zip.
      need g++ g++ have g++
      need_dos_tools
      return ;;
  esac
  need g++ g++ have g++
  case $target in
    demo) ;;
    package) need_package_tools ;;
    bench)
      # python3 runs the script the end-to-end figure is set beside.
      need pkg-config pkg-config have pkg-config
      need libbenchmark-dev "Google Benchmark" have_pc benchmark
      need python3 python3 have python3
      need_dos_tools
      need dosbox DOSBox have dosbox ;;
    fuzz) need_clang ;;
    dos-test)
      need_dos_tools
      need pkg-config pkg-config have pkg-config
      need libgtest-dev GoogleTest have_pc gtest
      need libgmock-dev GoogleMock have_pc gmock
      need libvterm-dev libvterm have_pc vterm
      need dosbox DOSBox have dosbox ;;
    *)
      need_clang
      need pkg-config pkg-config have pkg-config
      need libgtest-dev GoogleTest have_pc gtest
      need libgmock-dev GoogleMock have_pc gmock
      need libvterm-dev libvterm have_pc vterm
      need locales "the locale sources (for localedef)" have_locale_sources
      need mandoc mandoc have mandoc
      need groff-base groff have groff
      need dosbox DOSBox have dosbox
      need_dos_tools
      need_package_tools ;;
  esac
}
# need PACKAGE WHAT CHECK...
need() {
  package=$1
  what=$2
  shift 2
  "$@" || { missing="$missing $package"; missing_what="$missing_what, $what"; }
}
need_dos_tools() {
  need g++-multilib "g++'s 32-bit support (g++ -m16)" have_m16
  need binutils "GNU ld and objdump" have ld
}
need_clang() {
  need clang clang have clang++
  need libclang-rt-14-dev "clang's sanitizer and fuzzer run-times" have_clang_runtime fuzzer
}
# The package and its test need dpkg-shlibdeps and file (CPack runs both), where there is
# dpkg at all.
need_package_tools() {
  if have dpkg; then
    need dpkg-dev dpkg-shlibdeps have dpkg-shlibdeps
    need file file have file
  fi
}

check
[ -z "$missing" ] && exit 0
missing_what=${missing_what#, }

if ! have apt-get; then
  echo "Missing: $missing_what." >&2
  echo "Install them with your system's package manager (Debian's names:$missing)," >&2
  echo "or set RELEVEL_SKIP_DEPS=1 to go on without this check." >&2
  exit 1
fi
if [ "$(id -u)" -ne 0 ]; then
  echo "Missing: $missing_what." >&2
  echo "Install them with: sudo apt-get install$missing" >&2
  exit 1
fi

# apt-get's own output goes to a log, shown only when it fails.
echo "Installing with apt-get:$missing"
log=$(mktemp)
if ! { apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y \
         --no-install-recommends $missing; } >"$log" 2>&1; then
  echo "apt-get failed; the end of its output:" >&2
  tail -n 15 "$log" >&2
  rm -f "$log"
  exit 1
fi
rm -f "$log"
check
if [ -n "$missing" ]; then
  echo "Still missing after the installation: ${missing_what#, }." >&2
  exit 1
fi
