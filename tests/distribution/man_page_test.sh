#!/bin/sh
# A man page that mandoc's lint and groff's warnings pass without a word, and that renders
# whole in the C locale too, where a character outside ASCII has no glyph.
#   man_page_test.sh PAGE
set -eu
for tool in mandoc groff; do
  command -v $tool >/dev/null 2>&1 || { echo "FAIL: no $tool (scripts/ensure-deps.sh installs it)"; exit 1; }
done
out=$( { mandoc -Tlint "$1"; groff -ww -z -man "$1"; } 2>&1 ) || true
[ -z "$out" ] || { echo "$out"; exit 1; }
out=$(LC_ALL=C groff -ww -man -Tascii "$1" 2>&1 >/dev/null) || true
[ -z "$out" ] || { echo "FAIL: in the C locale: $out"; exit 1; }
# mandoc shows a character it cannot render as <?>.
if LC_ALL=C mandoc -Tascii "$1" | grep -n '<?>'; then
  echo "FAIL: characters that do not render in the C locale"
  exit 1
fi
for section in NAME SYNOPSIS DESCRIPTION EXAMPLES NOTES; do
  grep -q "^\.SH $section\$" "$1" || { echo "FAIL: no $section section"; exit 1; }
done
