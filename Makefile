# Front door: every target first makes sure the Debian packages are there.
BUILD ?= build
PREFIX ?= /usr/local
FUZZ_SECONDS ?= 60
SOURCES = $(shell git ls-files '*.cpp')

.PHONY: all deps deps-checks configure build run test bench install \
        sanitize fuzz lint check-install checks clean

all: build

deps:
	@scripts/install-deps

deps-checks:
	@scripts/install-deps checks

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_INSTALL_PREFIX=$(PREFIX) -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null

build: configure
	@cmake --build $(BUILD)

run: build
	@$(BUILD)/lichtorgel

test: build
	@ctest --test-dir $(BUILD) --output-on-failure

bench: configure
	@cmake --build $(BUILD) --target bench

install: build
	@cmake --install $(BUILD)

# The whole suite again, built with AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize: deps-checks
	@cmake -S . -B build-sanitize -G Ninja -DLICHTORGEL_SANITIZE=ON >/dev/null
	@cmake --build build-sanitize
	@ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	 ctest --test-dir build-sanitize --output-on-failure

# Each fuzz target for FUZZ_SECONDS, starting from the corpus it has found so far.
fuzz: deps-checks
	@cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++-14 -DLICHTORGEL_FUZZ=ON >/dev/null
	@cmake --build build-fuzz
	@for target in fuzz_cellnumber fuzz_programfile; do \
	  mkdir -p fuzz-corpus/$$target; \
	  if ! build-fuzz/fuzz/$$target -max_total_time=$(FUZZ_SECONDS) -max_len=8192 -artifact_prefix=build-fuzz/ \
	         fuzz-corpus/$$target >build-fuzz/$$target.log 2>&1; then \
	    tail -n 40 build-fuzz/$$target.log; echo "$$target: FAILED"; exit 1; \
	  fi; \
	  echo "$$target: $$(grep -E '^Done' build-fuzz/$$target.log)"; \
	done

lint: deps-checks build
	@run-clang-tidy-14 -quiet -p $(BUILD) -j 2 $(addprefix $(CURDIR)/,$(SOURCES)) >$(BUILD)/clang-tidy.log 2>&1 \
	  || { grep -E 'warning:|error:' $(BUILD)/clang-tidy.log; exit 1; }
	@echo "clang-tidy: clean"
	@cppcheck --quiet --enable=warning,style,performance,portability --std=c++20 --language=c++ --library=qt \
	  --error-exitcode=1 --inline-suppr --suppress=missingIncludeSystem --suppress=missingInclude \
	  -I model -I . $(SOURCES)
	@echo "cppcheck: clean"

check-install: deps-checks build
	@scripts/check-install $(BUILD)

# Everything CI runs beyond the tests.
checks: sanitize fuzz lint check-install

clean:
	@rm -rf $(BUILD) build-sanitize build-fuzz
