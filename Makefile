# SPDX-License-Identifier: MIT
# The two everyday commands: `make run` and `make test`. Both install what is
# missing first (scripts/install-deps), then build into build/.
BUILD ?= build
JOBS ?= $(shell nproc)
MAKEFLAGS += --no-print-directory

.PHONY: all deps configure build run test bench format clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@scripts/run-with-camsim $(BUILD)

# The same head behind a real serial device server (ser2net on 127.0.0.1),
# reached as a remote port: COM 1 is rfc2217://127.0.0.1:PORT.
.PHONY: run-remote
run-remote: build
	@scripts/run-remote $(BUILD)

test: build
	@cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

bench: build
	@QT_QPA_PLATFORM=offscreen $(BUILD)/bench/zelo-bench
	@QT_QPA_PLATFORM=offscreen $(BUILD)/bench/zelo-linebench
	@$(BUILD)/bench/zelo-startbench

# What a blind operator hears: the program under the Orca screen reader in a
# private session, each case of tests/hear.steps checked against Orca's own
# words (scripts/hear). It takes minutes, so it is not part of make test.
.PHONY: hear-test
hear-test: build
	@scripts/hear -b $(BUILD) tests/hear.steps

# Fault finding: the fuzz targets (FUZZ_RUNS executions each, fuzz/run has the
# default) and every test under AddressSanitizer and UBSan.
.PHONY: fuzz sanitize
fuzz: deps
	@FUZZ_RUNS=$(FUZZ_RUNS) JOBS=$(JOBS) fuzz/run

sanitize: deps
	@JOBS=$(JOBS) scripts/sanitize

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	@rm -rf $(BUILD) build-package build-sanitize build-fuzz

# The .deb: a Release build of its own with Debian's hardening flags and no
# debug information, holding only what the package needs (no tests).
PACKAGE_BUILD ?= build-package
.PHONY: package package-check
package: deps
	@export DEB_BUILD_MAINT_OPTIONS=hardening=+all DEB_CXXFLAGS_MAINT_STRIP=-g; \
	cmake -S . -B $(PACKAGE_BUILD) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
	  -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON \
	  -DCMAKE_CXX_FLAGS="$$(dpkg-buildflags --get CPPFLAGS) $$(dpkg-buildflags --get CXXFLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$$(dpkg-buildflags --get LDFLAGS)" >/dev/null
	@cmake --build $(PACKAGE_BUILD) -j $(JOBS) --target zelo-package-files
	@cd $(PACKAGE_BUILD) && rm -f zelo_*.deb && cpack -G DEB

package-check: package
	@scripts/check-package $(PACKAGE_BUILD)
