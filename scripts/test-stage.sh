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
# The programs the Windows runners started once more after they ended silently (Wine now
# and then ends one before its main), from every test's output: named at the end of the log.
retried=$(grep -h '; run once more$' "$test_dir/Testing/Temporary/LastTest.log" 2>/dev/null)
note_retries() {
  [ -z "$retried" ] || printf '%s\n' "$retried" | sed 's/^/retried: /' >>"$log"
}
seconds=$(( $(date +%s) - start ))
total=$(sed -n 's/.* tests failed out of \([0-9]*\).*/\1/p' "$log" | tail -n 1)
failed=$(sed -n 's/.*tests passed, \([0-9]*\) tests* failed out of.*/\1/p' "$log" | tail -n 1)
skipped=$(grep -c '^ *[0-9]*/[0-9]* Test *#[0-9]*: .*\*\*\*Skipped' "$log")

# Why the tests that did not run were skipped, one line a reason: GoogleTest's message
# after "Skipped", or else the last line the test printed (ctest keeps every test's
# output in LastTest.log).
skip_reasons() {
  sed -n 's/^[[:space:]]*[0-9]* - \(.*\) (Skipped)$/\1/p' "$log" >"$build/skipped.txt"
  awk -v list="$build/skipped.txt" '
    BEGIN { while ((getline name < list) > 0) skipped[name] = 1 }
    /^[0-9]+\/[0-9]+ Testing: / { name = substr($0, index($0, ": ") + 2); next }
    /^Output:$/ { out = 1; after = 0; reason = ""; last = ""; getline; next }
    /^<end of output>$/ {
      if (out && name in skipped) print (reason != "" ? reason : last)
      out = 0
      next
    }
    out && after { reason = $0; after = 0 }
    out && /: Skipped$/ { after = 1 }
    out && NF && !/^\[  SKIPPED \]/ { last = $0 }
  ' "$test_dir/Testing/Temporary/LastTest.log" | sort | uniq -c |
    awk '{ n = $1; sub(/^ *[0-9]+ /, ""); print "  skipped: " $0 (n > 1 ? " (" n " tests)" : "") }'
}

if [ "$status" -eq 0 ] && [ -n "$total" ]; then
  line="$label: $(( total - skipped )) passed"
  [ "$skipped" -gt 0 ] && line="$line, $skipped skipped"
  echo "$line ($seconds s; log $log)"
  [ "$skipped" -gt 0 ] && skip_reasons
  note_retries
  exit 0
fi

echo "$label: ${failed:-?} of ${total:-?} failed ($seconds s; log $log)"
# Each test that did not pass: a heading with its name and how it ended, then its output
# without GoogleTest's frame lines, source paths relative to the project; then ctest's
# closing lines. ctest's own status line, padded with dots to the longest test name,
# would wrap over several rows.
awk -v root="$(pwd)/" '
  function end_of_test() {
    if (heading && !printed) print "(it printed nothing)"
    heading = 0
  }
  /^[0-9]+% tests passed/ { end_of_test(); tail = 1; print "" }
  tail { sub(/^\t/, "  "); print; next }
  /^ *Start +[0-9]+: / { show = 0; next }
  /^ *[0-9]+\/[0-9]+ Test +#[0-9]+: / {
    end_of_test()
    show = !/ Passed / && !/\*\*\*Skipped/
    if (!show) next
    line = $0
    sub(/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: /, "", line)
    at = index(line, " ..")
    name = at > 0 ? substr(line, 1, at - 1) : line
    how = at > 0 ? substr(line, at) : ""
    sub(/ +# GetParam\(\) = .*/, "", name)
    sub(/^ \.+ */, "", how)
    gsub(/\*\*\*/, " ", how)
    gsub(/  +/, " ", how)
    sub(/^ /, "", how)
    # ctest says this of a test that a SIGKILL ended: no test of ours sends one to itself.
    sub(/^Subprocess killed Exception:/, "killed by SIGKILL from outside the test", how)
    sub(/ (sec)$/, " s", how)
    sub(/ [0-9.]+ s$/, ",&", how)
    print ""
    if (length(name) + length(how) + 7 <= 80) print "--- " name " (" how ")"
    else print "--- " name "\n    (" how ")"
    heading = 1
    printed = 0
    blank = 0
    next
  }
  !show { next }
  /^\[(==========|----------|  PASSED  |  FAILED  | RUN      |       OK )\]/ { next }
  /^Running main\(\) from / || /^Note: Google Test filter = / || /^ *[0-9]+ FAILED TESTS?$/ { next }
  /^$/ { blank = 1; next }
  {
    while ((at = index($0, root)) > 0) $0 = substr($0, 1, at - 1) substr($0, at + length(root))
    if (blank && printed) print ""
    blank = 0
    printed = 1
    print
  }
  END { end_of_test() }
' "$log"
# ctest itself may have failed before running anything (no tests found, a bad option).
[ -n "$total" ] || tail -n 20 "$log"
note_retries
exit 1
