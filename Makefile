# Wraps CMake and Ninja. `make demo` runs relevel on a sample BBS; `make test` runs every test,
# then again under the sanitizers, then a short run of each fuzz target. `make bench` prints
# the cost figures (BENCH_ARGS go to Google Benchmark); `make fuzz` fuzzes for longer.
# `make windows` cross-builds for Windows; `make windows-test` runs its tests under Wine.
BUILD ?= build/debug
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc)
ASAN_BUILD ?= build/asan
BENCH_BUILD ?= build/bench
FUZZ_BUILD ?= build/fuzz
# Seconds per fuzz target: FUZZ_SECONDS for `make fuzz`, FUZZ_SMOKE_SECONDS inside `make test`.
FUZZ_SECONDS ?= 60
FUZZ_SMOKE_SECONDS ?= 10
BENCH_ARGS ?=
# Any sanitizer report fails the test that produced it.
SAN_ENV = ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:strict_string_checks=1:abort_on_error=0 \
          UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

.PHONY: all deps configure build test demo bench fuzz fuzz-build clean windows windows-test

all: build

deps:
	@sh scripts/ensure-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	@echo "== the same tests under AddressSanitizer and UndefinedBehaviorSanitizer ($(ASAN_BUILD))"
	@cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DRELEVEL_SANITIZE=ON $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	$(SAN_ENV) ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)
	@echo "== short fuzz runs ($(FUZZ_SMOKE_SECONDS) s per target)"
	@$(MAKE) --no-print-directory fuzz-build
	$(SAN_ENV) ctest --test-dir $(FUZZ_BUILD)/fuzz --output-on-failure --no-tests=error -j $(JOBS) \
	  --timeout $$(( $(FUZZ_SMOKE_SECONDS) * 3 + 60 ))

# A fresh sample BBS laid out as drive C: (build/.../demo/C/WC30), where DONOR was renamed
# to PATRON in MAKEWILD but users still carry DONOR.
DEMO_DIR = $(BUILD)/demo
demo: build
	@rm -rf $(DEMO_DIR)
	@$(BUILD)/sample-bbs --seed 1 $(DEMO_DIR)/C/WC30
	@echo "Old security level to change: type DONOR"
	@echo "New name for security level:  type PATRON"
	@printf 'Press Enter to start relevel. '; read _ || true
	@cd $(DEMO_DIR)/C/WC30 && $(abspath $(BUILD))/relevel

# Release build of the benchmarks; prints the cost figures.
bench: deps
	@cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DRELEVEL_TESTS=OFF -DRELEVEL_BENCH=ON $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BENCH_BUILD) -j $(JOBS)
	$(BENCH_BUILD)/bench/relevel_bench $(BENCH_ARGS)

# libFuzzer targets built with clang; `make fuzz` runs each for FUZZ_SECONDS.
fuzz-build: deps
	@cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
	  -DRELEVEL_TESTS=OFF -DRELEVEL_FUZZ=ON -DFUZZ_SMOKE_SECONDS=$(FUZZ_SMOKE_SECONDS) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS)

fuzz: fuzz-build
	$(SAN_ENV) sh fuzz/run-all.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

# The Windows cross-build (MinGW-w64) into $(WINDOWS_BUILD), and its tests under Wine.
WINDOWS_BUILD ?= build/windows
windows:
	@sh scripts/ensure-deps.sh windows
	@cmake -S . -B $(WINDOWS_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_TOOLCHAIN_FILE=$(abspath cmake/mingw-w64-x86_64.cmake) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(WINDOWS_BUILD) -j $(JOBS)

windows-test: windows
	ctest --test-dir $(WINDOWS_BUILD) --output-on-failure -j $(JOBS)

clean:
	rm -rf build
