#!/bin/sh
# One stage of `make test`: configures and builds a tree, runs the tests under TEST_DIR,
# and prints one line. All the stage's output goes to BUILD_DIR/test.log; on a failure
# the failing tests' output (or the build errors) is shown in full as well.
#
#   test-stage.sh LABEL BUILD_DIR TEST_DIR [CMAKE_OPTION...]
#
# CMAKE_BUILD_PARALLEL_LEVEL and CTEST_PARALLEL_LEVEL set the parallelism.
set -u
label=$1
build=$2
test_dir=$3
shift 3
mkdir -p "$build"
log=$build/test.log
start=$(date +%s)
: >"$log"

# A failed configure or build: everything but ninja's progress lines.
if ! cmake -S . -B "$build" -G Ninja "$@" >>"$log" 2>&1 ||
   ! cmake --build "$build" >>"$log" 2>&1; then
  echo "$label: the build failed (log $log)"
  grep -v '^\[[0-9]*/[0-9]*\] ' "$log"
  exit 1
fi

ctest --test-dir "$test_dir" --output-on-failure --no-tests=error >>"$log" 2>&1
status=$?
seconds=$(( $(date +%s) - start ))
total=$(sed -n 's/.* tests failed out of \([0-9]*\).*/\1/p' "$log" | tail -n 1)
failed=$(sed -n 's/.*tests passed, \([0-9]*\) tests* failed out of.*/\1/p' "$log" | tail -n 1)
skipped=$(grep -c '^ *[0-9]*/[0-9]* Test *#[0-9]*: .*\*\*\*Skipped' "$log")
if [ "$status" -eq 0 ] && [ -n "$total" ]; then
  line="$label: $(( total - skipped )) passed"
  [ "$skipped" -gt 0 ] && line="$line, $skipped skipped"
  echo "$line ($seconds s; log $log)"
  exit 0
fi

echo "$label: ${failed:-?} of ${total:-?} failed ($seconds s; log $log)"
# The status line and output of each test that did not pass, then ctest's closing lines.
awk '
  /^[0-9]+% tests passed/ { tail = 1 }
  tail { print; next }
  /^ *Start +[0-9]+: / { show = 0; next }
  /^ *[0-9]+\/[0-9]+ Test +#[0-9]+: / { show = !/ Passed / && !/\*\*\*Skipped/ }
  show { print }
' "$log"
# ctest itself may have failed before running anything (no tests found, a bad option).
[ -n "$total" ] || tail -n 20 "$log"
exit 1
