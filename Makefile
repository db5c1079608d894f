# Wraps CMake and Ninja. `make demo` runs relevel on a sample BBS; `make test` runs every
# test in the stages of TEST_STAGES, one line each; `make package` writes the Debian
# package and `make install` installs it; `make dist` gathers the three downloads (the
# Debian package, the Windows and the DOS zip) into dist/. `make bench` prints the cost
# figures (BENCH_ARGS go to Google Benchmark); `make fuzz` fuzzes for longer. `make
# windows` cross-builds for Windows; `make windows-test` runs its tests under Wine. `make
# dos` builds the DOS program; `make dos-test` runs its tests in DOSBox. `make picture`
# draws docs/architecture.svg. The project's own builds treat warnings as errors.
BUILD ?= build/debug
RELEASE_BUILD ?= build/release
ASAN_BUILD ?= build/asan
FUZZ_BUILD ?= build/fuzz
BENCH_BUILD ?= build/bench
# The programs alone (Release, no tests): what the demo runs and the package holds.
APP_BUILD ?= build/app
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc)
# Seconds per fuzz target: FUZZ_SECONDS for `make fuzz`, FUZZ_SMOKE_SECONDS inside `make test`.
FUZZ_SECONDS ?= 60
FUZZ_SMOKE_SECONDS ?= 10
BENCH_ARGS ?=
DOS_BENCH_ROUNDS ?= 11
# Any sanitizer report fails the test that produced it.
SAN_ENV = ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:strict_string_checks=1:abort_on_error=0 \
          UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export CMAKE_BUILD_PARALLEL_LEVEL = $(JOBS)
export CTEST_PARALLEL_LEVEL = $(JOBS)

include scripts/version.mk

# The options of the project's own builds, given last; CMAKE_FLAGS override the others.
OWN = -DRELEVEL_WERROR=ON $(CMAKE_FLAGS)
CONFIGURE = cmake -S . -G Ninja
FUZZ_OPTIONS = -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ -DRELEVEL_TESTS=OFF \
  -DRELEVEL_FUZZ=ON -DFUZZ_SMOKE_SECONDS=$(FUZZ_SMOKE_SECONDS)
STAGE = sh scripts/test-stage.sh
DEPS = sh scripts/ensure-deps.sh

# The stages of `make test`, in order. A stage is a target that prints one line, as
# windows-test does too.
TEST_STAGES = test-debug test-release test-sanitizers test-fuzz windows-test dos-test

.PHONY: all deps configure build test $(TEST_STAGES) demo package install dist bench fuzz \
  fuzz-build clean windows windows-test dos picture
# Each step runs ninja and ctest with JOBS jobs of its own.
.NOTPARALLEL:

all: build

deps:
	@$(DEPS) test

configure: deps
	@$(CONFIGURE) -B $(BUILD) -DCMAKE_BUILD_TYPE=Debug $(OWN) >/dev/null

build: configure
	@cmake --build $(BUILD)

test: $(TEST_STAGES)
$(TEST_STAGES): deps

test-debug:
	@$(STAGE) "Debug tests" $(BUILD) $(BUILD) -DCMAKE_BUILD_TYPE=Debug $(OWN)

test-release:
	@$(STAGE) "Release tests" $(RELEASE_BUILD) $(RELEASE_BUILD) -DCMAKE_BUILD_TYPE=Release $(OWN)

test-sanitizers:
	@$(SAN_ENV) $(STAGE) "Sanitizer tests" $(ASAN_BUILD) $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug \
	  -DRELEVEL_SANITIZE=ON $(OWN)

test-fuzz:
	@$(SAN_ENV) $(STAGE) "Fuzz smoke runs" $(FUZZ_BUILD) $(FUZZ_BUILD)/fuzz $(FUZZ_OPTIONS) $(OWN)

# A fresh sample BBS laid out as drive C: (build/app/demo/C/WC30), where DONOR was renamed
# to PATRON in MAKEWILD but users still carry DONOR.
demo:
	@$(DEPS) demo
	@$(CONFIGURE) -B $(APP_BUILD) -DCMAKE_BUILD_TYPE=Release -DRELEVEL_TESTS=OFF $(OWN) >/dev/null
	@cmake --build $(APP_BUILD) --target relevel wclevels sample-bbs
	@sh scripts/demo.sh $(APP_BUILD)

# relevel_<version>_<arch>.deb in APP_BUILD.
package:
	@$(DEPS) package
	@$(CONFIGURE) -B $(APP_BUILD) -DCMAKE_BUILD_TYPE=Release -DRELEVEL_TESTS=OFF $(OWN) >/dev/null
	@cmake --build $(APP_BUILD)
	@cd $(APP_BUILD) && cpack -G DEB >cpack.log 2>&1 || { cat cpack.log; exit 1; }
	@sed -n 's/^CPack: - package: \(.*\) generated\.$$/Wrote \1/p' $(APP_BUILD)/cpack.log

# The package installed with apt-get, as root; otherwise the line that installs it.
install: package
	@sh scripts/install-deb.sh $(APP_BUILD)/relevel_$(RELEVEL_VERSION)_$$(dpkg --print-architecture).deb

# The three downloads and their SHA256SUMS in DIST.
DIST ?= dist
dist: package windows dos
	@sh scripts/dist.sh $(DIST) $(APP_BUILD)/relevel_$(RELEVEL_VERSION)_$$(dpkg --print-architecture).deb \
	  $(WINDOWS_BUILD)/relevel-$(RELEVEL_VERSION)-win64.zip $(DOS_BUILD)/relevel-$(RELEVEL_VERSION)-dos.zip

