# The DOS program, built with the system g++ and GNU ld: real-mode code for a 386 in a
# small-model MZ .EXE (src/hosts/dos/runtime/relevel.ld), from the same core sources as the
# hosted builds, the DOS host (src/hosts/dos) and its run-time (src/hosts/dos/runtime).
#
#   make -f scripts/dos.mk [OUT=build/dos]
#
# Writes OUT/RELEVEL.EXE with its link map OUT/RELEVEL.MAP, and WCLEVELS.EXE with
# WCLEVELS.MAP; fails when an object holds an x87 instruction or a program outgrows its
# memory model.
OUT ?= build/dos
include scripts/version.mk
VERSION := $(RELEVEL_VERSION)

CXX = g++
LD = ld
OBJDUMP = objdump
# 32-bit code run in real mode (-m16) on a 386 or later, no floating point, no exceptions,
# no C++ run-time but the few functions src/hosts/dos/runtime gives. The standard library's
# templates are made in the program's own objects (_GLIBCXX_EXTERN_TEMPLATE 0). Their
# static objects are weak, not "unique" symbols (-fno-gnu-unique): ld resolves a reference
# to a unique symbol whose section it discarded as a copy to address 0, not to the copy
# it kept.
DOS_FLAGS = -std=c++20 -m16 -march=i386 -ffreestanding -fno-exceptions -fno-rtti -nostdlib \
  -fno-pie -fno-pic -fno-stack-protector -fcf-protection=none -fno-asynchronous-unwind-tables \
  -mgeneral-regs-only -fno-gnu-unique -fno-threadsafe-statics -fno-use-cxa-atexit -Os \
  -ffunction-sections -fdata-sections -D_GLIBCXX_EXTERN_TEMPLATE=0 \
  -DRELEVEL_VERSION='"$(VERSION)"' -Isrc -Wall -Wextra -Wpedantic -Werror

# The core's sources, as the hosted builds list them, and the line editor of its answers.
CORE_LIST = src/core-sources.txt
CORE = $(shell grep '^src/' $(CORE_LIST)) src/line_editor/line_editor.cpp
# The DOS host and its run-time, and the objects made of them (the same paths below OBJ).
HOST_DIR = src/hosts/dos
RUNTIME_DIR = src/hosts/dos/runtime
OBJ = $(OUT)/obj
HOST_OBJ = $(patsubst src/%,$(OBJ)/%,$(HOST_DIR))
RUNTIME_OBJ = $(patsubst src/%,$(OBJ)/%,$(RUNTIME_DIR))
# The command line of the hosted builds, over the DOS host's arguments and standard streams.
LAUNCH = src/main_support/command_line.cpp src/charset/cp437.cpp $(HOST_DIR)/dos_host_io.cpp
HOST = $(addprefix $(HOST_DIR)/,bios_hardware.cpp break_signals.cpp dos_clock.cpp \
  dos_read_ahead.cpp int21_dos.cpp interrupt_hooks.cpp jump_ends.cpp speaker_tones.cpp \
  video_console.cpp)
RELEVEL_MAIN = $(HOST_DIR)/dos_main.cpp src/main_support/relevel_help.cpp
# wclevels' census over the same layers, with the console kept in memory.
WCLEVELS_SOURCES = tools/wclevels/census.cpp tools/wclevels/dos_main.cpp \
  src/hosted_console/shadow_screen.cpp src/hosted_console/emulated_pc.cpp
RUNTIME = $(addprefix $(RUNTIME_DIR)/,cxx_support.cpp heap.cpp libc.cpp noted.cpp vectors.cpp)
LINK_SCRIPT = $(RUNTIME_DIR)/relevel.ld

OBJECTS = $(OUT)/obj/start.o $(patsubst src/%.cpp,$(OUT)/obj/%.o,$(CORE) $(LAUNCH) $(HOST) $(RUNTIME))
RELEVEL_OBJECTS = $(OBJECTS) $(patsubst src/%.cpp,$(OUT)/obj/%.o,$(RELEVEL_MAIN))
WCLEVELS_OBJECTS = $(OBJECTS) \
  $(patsubst %.cpp,$(OUT)/obj/%.o,$(patsubst src/%,%,$(WCLEVELS_SOURCES)))
ALL_OBJECTS = $(sort $(RELEVEL_OBJECTS) $(WCLEVELS_OBJECTS))

