# Pelmora: the two commands a newcomer needs are `make run` and `make test`.
# `make test` runs every test: the native build's, then the browser build's (`make test-web`).
# `make test SANITIZE=1` builds and runs the tests under AddressSanitizer and UBSan in build-asan/.
# `make test CXX=clang++` builds with clang in build-clang/ (build-clang-asan/ with SANITIZE=1);
# the default compiler is g++, in build/.
# `make fuzz` builds the libFuzzer targets with clang in build-fuzz/ and runs each FUZZ_SECONDS.
# `make killtest` kills the driver while it writes and checks the store after each kill, then kills
# it right after every paying tap and checks that nothing paid is lost or paid twice.
# `make soak` plays at random through the driver built with the sanitizers, MINUTES (default 20)
# minutes on SEED (default: a new one, printed); see tools/play_through.py.
# `make levels` generates levels 7 to 5000, validates all 5000 with the bot and writes docs/levels/;
# `make levels-check` plays the shipped levels on seeds the generator never used (SEEDS, default
# 424242,777001) and lists every level the planning bot won fewer than twice in ten plays.
# `make run` builds the game alone (`make build-game`) and plays it; `make run ARGS="..."` passes
# options to the game (`--drawing own`, `--data DIR`, `--verbose`, `--help`, ...).
# `make web` builds the game for the browser in build-web/web/ (the libraries once, into
# ~/.cache/pelmora-web); `make web-serve` serves it on 127.0.0.1:8080 (WEB_PORT); `make test-web`
# runs the unit tests under Node and the page's tests in headless Chromium, its screens against the
# native driver's.

ifeq ($(origin CXX),default)
  CXX := g++
endif
SANITIZE ?=
# `make test` also runs the browser build's tests (`make test-web`) with the default compiler and
# without the sanitizers: the browser build is the same whichever native build is tested. WEB=0
# leaves them out, WEB=1 runs them with any.
WEB ?= $(if $(SANITIZE)$(filter-out g++,$(notdir $(CXX))),0,1)
BUILD_TYPE ?= RelWithDebInfo
# Each compiler builds in a folder of its own: g++ in build/, clang++ in build-clang/, another
# compiler in build-<its name>/.
ifeq ($(notdir $(CXX)),g++)
  COMPILER_SUFFIX :=
else ifneq ($(findstring clang,$(notdir $(CXX))),)
  COMPILER_SUFFIX := -clang
else
  COMPILER_SUFFIX := -$(notdir $(CXX))
endif
ifeq ($(SANITIZE),1)
  BUILD_DIR ?= build$(COMPILER_SUFFIX)-asan
  CMAKE_EXTRA := -DPELMORA_SANITIZE=ON
else
  BUILD_DIR ?= build$(COMPILER_SUFFIX)
  CMAKE_EXTRA :=
endif
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60
MINUTES ?= 20
SEED ?=
SOAK_DIR ?= build$(COMPILER_SUFFIX)-asan
FUZZ_DIR ?= build-fuzz
FUZZ_CXX ?= clang++
# Debian's Python, which has python3-matplotlib for the level report's plots.
PYTHON ?= /usr/bin/python3

.PHONY: all deps configure build build-game test run serve bench fuzz killtest soak levels levels-check clean format web web-deps web-serve test-web

all: build

deps:
	@scripts/install-deps.sh

$(BUILD_DIR)/build.ninja: CMakeLists.txt | deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DCMAKE_CXX_COMPILER=$(CXX) $(CMAKE_EXTRA)

configure: deps $(BUILD_DIR)/build.ninja

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

# The game alone (`pelmora` and the libraries it links): no tests, benchmarks, driver or bot.
build-game: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target pelmora

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)
ifeq ($(WEB),1)
	$(MAKE) --no-print-directory test-web
endif

run: build-game
	$(BUILD_DIR)/bin/pelmora $(ARGS)

# The game's own server on 127.0.0.1:8765 (ARGS passes options: ARGS="--listen 127.0.0.1:9000").
serve: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target pelmora-server
	$(BUILD_DIR)/bin/pelmora-server $(ARGS)

