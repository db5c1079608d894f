#!/bin/sh
# Gathers the three downloads into one folder with their SHA256SUMS and lists them with
# their sizes. Earlier downloads of relevel in the folder are removed first.
#   dist.sh FOLDER FILE...
set -eu
dist=$1
shift
mkdir -p "$dist"
rm -f "$dist"/relevel[-_]* "$dist/SHA256SUMS"
cp "$@" "$dist/"
cd "$dist"
names=""
for file in "$@"; do names="$names $(basename "$file")"; done
# shellcheck disable=SC2086
sha256sum $names >SHA256SUMS
echo "The downloads, in $dist/:"
# shellcheck disable=SC2086
wc -c $names SHA256SUMS | awk '$2 != "total" {
  if ($1 >= 1000000) size = sprintf("%.1f MB", $1 / 1000000)
  else if ($1 >= 1000) size = sprintf("%d KB", ($1 + 500) / 1000)
  else size = $1 " bytes"
  printf "  %-30s %9s\n", $2, size }'
