#!/bin/sh
# make demo: a fresh sample BBS laid out as drive C: (BUILD/demo/C/WC30), where DONOR was
# renamed to PATRON in MAKEWILD but users still carry DONOR, and relevel run on it.
#   demo.sh BUILD
# The terminal's size is settled before the question: a terminal smaller than 80x25 is
# asked to grow as relevel would ask it, and given its size back afterwards.
set -eu
build=$(cd "$1" && pwd)
bbs=$build/demo/C/WC30

size() { stty size </dev/tty 2>/dev/null || echo "0 0"; }
old=""
if [ -t 0 ] && [ -t 1 ]; then
  set -- $(size)
  rows=$1 columns=$2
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
      echo "The terminal is ${columns}x${rows} and did not grow; relevel needs at least 80x25." >&2
      echo "Make the window larger and run make demo again." >&2
      exit 1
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
exit $status
