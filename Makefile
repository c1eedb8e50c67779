# The project's commands. `make run` and `make test` work as root on a fresh Debian 12 machine.
SHELL := /bin/bash
BUILD ?= build
ASAN_BUILD ?= build-asan
JOBS ?= $(shell nproc)
NPX := npx --no-install
# The unit-test programs; the sanitizer build compiles only these.
NATIVE_TESTS := domusvera_host_tests devservice_tests

.PHONY: setup ui native asan build run test test-native test-asan test-ui test-e2e test-desktop bench package clean

setup:
	@bash scripts/setup.sh

# The interface build feeds the host's asset table and the service's --ui.
ui: setup
	$(NPX) vite build --logLevel warn

# Optimised without debug information, which takes a third of the compile time; the sanitizer
# build keeps line tables for its reports.
native: ui
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" >/dev/null
	cmake --build $(BUILD) -j$(JOBS)

asan: ui
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS_DEBUG=-g1 -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DDOMUSVERA_SANITIZE=ON >/dev/null
	cmake --build $(ASAN_BUILD) -j$(JOBS) --target $(NATIVE_TESTS)

build: native

run: build
	@bash scripts/run.sh

# Builds once, then runs every suite (each suite reuses the same build) and fails if any failed.
test: build asan
	@bash scripts/test.sh

# Each test is its own process with its own throwaway database and port, so they run side by side.
test-native:
	ctest --test-dir $(BUILD) --output-on-failure -LE desktop -j$(JOBS)
test-asan:
	ctest --test-dir $(ASAN_BUILD) --output-on-failure -LE desktop -j$(JOBS)
test-ui:
	$(NPX) vitest run
test-e2e:
	$(NPX) playwright test -c tests/e2e/playwright.config.ts
test-desktop:
	@if [ -x tests/desktop/run.sh ]; then tests/desktop/run.sh $(BUILD); else echo "no desktop tests yet"; fi

bench: build
	@bash scripts/bench.sh

# The Debian package and the folder-install archive of the build, in $(BUILD)/package.
package: build
	@bash packaging/build.sh --build $(BUILD) --out $(BUILD)/package

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) ui/dist ui/dist-gallery
