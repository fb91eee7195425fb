# Front door of the kit. Every target installs what is missing first.
PREFIX ?= /usr/local
JOBS ?= $(shell nproc)
RELEASE := build/release
CHECK := build/check
FUZZ := build/fuzz

.PHONY: all deps run test bench install uninstall package fuzz clean

all: release

deps:
	@scripts/install-deps

release: deps
	@cmake -S . -B $(RELEASE) -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUARN_BENCH=ON >/dev/null
	@cmake --build $(RELEASE) -j $(JOBS)

check: deps
	@cmake -S . -B $(CHECK) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUARN_SANITIZE=ON >/dev/null
	@cmake --build $(CHECK) -j $(JOBS)

run: release
	@scripts/run-kit $(RELEASE)

test: check
	@cd $(CHECK) && ctest --output-on-failure -j $(JOBS)

bench: release
	@scripts/run-benchmarks $(RELEASE)

# DESTDIR, when given, is a staging root: the files land in $(DESTDIR)$(PREFIX).
install: release
	@sh packaging/install-tree.sh install $(RELEASE) "$(PREFIX)" "$(DESTDIR)"

# Removes what the last install wrote, under the same DESTDIR, and the folders it made.
uninstall:
	@sh packaging/install-tree.sh uninstall $(RELEASE) "$(DESTDIR)"

package: release
	@cd $(RELEASE) && cpack -G DEB

# FUZZ_SECONDS=N runs every target for N seconds after the build (see scripts/run-fuzzers).
fuzz: deps
	@CXX=clang++ cmake -S . -B $(FUZZ) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUARN_FUZZ=ON >/dev/null
	@cmake --build $(FUZZ) -j $(JOBS)
	@if [ -n "$(FUZZ_SECONDS)" ]; then scripts/run-fuzzers $(FUZZ) $(FUZZ_SECONDS); fi

clean:
	rm -rf build