.PHONY: all zip
all: $(OUT)/RELEVEL.EXE $(OUT)/WCLEVELS.EXE
zip: $(OUT)/relevel-$(VERSION)-dos.zip

# Every object is made again when this file (its flags) changes.
$(OUT)/obj/%.o: src/%.cpp scripts/dos.mk
	@mkdir -p $(dir $@)
	$(CXX) $(DOS_FLAGS) -MMD -MP -c $< -o $@

$(OUT)/obj/tools/%.o: tools/%.cpp scripts/dos.mk
	@mkdir -p $(dir $@)
	$(CXX) $(DOS_FLAGS) -MMD -MP -c $< -o $@

$(OUT)/obj/start.o: $(RUNTIME_DIR)/start.S scripts/dos.mk
	@mkdir -p $(dir $@)
	$(CXX) -m16 -march=i386 -c $< -o $@

# No x87 instruction in any object: the program runs on a 386 without a coprocessor. And
# no unique symbol (see -fno-gnu-unique above).
$(OUT)/x87-check: $(ALL_OBJECTS)
	@for o in $(ALL_OBJECTS); do \
	  if readelf -sW $$o | grep -q ' UNIQUE '; then echo "$$o holds unique symbols" >&2; exit 1; fi; \
	  if $(OBJDUMP) -d -m i8086 --no-show-raw-insn $$o | \
	     awk -F'\t' 'NF >= 2 { split($$2, w, " "); if (w[1] ~ /^f/ || w[1] == "wait") { print; bad = 1 } } END { exit !bad }'; then \
	    echo "$$o holds x87 instructions" >&2; exit 1; \
	  fi; \
	done; touch $@

# The CPU check, the start of start.S up to dos_start_386, runs on an 8086: none of its
# instructions starts with a byte that only a 186, 286 or 386 knows (operand and address
# size, 0Fh, PUSHA, POPA, BOUND, push of an immediate, IMUL of an immediate, INS, OUTS,
# shifts by an immediate count, ENTER, LEAVE).
$(OUT)/cpu-check: $(OUT)/obj/start.o
	@$(OBJDUMP) -d -m i8086 -j .start $< | \
	  awk -F'\t' '/<dos_start_386>:/ { exit } NF >= 3 { split($$2, b, " "); \
	    if (b[1] ~ /^(66|67|0f|60|61|62|68|69|6a|6b|6c|6d|6e|6f|c0|c1|c8|c9)$$/) { print; bad = 1 } } \
	    END { exit bad }' || { echo "the CPU check of start.S needs more than an 8086" >&2; exit 1; }
	@touch $@

$(OUT)/RELEVEL.EXE: $(RELEVEL_OBJECTS) $(LINK_SCRIPT) $(CORE_LIST) $(OUT)/x87-check $(OUT)/cpu-check
	$(LD) -m elf_i386 -T $(LINK_SCRIPT) --gc-sections --no-check-sections \
	  -Map=$(OUT)/RELEVEL.MAP -o $@ $(RELEVEL_OBJECTS)

$(OUT)/WCLEVELS.EXE: $(WCLEVELS_OBJECTS) $(LINK_SCRIPT) $(CORE_LIST) $(OUT)/x87-check $(OUT)/cpu-check
	$(LD) -m elf_i386 -T $(LINK_SCRIPT) --gc-sections --no-check-sections \
	  -Map=$(OUT)/WCLEVELS.MAP -o $@ $(WCLEVELS_OBJECTS)

-include $(ALL_OBJECTS:.o=.d)

# The test helpers, built the same way: SCRDUMP.EXE (the screen, the cursor and the video
# mode to a file), KEYSTUFF.EXE (keys into the BIOS keyboard buffer) and RTERRORS.EXE (the
# run-time errors through the DOS host's ends); and two .COM programs of assembly alone:
# BREAKAT.COM (a Ctrl-C or Ctrl-Break at a set INT 21h call of the next program) and
# VIDMODE.COM (a video mode set through the video BIOS).
HELPER_RUNTIME = $(OUT)/obj/start.o $(addprefix $(RUNTIME_OBJ)/,libc.o noted.o vectors.o)
.PHONY: helpers
helpers: $(OUT)/SCRDUMP.EXE $(OUT)/KEYSTUFF.EXE $(OUT)/RTERRORS.EXE $(OUT)/BREAKAT.COM \
  $(OUT)/VIDMODE.COM

