#!/bin/sh
# The README's commands (the demo, the installation, the downloads, the tests) and the
# test command of docs/building.md are the entry script's, each runs its make target, and
# CI runs that test command.   readme_commands_test.sh SOURCE_DIR
set -eu
src=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# The first code block of a Markdown file, without its comments.
first_block() {
  awk '/^    / { print substr($0, 5); found = 1; next } found { exit }' "$1" | sed 's/ *#.*//'
}
first_block "$src/README.md" >"$tmp/commands"
[ "$(cat "$tmp/commands")" = "./run.sh demo
./run.sh install
./run.sh dist
./run.sh test" ] || fail "the README's first commands are: $(cat "$tmp/commands")"
first_block "$src/docs/building.md" >"$tmp/test-command"
[ "$(cat "$tmp/test-command")" = "./run.sh test" ] ||
  fail "docs/building.md's first command is: $(cat "$tmp/test-command")"

# A make that only says what it was asked for; the tools are not looked for.
mkdir "$tmp/bin"
printf '#!/bin/sh\necho "$*" >>"%s/made"\n' "$tmp" >"$tmp/bin/make"
chmod +x "$tmp/bin/make"
made() {
  rm -f "$tmp/made"
  (cd "$src" && PATH="$tmp/bin:$PATH" RELEVEL_SKIP_DEPS=1 sh -c "$1") >"$tmp/out" 2>&1 ||
    { cat "$tmp/out"; fail "$1"; }
  cat "$tmp/made"
}
while read -r command; do
  [ "$(made "$command")" = "${command#./run.sh }" ] || fail "$command runs make $(cat "$tmp/made")"
done <"$tmp/commands"

test_command=$(cat "$tmp/test-command")
grep -qxF "$test_command" "$src/.ci/run" || fail ".ci/run does not run $test_command"
[ "$(made .ci/run)" = test ] || fail ".ci/run runs make $(cat "$tmp/made")"

# An unknown target is refused before make runs, with the targets there are.
rm -f "$tmp/made"
status=0
(cd "$src" && PATH="$tmp/bin:$PATH" sh run.sh bogus) >"$tmp/out" 2>&1 || status=$?
[ "$status" -eq 2 ] || { cat "$tmp/out"; fail "./run.sh bogus: status $status"; }
grep -q "unknown target 'bogus'; the targets are: demo test " "$tmp/out" ||
  { cat "$tmp/out"; fail "./run.sh bogus names no targets"; }
[ ! -e "$tmp/made" ] || fail "./run.sh bogus ran make $(cat "$tmp/made")"
