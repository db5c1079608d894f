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

# A fresh sample BBS laid out as drive C: (build/.../demo/C/WC30), where DONOR was renamed
# to PATRON in MAKEWILD but users still carry DONOR.
DEMO_DIR = $(BUILD)/demo
demo: build
	@rm -rf $(DEMO_DIR)
	@$(BUILD)/sample-bbs --seed 1 $(DEMO_DIR)/C/WC30
	@echo "Old security level to change: type DONOR"
	@echo "New name for security level:  type PATRON"
	@cd $(DEMO_DIR)/C/WC30 && $(abspath $(BUILD))/relevel

clean:
	rm -rf build
