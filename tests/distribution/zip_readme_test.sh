#!/bin/sh
# A zip's README names every file of the zip, itself included, in its list of files (a
# line that begins with two spaces and the name), holds each of the given texts, and has
# no line wider than 79 columns, so that it reads whole in an 80-column window.
#   zip_readme_test.sh ZIP README_NAME [TEXT...]
set -eu
zip=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
readme=$2
shift 2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
[ -f "$zip" ] || fail "no $zip"
(cd "$tmp" && cmake -E tar tf "$zip") | tr -d '\r' >"$tmp/names"
(cd "$tmp" && cmake -E tar xf "$zip" "$readme") || fail "$(basename "$zip") holds no $readme"
tr -d '\r' <"$tmp/$readme" >"$tmp/text"
while read -r name; do
  grep -q "^  $name " "$tmp/text" || fail "$readme does not list $name"
done <"$tmp/names"
wide=$(LC_ALL=C awk 'length > 79 { print NR; exit }' "$tmp/text")
[ -z "$wide" ] || fail "$readme line $wide is wider than 79 columns"
for text in "$@"; do
  grep -qiF "$text" "$tmp/text" || fail "$readme does not say: $text"
done
