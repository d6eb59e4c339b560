# Front door: every target but clean first installs the Debian packages it needs where they
# are missing (scripts/install-deps; check-fresh its own debootstrap).
BUILD ?= build
RELEASE ?= build-release
PREFIX ?= /usr/local
FUZZ_SECONDS ?= 60
# The files git tracks, whoever runs make: root in a clone of another user too, where git
# would refuse the repository as of dubious ownership.
TRACKED = $(shell git -c safe.directory='$(CURDIR)' ls-files $(1))
SOURCES = $(call TRACKED,'*.cpp')
FORMATTED = $(call TRACKED,'*.cpp' '*.h')
# Warnings stop the build where asked (CI), never on a user's newer compiler.
LICHTORGEL_WERROR ?= OFF
CMAKE_OPTIONS = -G Ninja -DLICHTORGEL_WERROR=$(LICHTORGEL_WERROR)
# The fuzzers' compiler and the linters are the LLVM the Debian release ships by default
# (its packages clang, clang-tidy, clang-format), which scripts/install-deps installs.

.PHONY: all deps deps-release deps-test deps-checks deps-format configure build editor run test bench release install package \
        sanitize fuzz format file-list check-format lint check-install check-package checks check-fresh clean

all: build

# Packages first, then configuring, then building, also under make -j: CMake must see what
# install-deps has just installed. Ninja still builds in parallel.
.NOTPARALLEL:

# Root in a clone of another user (sudo make test) builds as that user, so the build
# folders stay the user's; only installing packages, the tests (whose deeper rows mount
# file systems) and installing run as root, and scripts/as-root gives back what they leave.
TREE_OWNER := $(shell stat -c %u:%g .)
ifeq ($(shell id -u)$(filter 0:%,$(TREE_OWNER)),0)
AS_OWNER = setpriv --reuid=$(word 1,$(subst :, ,$(TREE_OWNER))) --regid=$(word 2,$(subst :, ,$(TREE_OWNER))) --clear-groups
AS_ROOT = scripts/as-root $(TREE_OWNER)
endif

# What building and running needs; the test, release and check targets add their own.
deps:
	@scripts/install-deps

deps-release:
	@scripts/install-deps release

deps-test:
	@scripts/install-deps test

deps-checks:
	@scripts/install-deps release test checks

deps-format:
	@scripts/install-deps format

configure: deps
	@$(AS_OWNER) cmake -S . -B $(BUILD) $(CMAKE_OPTIONS) -DCMAKE_INSTALL_PREFIX=$(PREFIX) -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null

build: configure
	@$(AS_OWNER) cmake --build $(BUILD)

# Only what the editor needs; the tests are built by "make test". "make run ARGS=show.epr"
# hands ARGS to the editor, as ./run hands it its own arguments.
editor: configure
	@$(AS_OWNER) cmake --build $(BUILD) --target lichtorgel

run: editor
	@$(BUILD)/lichtorgel $(ARGS)

test: deps-test build
	@$(AS_ROOT) ctest --test-dir $(BUILD) --output-on-failure

bench: deps-test configure
	@$(AS_OWNER) cmake --build $(BUILD) --target bench

# The program alone, as it is installed and packaged: a release build in a folder of its
# own, without Qt Test and the test programs, stripped on install. It is hardened as
# Debian's own packages are (fortified functions, the stack protector, relocations made
# read-only and bound at start; the compiler makes a PIE by itself).
HARDENED = DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get
release: deps-release
	@$(AS_OWNER) cmake -S . -B $(RELEASE) $(CMAKE_OPTIONS) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
	  -DCMAKE_INSTALL_PREFIX=$(PREFIX) \
	  -DCMAKE_CXX_FLAGS="$$($(HARDENED) CPPFLAGS) $$($(HARDENED) CXXFLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$$($(HARDENED) LDFLAGS)" >/dev/null
	@$(AS_OWNER) cmake --build $(RELEASE)

install: release
	@$(AS_ROOT) cmake --install $(RELEASE) --strip

