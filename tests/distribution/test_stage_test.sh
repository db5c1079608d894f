#!/bin/sh
# scripts/test-stage.sh on a small project of its own: a stage that passes says what was
# skipped and why; one that fails shows each failing test's output, the silent one's too,
# within 80 columns.   test_stage_test.sh SOURCE_DIR
set -eu
script=$(cd "$1" && pwd)/scripts/test-stage.sh
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; cat "$tmp/out"; exit 1; }

# A test whose command prints what GoogleTest prints.
mkdir "$tmp/project"
cat >"$tmp/project/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.25)
project(stage NONE)
enable_testing()
set(gtest_frame "Running main() from gtest_main.cc\\n[==========] Running 1 test.\\n[ RUN      ] X")
add_test(NAME Suite.Passes COMMAND sh -c "echo fine")
add_test(NAME Suite.PassesTheSecondTime COMMAND sh -c
  "echo 'e2e: x.exe ended with status 1 in 4 ms and printed nothing; run once more' >&2")
add_test(NAME Suite.SkipsUnderLinux
  COMMAND sh -c "printf '${gtest_frame}\\nt.cpp:4: Skipped\\nruns under Wine only\\n[  SKIPPED ] X\\n'")
add_test(NAME Suite.SkipsUnderLinuxToo
  COMMAND sh -c "printf 't.cpp:9: Skipped\\nruns under Wine only\\n[  SKIPPED ] Y\\n'")
set_tests_properties(Suite.SkipsUnderLinux Suite.SkipsUnderLinuxToo
  PROPERTIES SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
add_test(NAME Script.Skips COMMAND sh -c "echo 'no dpkg here: skipped'; exit 77")
set_tests_properties(Script.Skips PROPERTIES SKIP_RETURN_CODE 77)
if(FAIL)
  add_test(NAME Values/Parameterised.FailsWithALongNameThatPadsEveryLine/1
    COMMAND sh -c "printf '${gtest_frame}\\n${CMAKE_SOURCE_DIR}/t.cpp:6: Failure\\nExpected equality\\n[  FAILED  ] X\\n'; exit 1")
  add_test(NAME Suite.FailsSilently COMMAND sh -c "exit 3")
  add_test(NAME Suite.IsKilled COMMAND sh -c "kill -KILL $$")
endif()
EOF

stage() {
  status=0
  (cd "$tmp/project" && sh "$script" "Fake tests" build build "$@") >"$tmp/out" 2>&1 || status=$?
}

stage
[ "$status" -eq 0 ] || fail "status $status"
[ "$(sed -n 1p "$tmp/out" | sed 's/ ([0-9]* s; log build\/test.log)$//')" = \
  "Fake tests: 2 passed, 3 skipped" ] || fail "the stage's line"
[ "$(sed 1d "$tmp/out")" = "  skipped: no dpkg here: skipped
  skipped: runs under Wine only (2 tests)" ] || fail "the reasons of the skipped tests"
grep -qx "retried: e2e: x.exe ended with status 1 in 4 ms and printed nothing; run once more" \
  "$tmp/project/build/test.log" || fail "the log does not name the run made once more"

stage -DFAIL=ON
[ "$status" -eq 1 ] || fail "status $status"
grep -qx "Fake tests: 3 of 8 failed ([0-9]* s; log build/test.log)" "$tmp/out" ||
  fail "the stage's line"
grep -qx -- "--- Values/Parameterised.FailsWithALongNameThatPadsEveryLine/1 (Failed, [0-9.]* s)" \
  "$tmp/out" || fail "no heading of the failed test"
grep -qx "t.cpp:6: Failure" "$tmp/out" || fail "no output, or the source path left whole"
grep -q "Running main\|\[==========\]\|\[ RUN  " "$tmp/out" && fail "GoogleTest's frame lines"
grep -A1 -- "--- Suite.FailsSilently (Failed" "$tmp/out" | grep -qx "(it printed nothing)" ||
  fail "a silent failure is not said to be one"
grep -qx -- "--- Suite.IsKilled (killed by SIGKILL from outside the test, [0-9.]* s)" "$tmp/out" ||
  fail "a test killed by SIGKILL is not said to be killed from outside"
expand "$tmp/out" | awk 'length($0) > 80 { print "too long: " $0; bad = 1 } END { exit bad }' ||
  fail "lines over 80 columns"
