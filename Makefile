# The two commands a new machine needs: `make run` and `make test`.
BUILD   ?= build
CMAKE   ?= cmake
DEMO_APPDATA := $(CURDIR)/$(BUILD)/demo-appdata

.PHONY: all deps configure build run test bench format clean

all: build

deps:
	@scripts/install-deps

$(BUILD)/build.ninja: CMakeLists.txt src/CMakeLists.txt tests/CMakeLists.txt | deps
	$(CMAKE) -S . -B $(BUILD) -G Ninja

configure: $(BUILD)/build.ninja

build: deps configure
	$(CMAKE) --build $(BUILD)

# The demo: a batch merge of the example invoice, then the result shown as UTF-8 text.
# It keeps its settings and log in build/demo-appdata, away from your own.
run: build
	@rm -f $(BUILD)/faktura.fletteresultat
	APPDATA=$(DEMO_APPDATA) $(BUILD)/samflyt -m examples/faktura.flettemal \
	    -d examples/faktura.xml -r $(BUILD)/faktura.fletteresultat -b
	@echo "--- $(BUILD)/faktura.fletteresultat (Windows-1252, shown as UTF-8) ---"
	@iconv -f WINDOWS-1252 -t UTF-8 $(BUILD)/faktura.fletteresultat | tr -d '\r'

test: build
	cd $(BUILD) && ctest --output-on-failure --timeout 300

bench: build
	@scripts/install-deps bench
	bench/run-bench $(BUILD)/samflyt

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD)
