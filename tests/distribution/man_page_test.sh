#!/bin/sh
# A man page that mandoc's lint and groff's warnings pass without a word.
#   man_page_test.sh PAGE
set -eu
for tool in mandoc groff; do
  command -v $tool >/dev/null 2>&1 || { echo "FAIL: no $tool (scripts/ensure-deps.sh installs it)"; exit 1; }
done
out=$( { mandoc -Tlint "$1"; groff -ww -z -man "$1"; } 2>&1 ) || true
[ -z "$out" ] || { echo "$out"; exit 1; }
for section in NAME SYNOPSIS DESCRIPTION EXAMPLES NOTES; do
  grep -q "^\.SH $section\$" "$1" || { echo "FAIL: no $section section"; exit 1; }
done
