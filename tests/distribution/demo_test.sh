#!/bin/sh
# scripts/demo.sh in a terminal: in tmux or screen at 80x24, which take no request to grow,
# it gives relevel's own hint and starts nothing; in a terminal of 80x25 it runs relevel on
# the sample BBS and ends by saying where the programs are and how to install them.
#   demo_test.sh SOURCE_DIR
set -eu
script_file=$1/scripts/demo.sh
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; cat "$tmp/out"; exit 1; }
command -v script >/dev/null 2>&1 || { echo "no script(1) here: skipped"; exit 77; }

# A build folder whose programs say that they ran.
mkdir "$tmp/app"
for program in sample-bbs relevel; do
  printf '#!/bin/sh\n[ -z "$3" ] || mkdir -p "$3"\necho "%s ran"\n' "$program" >"$tmp/app/$program"
  chmod +x "$tmp/app/$program"
done
# demo ROWS SETTINGS: the demo in a terminal of 80 columns and ROWS rows, its question
# (Enter to start) answered by the end of input; its status, with what the terminal
# showed in $tmp/out.
demo() {
  status=0
  env -u TMUX -u STY $2 script -qec \
    "stty rows $1 cols 80; sh '$script_file' '$tmp/app'" /dev/null </dev/null >"$tmp/out" 2>&1 ||
    status=$?
  return $status
}

# rows | settings | a line it shows
while IFS='|' read -r rows settings line; do
  if demo "$rows" "$settings"; then fail "went on at 80x$rows with $settings"; fi
  grep -qF "$line" "$tmp/out" || fail "80x$rows with $settings: not '$line'"
  ! grep -q "ran" "$tmp/out" || fail "80x$rows with $settings started a program"
done <<CASES
24|TMUX=/tmp/tmux-0/default,1,0|In tmux, run \`tmux resize-window -y 25\`, or use a terminal of at least
24|TMUX=/tmp/tmux-0/default,1,0|26 rows when tmux's status line is on, then run make demo again.
24|STY=1.pts-0.host|In screen, run \`screen -X height 25\`, then run make demo again.
CASES

demo 25 "" || fail "status $? at 80x25"
for line in "sample-bbs ran" "relevel ran" "The programs are in $tmp/app: relevel, wclevels and sample-bbs." \
            "To install them with their manual pages: ./run.sh install"; do
  tr -d '\r' <"$tmp/out" | grep -qF "$line" || fail "at 80x25: not '$line'"
done