# The Debian package lichtorgel_<version>_<arch>.deb, in the release build folder.
package: release
	@cd $(RELEASE) && $(AS_OWNER) cpack -G DEB >/dev/null
	@ls $(RELEASE)/lichtorgel_*.deb

# The whole suite again, built with AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize: deps-checks
	@$(AS_OWNER) cmake -S . -B build-sanitize $(CMAKE_OPTIONS) -DLICHTORGEL_SANITIZE=ON >/dev/null
	@$(AS_OWNER) cmake --build build-sanitize
	@ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	 LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp \
	 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	 $(AS_ROOT) ctest --test-dir build-sanitize --output-on-failure

# Each fuzz target for FUZZ_SECONDS, starting from the corpus it has found so far.
fuzz: deps-checks
	@$(AS_OWNER) cmake -S . -B build-fuzz $(CMAKE_OPTIONS) -DCMAKE_CXX_COMPILER=clang++ -DLICHTORGEL_FUZZ=ON >/dev/null
	@$(AS_OWNER) cmake --build build-fuzz
	@$(AS_OWNER) sh -c 'for target in fuzz_cellnumber fuzz_programfile; do \
	  mkdir -p fuzz-corpus/$$target; \
	  if ! build-fuzz/fuzz/$$target -max_total_time=$(FUZZ_SECONDS) -max_len=8192 -artifact_prefix=build-fuzz/ \
	         fuzz-corpus/$$target >build-fuzz/$$target.log 2>&1; then \
	    tail -n 40 build-fuzz/$$target.log; echo "$$target: FAILED"; exit 1; \
	  fi; \
	  echo "$$target: $$(grep -E "^Done" build-fuzz/$$target.log)"; \
	done'

# Every C++ file as .clang-format has it.
format: deps-format file-list
	@$(AS_OWNER) clang-format -i $(FORMATTED)

# An empty list would check nothing, and run-clang-tidy would take it for every file of the
# build, Qt's generated ones among them.
file-list:
	@[ -n "$(strip $(SOURCES))" ] || { echo "git lists no C++ file here"; exit 1; }

# clang-format's check alone, which needs no build: CI runs it with each release's version.
check-format: deps-format file-list
	@found=$$(clang-format --dry-run --Werror $(FORMATTED) 2>&1) \
	  || { printf '%s\n' "$$found" | grep -E 'error:' | head -n 20; echo "clang-format: run make format"; exit 1; }
	@echo "clang-format $$(clang-format --version | grep -o '[0-9][0-9.]*' | head -n 1): clean"

# A test's slots are called by Qt Test through the meta-object, so they cannot be static.
lint: check-format deps-checks build
	@found=$$(run-clang-tidy -quiet -p $(BUILD) -j 2 $(addprefix $(CURDIR)/,$(SOURCES)) 2>&1) \
	  || { printf '%s\n' "$$found" | grep -E 'warning:|error:'; exit 1; }
	@echo "clang-tidy: clean"
	@cppcheck --quiet --enable=warning,style,performance,portability --std=c++20 --language=c++ --library=qt \
	  --error-exitcode=1 --inline-suppr --suppress=missingIncludeSystem --suppress=missingInclude \
	  --suppress=normalCheckLevelMaxBranches --suppress=functionStatic:tests/tst_*.cpp \
	  -I model -I window -I app -I resources $(SOURCES)
	@echo "cppcheck: clean"

check-install: deps-checks release
	@$(AS_ROOT) scripts/check-install $(RELEASE)

# Builds the package, checks it with lintian, installs it, tries the installed program
# and removes it again.
check-package: deps-checks package
	@scripts/check-package $(RELEASE)

# Everything CI runs beyond the tests.
checks: sanitize fuzz lint check-install check-package

# The README's commands on fresh Debian 12, 13 and testing systems, as a new user meets them.
check-fresh:
	@scripts/check-fresh

clean:
	@rm -rf $(BUILD) $(RELEASE) build-sanitize build-fuzz
