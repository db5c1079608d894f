#!/bin/sh
# The README's commands (./run.sh demo, install, dist, test) from a fresh machine: installs
# what the make target needs when it is missing (make too: a bare Debian has none), then
# runs `make TARGET`. The other targets scripts/ensure-deps.sh knows, and make's variables,
# pass through; an unknown target is refused with the list of targets:
#   ./run.sh package    ./run.sh test FUZZ_SMOKE_SECONDS=2
set -eu
cd "$(dirname "$0")"
if [ $# -eq 0 ]; then
  echo "usage: ./run.sh demo | install | dist | test | package | bench | fuzz | windows |" \
       "windows-test | dos | dos-test | picture | clean [VARIABLE=value...]" >&2
  exit 2
fi
sh scripts/ensure-deps.sh "$1"
exec make "$@"
