#!/bin/sh
# Runs every fuzz target of a fuzz build for a bounded time: run-all.sh BUILD_DIR SECONDS
set -eu
build=$1
seconds=$2
for name in makewild seclevel allusers pass; do
  echo "== fuzz_$name for $seconds s"
  mkdir -p "$build/fuzz/corpus/$name"
  "$build/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 "$build/fuzz/corpus/$name" "$build/fuzz/seeds/$name"
done
