# Two commands do all the set-up on a fresh Debian 12 machine:
#   make test   install what is missing, configure, build, run every test
#   make run    install what is missing, build, start the program
BUILD ?= build
BUILD_TYPE ?= Release
JOBS ?= $(shell nproc)

# ccache keys on paths relative to the checkout, so a clean clone elsewhere still hits. The
# cache's size is left to its own configuration: a smaller limit here would evict, on the first
# build of a clone, what the last build left.
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := true
export CCACHE_SLOPPINESS := pch_defines,time_macros,include_file_mtime,include_file_ctime

.PHONY: setup configure build test test-cost run clean sanitize tsan fuzz build-cost

setup:
	@bash scripts/setup

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)

configure: setup $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# Per CTest entry: wall time, CPU time, the share spent waiting, and the slowest test cases;
# fails when an entry takes over 120 s or waits most of its time (see scripts/test-cost).
test-cost: build
	python3 scripts/test-cost --build $(BUILD) -j $(JOBS)

run: build
	@if [ -x $(BUILD)/bin/Velmora ]; then \
	  exec $(BUILD)/bin/Velmora; \
	else \
	  echo "The Velmora program is not built yet: only its libraries exist so far."; \
	  exit 1; \
	fi

# Every test program built with AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer in
# a folder of its own; the first finding ends its program and fails the run. Leaks inside
# system libraries are listed in scripts/sanitizers/lsan.supp (libraries only, never our code).
SANITIZE_BUILD ?= build-sanitize
# intercept_tls_get_addr=0: the leak checker's thread tracer can crash on a dynamic-TLS entry it
# cannot resolve in a program that loads libraries at run time ("Tracer caught signal 11" at the
# file-dialog demo's exit); without the interception it leaves dynamic TLS out, and the heap,
# stacks and static TLS are still scanned.
# malloc_context_size=8: the sanitizer keeps the call stack of every allocation and every release
# for the life of the process, once per distinct stack. Thirty frames deep (its default) nearly
# every stack reaches the test body that made it, so each test adds its own copy of every path
# through the code it drives: one shard of rigvane_tests held 17 million stacks and 2.4 GB by its
# end. Eight frames name the allocating code and its callers, and the stacks are shared between
# tests (300 MB for the same shard). A report shows the faulting access's own stack in full; the
# allocation and release stacks beside it, and a leak's, show eight frames, within which the
# library named by each leak suppression still appears.
SANITIZER_ENV := \
  ASAN_OPTIONS=halt_on_error=1:abort_on_error=0:detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=0:intercept_tls_get_addr=0:malloc_context_size=8 \
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/sanitizers/lsan.supp:print_suppressions=0

sanitize: setup
	cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DVELMORA_SANITIZE=ON
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	cd $(SANITIZE_BUILD) && $(SANITIZER_ENV) ctest --output-on-failure -j $(JOBS)

# Every test program built with ThreadSanitizer in a folder of its own; the first data race ends
# its program and fails the run. Races inside system libraries that are not built with the
# sanitizer are listed in scripts/sanitizers/tsan.supp (libraries only, never our code).
TSAN_BUILD ?= build-tsan
TSAN_ENV := \
  TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:history_size=4:suppressions=$(CURDIR)/scripts/sanitizers/tsan.supp

tsan: setup
	cmake -S . -B $(TSAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DVELMORA_TSAN=ON
	cmake --build $(TSAN_BUILD) -j $(JOBS)
	cd $(TSAN_BUILD) && $(TSAN_ENV) ctest --output-on-failure -j $(JOBS)

# Every fuzz target (<folder>/fuzz/<Name>Fuzz.cpp) built with clang and libFuzzer.
FUZZ_BUILD ?= build-fuzz
fuzz: setup
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DVELMORA_FUZZ=ON \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(TSAN_BUILD) $(FUZZ_BUILD)

# What a build costs on this machine: a cold build of a clean clone (CPU seconds per 1,000 lines,
# the longest compile) and the cache hits of a second clean clone. One full cold build, with a
# cache and clones of its own in a temporary folder.
build-cost:
	JOBS=$(JOBS) bash scripts/build-cost
