#!/bin/sh
# The DOS program's speed in DOSBox (make bench): the time of a whole pass over 32767
# users, run headless at cycles=max and at cycles=3000 (about a 286), less the time
# DOSBox takes to start and leave with nothing to run.
#   dos-bench.sh SAMPLE_BBS DOS_BUILD
set -eu
sample_bbs=$1
dos_build=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
users=32767

now() { date +%s.%N; }
# run CYCLES BATCH: seconds DOSBox took to run BATCH from a drive C: of its own.
run() {
  printf '%s\r\n' "@echo off" "$2" >"$work/C/RUN.BAT"
  cat >"$work/dosbox.conf" <<CONF
[sdl]
output=surface
[cpu]
cycles=$1
[mixer]
nosound=true
[autoexec]
mount c "$work/C"
c:
call C:\\RUN.BAT
exit
CONF
  start=$(now)
  HOME=$work SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    timeout -k 5 900 dosbox -conf "$work/dosbox.conf" -exit >"$work/dosbox.log" 2>&1
  end=$(now)
  echo "$start $end" | awk '{ printf "%.2f", $2 - $1 }'
}

mkdir -p "$work/C"
cp "$dos_build/RELEVEL.EXE" "$work/C/"
printf 'DONOR\r\nPATRON\r\n' >"$work/C/ANSWERS.TXT"
echo "DOS program in DOSBox, a pass over $users users (seconds, less DOSBox's start and end):"
for cycles in max 3000; do
  rm -rf "$work/C/WC30"
  "$sample_bbs" --users $users "$work/C/WC30" >/dev/null
  empty=$(run "$cycles" "rem")
  whole=$(run "$cycles" "cd \\WC30
C:\\RELEVEL.EXE <C:\\ANSWERS.TXT")
  echo "$whole $empty" | awk -v c="$cycles" '{ printf "  cycles=%-5s %7.2f s (DOSBox alone %.2f s)\n", c, $1 - $2, $2 }'
done
