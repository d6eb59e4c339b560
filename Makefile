# Front door: every target first makes sure the Debian packages are there.
BUILD ?= build
CMAKE_FLAGS ?=

.PHONY: all deps configure build run test clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD)

run: build
	@$(BUILD)/lichtorgel

test: build
	@ctest --test-dir $(BUILD) --output-on-failure

clean:
	@rm -rf $(BUILD)
