# The two commands a new machine needs: `make run` and `make test`.
BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_RUNS  ?= 100000
SOAK_ROUNDS ?= 300
CMAKE      ?= cmake
JOBS       ?= $(shell nproc)
DEMO_APPDATA := $(CURDIR)/$(BUILD)/demo-appdata

PREFIX     ?= /usr/local

.PHONY: all deps deps-run configure program build run test test-asan soak fuzz-build fuzz fuzz-check bench install package format clean

all: build

# Everything the tests need too; `deps-run` only what the build and the demo need.
deps:
	@scripts/install-deps

deps-run:
	@scripts/install-deps run

$(BUILD)/build.ninja: CMakeLists.txt src/CMakeLists.txt tests/CMakeLists.txt bench/CMakeLists.txt | deps-run
	$(CMAKE) -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

configure: $(BUILD)/build.ninja

# What a user runs and installs: the program, its window module and its manual page, without
# the tests and benchmarks that take most of a full build.
program: deps-run configure
	$(CMAKE) --build $(BUILD) --target samflyt samflyt_window samflyt_docs

build: deps configure
	$(CMAKE) --build $(BUILD)

# The demo: a batch merge of the example invoice, then the result shown as UTF-8 text.
# It keeps its settings and log in build/demo-appdata, away from your own. It builds only the
# program and its window module.
run: deps-run configure
	$(CMAKE) --build $(BUILD) --target samflyt samflyt_window
	@rm -f $(BUILD)/faktura.fletteresultat
	APPDATA=$(DEMO_APPDATA) $(BUILD)/samflyt -m examples/faktura.flettemal \
	    -d examples/faktura.xml -r $(BUILD)/faktura.fletteresultat -b
	@echo "--- $(BUILD)/faktura.fletteresultat (Windows-1252, shown as UTF-8) ---"
	@iconv -f WINDOWS-1252 -t UTF-8 $(BUILD)/faktura.fletteresultat | tr -d '\r'

test: build
	cd $(BUILD) && ctest --output-on-failure --timeout 300 -j $(JOBS)

# The whole suite once more under AddressSanitizer and UndefinedBehaviorSanitizer, in a build
# of its own.
test-asan: deps
	$(CMAKE) -S . -B $(ASAN_BUILD) -G Ninja -DSAMFLYT_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug \
	    $(CMAKE_FLAGS)
	$(CMAKE) --build $(ASAN_BUILD)
	cd $(ASAN_BUILD) && UBSAN_OPTIONS=print_stacktrace=1 \
	    ctest --output-on-failure --timeout 600 -j $(JOBS)

# The tests that race the program against kills, against a second copy of itself and against
# siblings sharing its settings and log, for SOAK_ROUNDS rounds each instead of the few that
# `make test` runs.
soak: build
	cd $(BUILD) && SAMFLYT_SOAK_ROUNDS=$(SOAK_ROUNDS) ctest --output-on-failure --timeout 7200 \
	    -R 'Results\.|Program\.ConcurrentRunsLoseNothing'

# The libFuzzer targets (fuzz/fuzz_<name>.cpp), built with clang in a build of their own; a new
# one joins here and in fuzz/CMakeLists.txt. fuzz/run-fuzz says where their inputs live.
FUZZ_TARGETS := xmldata mergeline inifile csv sheet

fuzz-build: deps
	@scripts/install-deps fuzz
	CC=clang CXX=clang++ $(CMAKE) -S . -B $(FUZZ_BUILD) -G Ninja -DSAMFLYT_FUZZ=ON \
	    -DSAMFLYT_SANITIZE=ON -DBUILD_TESTING=OFF $(CMAKE_FLAGS)
	$(CMAKE) --build $(FUZZ_BUILD) --target $(addprefix fuzz_,$(FUZZ_TARGETS))

# Every committed input once, then each target for FUZZ_SECONDS, with its inputs a second.
# New inputs it makes stay in $(FUZZ_BUILD)/corpus, out of the tree; what it finds goes to
# fuzz/findings/<name>/.
fuzz: fuzz-build
	fuzz/run-fuzz timed $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZ_TARGETS)

# What CI runs: every committed input once, then FUZZ_RUNS inputs per target from a fixed seed,
# the same on every run.
fuzz-check: fuzz-build
	fuzz/run-fuzz check $(FUZZ_BUILD) $(FUZZ_RUNS) $(FUZZ_TARGETS)

install: program
	$(CMAKE) --install $(BUILD) --prefix $(PREFIX)

# build/samflyt_<version>_<arch>.deb
package: program
	cd $(BUILD) && cpack -G DEB

bench: build
	@scripts/install-deps bench
	$(CMAKE) --build $(BUILD) --target bench_floor bench_bareqt bench_floor_alle bench_datasource
	bench/run-bench $(BUILD)
	bench/run-bench-alle $(BUILD)
	bench/run-bench-names $(BUILD)
	$(BUILD)/bench/bench_datasource
	bench/run-bench-data $(BUILD)

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h' '*.c')

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
