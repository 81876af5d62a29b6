# Entry points. `make run` and `make test` install what is missing first.
JOBS ?= $(shell nproc)

.PHONY: deps build run test test-fuzz test-release test-sanitize bench fuzz classes-doc format clean

deps:
	@bash scripts/install-deps.sh

build: deps
	@cmake --preset release >/dev/null
	@cmake --build --preset release -j $(JOBS)

# The main job: a headless play of the game from the splash screen on.
run: build
	@./build/release/haunted --prefs :memory: tour

test-release: build
	@ctest --preset release -j $(JOBS)

test-sanitize: deps
	@cmake --preset sanitize >/dev/null
	@cmake --build --preset sanitize -j $(JOBS)
	@ctest --preset sanitize -j $(JOBS)

# The fuzz harnesses built and their regression inputs replayed (with a
# short run of new inputs, the same every time), then every test under
# AddressSanitizer and UndefinedBehaviorSanitizer, then every test again
# optimised; the last lines are ctest's summary.
test: test-fuzz test-sanitize test-release

test-fuzz: deps
	@JOBS=$(JOBS) bash scripts/fuzz.sh --ci

bench: build
	@./build/release/bench/haunted_bench

# The libFuzzer harnesses of tests/fuzz (clang 16), FUZZ_SECONDS each (default 60).
FUZZ_SECONDS ?= 60
fuzz: deps
	@FUZZ_SECONDS=$(FUZZ_SECONDS) JOBS=$(JOBS) bash scripts/fuzz.sh

# docs/classes.md is generated from the registry: run this after adding or
# changing a component class (a test fails while the file is out of date).
classes-doc: build
	@./build/release/haunted classes --markdown > docs/classes.md

format:
	@clang-format -i $$(git ls-files 'src/*.h' 'src/*.cpp' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp')

clean:
	@rm -rf build