bench: build
	$(BUILD_DIR)/bin/pelmora-bench

$(FUZZ_DIR)/build.ninja: CMakeLists.txt | deps
	cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=$(FUZZ_CXX) -DPELMORA_FUZZ=ON

fuzz: deps $(FUZZ_DIR)/build.ninja
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzzers
	tools/run-fuzzers.sh $(FUZZ_DIR) $(FUZZ_SECONDS)

killtest: build
	python3 tools/kill_test.py --driver $(BUILD_DIR)/bin/pelmora-driver
	python3 tools/economy_kill_test.py --driver $(BUILD_DIR)/bin/pelmora-driver

# The sanitizer build's driver alone; a finding fails the run, and the commands that replay it are
# in $(SOAK_DIR)/soak.commands.
soak: deps
	$(MAKE) --no-print-directory configure SANITIZE=1
	cmake --build $(SOAK_DIR) -j $(JOBS) --target pelmora-driver
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	  python3 tools/play_through.py --soak --quiet --driver $(SOAK_DIR)/bin/pelmora-driver \
	  --minutes $(MINUTES) --answer-timeout 10 --commands $(SOAK_DIR)/soak.commands $(if $(SEED),--seed $(SEED))

levels: build
	$(PYTHON) tools/levels/make_levels.py --bot $(BUILD_DIR)/bin/pelmora-bot --jobs $(JOBS)

SEEDS ?= 424242,777001
levels-check: build
	$(PYTHON) tools/levels/check_seeds.py --bot $(BUILD_DIR)/bin/pelmora-bot --seeds $(SEEDS) --jobs $(JOBS)

format:
	scripts/cxx-sources.sh | xargs -r clang-format -i

WEB_DIR ?= build-web
WEB_PORT ?= 8080
WEB_HOST ?= 127.0.0.1
# What the page's one thread cannot do: start threads (the bot's --jobs), keep a write-ahead log
# (the browser build's SQLite has none) or hold another process's lock.
WEB_SKIPPED_TESTS := BotTest.TheExitStatusSaysWhetherEveryLevelWasWon:BotTest.ReportsAreTheSameOnOneThreadAsOnSeveral:SqliteStoreTest.AStoreHeldForAMomentIsWaitedForAtOpen:SqliteStoreTest.ABatchThatCannotReachTheDiskLeavesNothingAndTheNextBatchStartsClean
# emcc finds Debian's acorn here.
WEB_ENV := NODE_PATH=/usr/share/nodejs

web-deps:
	@scripts/install-deps.sh --web
	$(WEB_ENV) JOBS=$(JOBS) scripts/build-web-deps.sh

$(WEB_DIR)/build.ninja: CMakeLists.txt cmake/web.cmake cmake/web_targets.cmake | web-deps
	$(WEB_ENV) emcmake cmake -S . -B $(WEB_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release

web: web-deps $(WEB_DIR)/build.ninja
	$(WEB_ENV) cmake --build $(WEB_DIR) -j $(JOBS)

web-serve: web
	node tools/web/serve.js --root $(WEB_DIR)/web --host $(WEB_HOST) --port $(WEB_PORT)

# The page's screens are compared with the native driver's (tools/web/screens_test.js).
test-web: web configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target pelmora-driver
	cd tools/web && npm install --no-audit --no-fund --silent
	node --no-experimental-fetch $(WEB_DIR)/bin/pelmora-web-tests.js --gtest_filter=-$(WEB_SKIPPED_TESTS)
	cd tools/web && $(WEB_ENV) node page_test.js --root ../../$(WEB_DIR)/web
	cd tools/web && $(WEB_ENV) node screens_test.js --root ../../$(WEB_DIR)/web --driver ../../$(BUILD_DIR)/bin/pelmora-driver

clean:
	rm -rf build build-asan build-clang build-clang-asan $(FUZZ_DIR) $(WEB_DIR)
