#!/bin/sh
# Runs a Windows program under Wine, headless, in a Wine prefix of its own.
#   wine-run.sh PREFIX [--console | --native] PROGRAM [ARGUMENTS...]
# The prefix is made on first use, quietly (no Gecko or Mono installer, no window); runs
# that start together wait for one another meanwhile. Without --console the program gets
# no console, its input is /dev/null and its output goes where this script's goes. With
# --console it runs in a pseudo-terminal of 80x25, where plain `wine` gives it a real
# Windows console; what the console shows stays there, and the program's standard output
# and error, redirected to files, are passed on afterwards. With --native PROGRAM is a
# program of this machine (a test driver that starts Windows programs itself with plain
# `wine`), run with the prefix ready and WINEPREFIX set. The exit status is the program's;
# a program that fails having printed nothing is named and run once more.
set -eu
prefix=$1
shift
console=no
case "${1:-}" in
    --console) console=yes; shift ;;
    --native) console=native; shift ;;
esac

export WINEPREFIX="$prefix"
# Wine names host files in the characters of the locale: in the C locale of a bare machine
# a Windows name outside ASCII could not be made. The same UTF-8 locale for every run.
export LC_ALL=C.UTF-8
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY

if [ ! -f "$prefix/.initialised" ]; then
    mkdir -p "$prefix"
    flock "$prefix.lock" sh -c '
        [ -f "$WINEPREFIX/.initialised" ] && exit 0
        wineboot --init >/dev/null 2>&1 && touch "$WINEPREFIX/.initialised"'
fi

if [ "$console" = native ]; then
    # A driver that starts many programs starts from a fresh server: one that an earlier
    # run left stuck (a case that timed out on a loaded machine) would hold up every
    # later console's input.
    wineserver -k 2>/dev/null || true
    exec "$@"
fi
# Without a console: input /dev/null, output to $work/out and $work/err.
run_plain() {
    wine "$@" </dev/null >"$work/out" 2>"$work/err"
}

# In a console of 80x25: a pseudo-terminal where plain wine gives the program a real
# Windows console; its standard output and error go to $work/out and $work/err. script's
# input is a pipe that never ends: at the end of its input script would type the
# terminal's end-of-file character, which the console would take as a key.
run_in_console() {
    command="stty rows 25 cols 80 2>/dev/null; exec wine"
    for arg in "$@"; do
        command="$command '$(printf '%s' "$arg" | sed "s/'/'\\\\''/g")'"
    done
    [ -p "$work/input" ] || mkfifo "$work/input"
    exec 3<>"$work/input"
    status=0
    script -qec "$command >'$work/out' 2>'$work/err'" /dev/null <&3 >/dev/null || status=$?
    exec 3>&-
    return "$status"
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
run=run_plain
[ "$console" = yes ] && run=run_in_console
# A test program always prints something. One that failed having printed nothing did not
# get as far as its main (seen now and then on a loaded machine, within a few
# milliseconds, killed or ended by Wine): it is named, with its status, and run once more.
for attempt in 1 2; do
    status=0
    "$run" "$@" || status=$?
    cat "$work/out"
    cat "$work/err" >&2
    [ "$status" -ne 0 ] && [ ! -s "$work/out" ] && [ ! -s "$work/err" ] && [ $attempt -eq 1 ] ||
        break
    echo "wine-run.sh: $1 ended with status $status and printed nothing; run once more" >&2
done
exit "$status"