$(OUT)/obj/tests/%.o: tests/hosts/dos/%.cpp scripts/dos.mk
	@mkdir -p $(dir $@)
	$(CXX) $(DOS_FLAGS) -MMD -MP -c $< -o $@

$(OUT)/SCRDUMP.EXE: $(OUT)/obj/tests/screen_dump.o $(HELPER_RUNTIME) $(LINK_SCRIPT)
	$(LD) -m elf_i386 -T $(LINK_SCRIPT) --gc-sections --no-check-sections -o $@ \
	  $(HELPER_RUNTIME) $<

$(OUT)/KEYSTUFF.EXE: $(OUT)/obj/tests/key_stuff.o $(HELPER_RUNTIME) $(LINK_SCRIPT)
	$(LD) -m elf_i386 -T $(LINK_SCRIPT) --gc-sections --no-check-sections -o $@ \
	  $(HELPER_RUNTIME) $<

$(OUT)/obj/tests/%.o: tests/hosts/dos/%.S scripts/dos.mk
	@mkdir -p $(dir $@)
	$(CXX) -m16 -march=i386 -c $< -o $@

# A .COM program starts at offset 100h of its one segment.
COM_LINK = $(LD) -m elf_i386 -Ttext=0x100 -e _start --oformat binary -o $@ $<
$(OUT)/BREAKAT.COM: $(OUT)/obj/tests/break_at.o
	$(COM_LINK)
$(OUT)/VIDMODE.COM: $(OUT)/obj/tests/video_mode.o
	$(COM_LINK)

RTERRORS_OBJECTS = $(OUT)/obj/tests/run_time_errors.o \
  $(addprefix $(HOST_OBJ)/,interrupt_hooks.o jump_ends.o) \
  $(addprefix $(RUNTIME_OBJ)/,heap.o cxx_support.o)
$(OUT)/RTERRORS.EXE: $(RTERRORS_OBJECTS) $(HELPER_RUNTIME) $(LINK_SCRIPT)
	$(LD) -m elf_i386 -T $(LINK_SCRIPT) --gc-sections --no-check-sections -o $@ \
	  $(HELPER_RUNTIME) $(RTERRORS_OBJECTS)

# The floor of the DOS program's pass (bench/dos_floor.cpp), for make bench: DOSFLOOR.EXE.
.PHONY: bench-floor
bench-floor: $(OUT)/DOSFLOOR.EXE

$(OUT)/obj/bench/%.o: bench/%.cpp scripts/dos.mk
	@mkdir -p $(dir $@)
	$(CXX) $(DOS_FLAGS) -MMD -MP -c $< -o $@

$(OUT)/DOSFLOOR.EXE: $(OUT)/obj/bench/dos_floor.o $(HELPER_RUNTIME) $(LINK_SCRIPT)
	$(LD) -m elf_i386 -T $(LINK_SCRIPT) --gc-sections --no-check-sections -o $@ \
	  $(HELPER_RUNTIME) $<

# relevel-<version>-dos.zip: 8.3 names, the texts in plain ASCII with CR LF line ends.
$(OUT)/relevel-$(VERSION)-dos.zip: $(OUT)/RELEVEL.EXE $(OUT)/WCLEVELS.EXE docs/README-dos.txt LICENSE
	@rm -rf $(OUT)/zip && mkdir -p $(OUT)/zip
	cp $(OUT)/RELEVEL.EXE $(OUT)/WCLEVELS.EXE $(OUT)/zip/
	sed 's/$$/\r/' docs/README-dos.txt >$(OUT)/zip/README.TXT
	sed 's/$$/\r/' LICENSE >$(OUT)/zip/LICENSE.TXT
	@if cat $(OUT)/zip/README.TXT $(OUT)/zip/LICENSE.TXT | tr -d '\r\n' | LC_ALL=C grep -q '[^ -~]'; then \
	  echo "README.TXT and LICENSE.TXT must be plain ASCII" >&2; exit 1; fi
	rm -f $@ && cd $(OUT)/zip && cmake -E tar cf ../$(notdir $@) --format=zip \
	  RELEVEL.EXE WCLEVELS.EXE README.TXT LICENSE.TXT
