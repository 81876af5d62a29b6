# Entry points. `make run` and `make test` install what is missing first.
JOBS ?= $(shell nproc)

.PHONY: deps deps-web web serve-web build run play bench-client test test-fuzz test-release test-sanitize bench fuzz classes-doc recordings soak format clean

deps:
	@bash scripts/install-deps.sh

deps-web:
	@bash scripts/install-deps.sh --web

# The game for phones' browsers in build/web (Emscripten, WebGL2): the
# libraries from their Debian sources, cached in build/web-deps, and the
# build in build/web-cmake, so a second run rebuilds only what changed.
web: deps-web
	@bash scripts/fetch-web-sources.sh build/web-deps
	@cmake --preset web >/dev/null
	@cmake --build --preset web -j $(JOBS)

# Serves build/web on 127.0.0.1:8080; WEB_ADDRESS=0.0.0.0 (or this machine's
# address) lets a phone on the same network open it (README, "on a phone").
WEB_ADDRESS ?= 127.0.0.1
WEB_PORT ?= 8080
serve-web: web
	@python3 scripts/serve_web.py --bind $(WEB_ADDRESS) --port $(WEB_PORT) build/web

build: deps
	@cmake --preset release >/dev/null
	@cmake --build --preset release -j $(JOBS)

# The main job: a headless play of the game from the splash screen on.
run: build
	@./build/release/haunted --prefs :memory: tour

# The game in a window (haunted-play). Without a display it says how to run
# it on a virtual one and stops with status 2.
play: build
	@if [ -z "$${DISPLAY:-}$${WAYLAND_DISPLAY:-}" ]; then \
	  echo "make play: no display. On a machine without one, run the game on a virtual display:"; \
	  echo "  xvfb-run -a -s \"-screen 0 1280x720x24\" ./build/release/src/client/haunted-play"; \
	  echo "(it runs there unseen; screenshots are what the window tests take)"; \
	  exit 2; \
	fi
	@./build/release/src/client/haunted-play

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
test: test-fuzz web test-sanitize test-release

# The fuzz build is the clang build (its preset inherits "clang"): its haunted
# replays the recordings, as g++'s release and sanitizer builds do in ctest.
test-fuzz: deps
	@JOBS=$(JOBS) bash scripts/fuzz.sh --ci
	@bash scripts/replay-check.sh build/fuzz/haunted

bench: build
	@./build/release/bench/haunted_bench

# The monkey for an hour of game time (SOAK_SECONDS) on every level and
# front-end scene, with its figures: frames, wall time, resident size (docs/monkey.md).
SOAK_SECONDS ?= 3600
SOAK_SEED ?= 1
soak: build
	@SOAK_SECONDS=$(SOAK_SECONDS) SOAK_SEED=$(SOAK_SEED) JOBS=$(JOBS) bash scripts/soak.sh

# The windowed client's cost per frame in each level, on Xvfb with llvmpipe.
bench-client: build
	@LP_NUM_THREADS=2 SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1280x720x24" ./build/release/bench/haunted_client_bench

# The libFuzzer harnesses of tests/fuzz (clang 16), FUZZ_SECONDS each (default 60).
FUZZ_SECONDS ?= 60
fuzz: deps
	@FUZZ_SECONDS=$(FUZZ_SECONDS) JOBS=$(JOBS) bash scripts/fuzz.sh

# docs/classes.md is generated from the registry: run this after adding or
# changing a component class (a test fails while the file is out of date).
classes-doc: build
	@./build/release/haunted classes --markdown > docs/classes.md

# The recordings ctest replays (tests/recordings/), made again from their
# scenarios: run this after the content or the game changes what they hold.
RECORDINGS = tests/scenarios/playthroughs/level1_key_and_door.json tests/scenarios/flow/menus_by_screen_position.json
recordings: build
	@for scenario in $(RECORDINGS); do \
	  ./build/release/haunted --prefs :memory: record "$$scenario" -o "tests/recordings/$$(basename "$$scenario" .json).hrec" || exit 1; \
	done

format:
	@clang-format -i $$(git ls-files 'src/*.h' 'src/*.cpp' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp')

clean:
	@rm -rf build
