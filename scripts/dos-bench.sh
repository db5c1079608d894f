#!/bin/sh
# The DOS program's speed in DOSBox (make bench): its pass over 32767 users against the DOS
# floor (DOSFLOOR.EXE, bench/dos_floor.cpp: the least the rename needs through DOS), run
# headless at cycles=max and at cycles=3000 (about a 286). Each round runs DOSBox with
# nothing to run, RELEVEL.EXE and DOSFLOOR.EXE, in an order that turns each round, each on
# a fresh copy of the same user file; the pass is relevel's run less the empty run and the
# one-second wait before the pass, the floor's run less the empty run. Every run's file is
# checked: relevel and the floor must leave the same bytes, and not the ones they found.
# Prints the medians and the median of the per-round ratios with its interquartile range,
# and the aim at cycles=max.
#   dos-bench.sh SAMPLE_BBS DOS_BUILD [ROUNDS]
set -eu
sample_bbs=$1
dos_build=$(cd "$2" && pwd)
rounds=${3:-11}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
users=32767
aim=1.5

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
  echo "$start $end" | awk '{ printf "%.3f", $2 - $1 }'
}

# timed WHO CYCLES: one run of WHO (empty, relevel or floor) on a fresh copy of the user
# file, checked; prints its seconds.
timed() {
  cp "$work/ALLUSERS.DAT" "$work/C/WC30/ALLUSERS.DAT"
  case $1 in
    empty) run "$2" "rem" ;;
    relevel) run "$2" "cd \\WC30
C:\\RELEVEL.EXE <C:\\ANSWERS.TXT" ;;
    floor) run "$2" "C:\\DOSFLOOR.EXE C:\\WC30\\ALLUSERS.DAT DONOR PATRON" ;;
  esac
  [ "$1" = empty ] && return
  if cmp -s "$work/C/WC30/ALLUSERS.DAT" "$work/ALLUSERS.DAT"; then
    echo "dos-bench: $1 changed nothing in the user file" >&2; exit 1
  fi
  if [ -f "$work/converted" ]; then
    cmp -s "$work/C/WC30/ALLUSERS.DAT" "$work/converted" ||
      { echo "dos-bench: $1 left other bytes than the other program" >&2; exit 1; }
  else
    cp "$work/C/WC30/ALLUSERS.DAT" "$work/converted"
  fi
}

# The median and the quartiles of the numbers on standard input, one a line, interpolated
# between ranks as the hosted figures are: "median q1 q3".
quartiles() {
  sort -g | awk '{ v[NR - 1] = $1 }
    function q(p,  r, lo) { r = p * (NR - 1); lo = int(r); return v[lo] + (v[lo + (lo + 1 < NR)] - v[lo]) * (r - lo) }
    END { printf "%.3f %.3f %.3f\n", q(0.5), q(0.25), q(0.75) }'
}

mkdir -p "$work/C"
cp "$dos_build/RELEVEL.EXE" "$dos_build/DOSFLOOR.EXE" "$work/C/"
printf 'DONOR\r\nPATRON\r\n' >"$work/C/ANSWERS.TXT"
"$sample_bbs" --users $users "$work/C/WC30" >/dev/null
cp "$work/C/WC30/ALLUSERS.DAT" "$work/ALLUSERS.DAT"
echo "DOS program in DOSBox, a pass over $users users against the DOS floor (32 KiB reads,"
echo "an 11-byte write per match), paired; seconds less DOSBox's own start and end, the"
echo "pass also less its one-second wait; medians, and of the per-round ratios with the IQR:"
for cycles in max 3000; do
  n=$rounds
  [ "$cycles" = max ] || n=$(( (rounds + 3) / 4 ))
  : >"$work/times"
  round=0
  while [ $round -lt $n ]; do
    # The order turns by one each round: empty, relevel, floor; relevel, floor, empty; ...
    set -- empty relevel floor
    i=0
    while [ $i -lt $((round % 3)) ]; do set -- "$2" "$3" "$1"; i=$((i + 1)); done
    for who in "$@"; do eval "t_$who=\$(timed $who $cycles)"; done
    # shellcheck disable=SC2154  # set by the eval above
    echo "$t_empty $t_relevel $t_floor" >>"$work/times"
    round=$((round + 1))
  done
  awk '{ print $2 - $1 - 1 }' "$work/times" | quartiles >"$work/pass"
  awk '{ print $3 - $1 }' "$work/times" | quartiles >"$work/floor"
  awk '{ print $1 }' "$work/times" | quartiles >"$work/empty"
  awk '{ f = $3 - $1; if (f > 0) print ($2 - $1 - 1) / f }' "$work/times" | quartiles >"$work/ratio"
  read -r pass _ <"$work/pass"
  read -r floor _ <"$work/floor"
  read -r empty _ <"$work/empty"
  read -r ratio q1 q3 <"$work/ratio"
  printf '  cycles=%-5s pass %.2f s | floor %.2f s | DOSBox alone %.2f s; %d rounds\n' \
    "$cycles" "$pass" "$floor" "$empty" "$n"
  printf '  %-11s pass / floor %.2f (IQR %.2f-%.2f)\n' "" "$ratio" "$q1" "$q3"
  if [ "$cycles" = max ]; then
    met=$(echo "$ratio $aim" | awk '{ print $1 <= $2 ? "met" : "NOT MET" }')
    printf '  %-62s %.2f (IQR %.2f-%.2f)   aim <= %s: %s\n' \
      "DOS, 32767 users, cycles=max: pass / DOS floor" "$ratio" "$q1" "$q3" "$aim" "$met"
  fi
done
