#!/bin/sh
# make demo: a fresh sample BBS laid out as drive C: (BUILD/demo/C/WC30), where DONOR was
# renamed to PATRON in MAKEWILD but users still carry DONOR, and relevel run on it.
#   demo.sh BUILD
# The terminal's size is settled before the question: a terminal smaller than 80x25 is
# asked to grow as relevel would ask it, and given its size back afterwards; in tmux or
# screen, which take no such request, the hint is relevel's own. It ends by saying where
# the programs are and how to install them.
set -eu
shown=$1
build=$(cd "$1" && pwd)
bbs=$build/demo/C/WC30

size() { stty size </dev/tty 2>/dev/null || echo "0 0"; }
# too_small ROWS COLUMNS: the refusal of a terminal that is too small, and what to do.
too_small() {
  echo "The terminal is ${2}x${1}; relevel needs at least 80x25." >&2
  if [ -n "${TMUX:-}" ]; then
    command="tmux resize-window"
    [ "$2" -lt 80 ] && command="$command -x 80"
    [ "$1" -lt 25 ] && command="$command -y 25"
    client=""
    [ "$2" -lt 80 ] && client="80 columns"
    [ "$1" -lt 25 ] && client="${client:+$client and }26 rows when tmux's status line is on"
    echo "In tmux, run \`$command\`, or use a terminal of at least" >&2
    echo "$client, then run make demo again." >&2
  elif [ -n "${STY:-}" ]; then
    if [ "$1" -lt 25 ]; then command="screen -X height 25"; [ "$2" -lt 80 ] && command="$command 80"
    else command="screen -X width 80"; fi
    echo "In screen, run \`$command\`, then run make demo again." >&2
  else
    echo "Make the window at least 80x25, then run make demo again." >&2
  fi
  exit 1
}

old=""
if [ -t 0 ] && [ -t 1 ]; then
  set -- $(size)
  rows=$1 columns=$2
  # tmux and screen take no request to grow.
  if [ "$rows" -gt 0 ] && { [ "$rows" -lt 25 ] || [ "$columns" -lt 80 ]; } &&
     { [ -n "${TMUX:-}" ] || [ -n "${STY:-}" ]; }; then
    too_small "$rows" "$columns"
  fi
  if [ "$rows" -gt 0 ] && { [ "$rows" -lt 25 ] || [ "$columns" -lt 80 ]; }; then
    old="$rows $columns"
    printf '\033[8;%d;%dt' $(( rows > 25 ? rows : 25 )) $(( columns > 80 ? columns : 80 ))
    tries=0
    while [ $tries -lt 10 ]; do
      sleep 0.1
      set -- $(size)
      [ "$1" -ge 25 ] && [ "$2" -ge 80 ] && break
      tries=$(( tries + 1 ))
    done
    if [ "$1" -lt 25 ] || [ "$2" -lt 80 ]; then
      [ "$1 $2" != "$old" ] && printf '\033[8;%d;%dt' $old
      too_small "$rows" "$columns"
    fi
    granted="$1 $2"
  fi
fi

rm -rf "$build/demo"
"$build/sample-bbs" --seed 1 "$bbs"
echo "Old security level to change: type DONOR"
echo "New name for security level:  type PATRON"
printf 'Press Enter to start relevel. '
read -r _ || true
status=0
(cd "$bbs" && "$build/relevel") || status=$?
# The size the terminal had, unless it has been resized since.
if [ -n "$old" ] && [ "$(size)" = "$granted" ]; then printf '\033[8;%d;%dt' $old; fi
echo "The programs are in $shown: relevel, wclevels and sample-bbs."
echo "To install them with their manual pages: ./run.sh install"
exit $status
