# Wraps CMake and Ninja. `make demo` runs relevel on a sample BBS; `make test` runs every test.
BUILD ?= build/debug
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc)

.PHONY: all deps configure build test demo bench fuzz clean

all: build

deps:
	@sh scripts/ensure-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

demo: build
	@echo "relevel: no sample BBS yet; starting relevel in the current directory."
	$(BUILD)/relevel

clean:
	rm -rf build
