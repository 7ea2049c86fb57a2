# Two commands do all the set-up on a fresh Debian 12 machine:
#   make test   install what is missing, configure, build, run every test
#   make run    install what is missing, build, start the program
BUILD ?= build
BUILD_TYPE ?= Release
JOBS ?= $(shell nproc)

# ccache keys on paths relative to the checkout, so a clean clone elsewhere still hits.
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := true
export CCACHE_SLOPPINESS := pch_defines,time_macros,include_file_mtime,include_file_ctime
export CCACHE_MAXSIZE ?= 5G

.PHONY: setup configure build test run clean

setup:
	@bash scripts/setup

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)

configure: setup $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

run: build
	@if [ -x $(BUILD)/bin/Velmora ]; then \
	  exec $(BUILD)/bin/Velmora; \
	else \
	  echo "The Velmora program is not built yet: only its libraries exist so far."; \
	  exit 1; \
	fi

clean:
	rm -rf $(BUILD)