# Release build of the benchmarks; prints the cost figures, then the DOS program's pass
# over 32767 users in DOSBox against the DOS floor, paired, at cycles=max
# (DOS_BENCH_ROUNDS rounds) and cycles=3000 (a quarter as many).
bench:
	@$(DEPS) bench
	@$(CONFIGURE) -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DRELEVEL_TESTS=OFF -DRELEVEL_BENCH=ON $(OWN) >/dev/null
	@cmake --build $(BENCH_BUILD)
	$(BENCH_BUILD)/bench/relevel_bench $(BENCH_ARGS)
	@mkdir -p $(DOS_BUILD)
	@$(DOS_MAKE) all bench-floor >$(DOS_BUILD).log 2>&1 || { cat $(DOS_BUILD).log; exit 1; }
	@sh scripts/dos-bench.sh $(BENCH_BUILD)/sample-bbs $(DOS_BUILD) $(DOS_BENCH_ROUNDS)

# libFuzzer targets built with clang; `make fuzz` runs each for FUZZ_SECONDS.
fuzz-build:
	@$(DEPS) fuzz
	@$(CONFIGURE) -B $(FUZZ_BUILD) $(FUZZ_OPTIONS) $(OWN) >/dev/null
	@cmake --build $(FUZZ_BUILD)

fuzz: fuzz-build
	$(SAN_ENV) sh fuzz/run-all.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

# The Windows cross-build (MinGW-w64) into $(WINDOWS_BUILD): relevel.exe, wclevels.exe,
# sample-bbs.exe and relevel-<version>-win64.zip. Its tests run under Wine: the portable
# and Windows host tests, and the end-to-end suite of the Debug build ($(BUILD)) against
# relevel.exe.
WINDOWS_BUILD ?= build/windows
WINDOWS_OPTIONS = -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=$(abspath cmake/mingw-w64-x86_64.cmake)
WINE_STOP = WINEPREFIX=$(abspath $(WINDOWS_BUILD))/wine-prefix wineserver -k 2>/dev/null || true
windows:
	@$(DEPS) windows
	@$(CONFIGURE) -B $(WINDOWS_BUILD) $(WINDOWS_OPTIONS) $(OWN) >/dev/null
	@cmake --build $(WINDOWS_BUILD)
	@echo "Wrote $(WINDOWS_BUILD)/relevel-$(RELEVEL_VERSION)-win64.zip"

windows-test:
	@$(DEPS) windows-test
	@$(CONFIGURE) -B $(BUILD) -DCMAKE_BUILD_TYPE=Debug $(OWN) >/dev/null
	@cmake --build $(BUILD) --target e2e_tests >$(BUILD)/e2e-build.log 2>&1 || \
	  { cat $(BUILD)/e2e-build.log; exit 1; }
	@# The prefix's Wine server is stopped before and after: one left stuck by a run that
	@# timed out would hold up every later console's input.
	@$(WINE_STOP); status=0; \
	  $(STAGE) "Windows tests (Wine)" $(WINDOWS_BUILD) $(WINDOWS_BUILD) $(WINDOWS_OPTIONS) \
	  -DRELEVEL_HOST_E2E=$(abspath $(BUILD))/tests/e2e/e2e_tests $(OWN) || status=$$?; \
	  $(WINE_STOP); exit $$status

# The DOS programs (scripts/dos.mk), built with the system g++ and binutils into
# $(DOS_BUILD): RELEVEL.EXE and WCLEVELS.EXE with their link maps, and
# relevel-<version>-dos.zip (both, README.TXT and LICENSE.TXT, with CR LF line ends). Its tests run it in
# DOSBox beside the Linux build of $(DOS_TEST_BUILD), which holds those tests alone.
DOS_BUILD ?= build/dos
DOS_TEST_BUILD ?= build/dos-test
# Where scripts/ensure-deps.sh installs the npm package of DOSBox-X, the DOS tests'
# second emulator.
NPM_DIR = $(or $(RELEVEL_NPM_DIR),$(CURDIR)/build/npm)
DOS_MAKE = $(MAKE) --no-print-directory -f scripts/dos.mk OUT=$(DOS_BUILD) -j$(JOBS)
dos:
	@$(DEPS) dos
	@mkdir -p $(DOS_BUILD)
	@$(DOS_MAKE) all zip >$(DOS_BUILD).log 2>&1 || { cat $(DOS_BUILD).log; exit 1; }
	@echo "Wrote $(DOS_BUILD)/RELEVEL.EXE, WCLEVELS.EXE and $(DOS_BUILD)/relevel-$(RELEVEL_VERSION)-dos.zip"

dos-test:
	@$(DEPS) dos-test
	@mkdir -p $(DOS_BUILD)
	@$(DOS_MAKE) all helpers zip >$(DOS_BUILD).log 2>&1 || \
	  { echo "DOS tests (DOSBox): the DOS build failed (log $(DOS_BUILD).log)"; cat $(DOS_BUILD).log; exit 1; }
	@$(STAGE) "DOS tests (DOSBox)" $(DOS_TEST_BUILD) $(DOS_TEST_BUILD)/tests/hosts/dos \
	  -DCMAKE_BUILD_TYPE=Release -DRELEVEL_DOS_DIR=$(abspath $(DOS_BUILD)) \
	  -DRELEVEL_NODE_MODULES=$(abspath $(NPM_DIR))/node_modules $(OWN)

# The picture of the layers and the three hosts, docs/architecture.svg, drawn by Graphviz
# from docs/architecture.dot; a test of `make test` checks that it is current.
picture:
	@$(DEPS) picture
	@dot -Tsvg docs/architecture.dot -o docs/architecture.svg
	@echo "Wrote docs/architecture.svg"

clean:
	rm -rf build
