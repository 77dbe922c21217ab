# Pelmora: the two commands a newcomer needs are `make run` and `make test`.
# `make test SANITIZE=1` builds and runs the tests under AddressSanitizer and UBSan in build-asan/.
# `make test CXX=clang++` builds with clang in build-clang/ (build-clang-asan/ with SANITIZE=1);
# the default compiler is g++, in build/.
# `make fuzz` builds the libFuzzer targets with clang in build-fuzz/ and runs each FUZZ_SECONDS.
# `make killtest` kills the driver while it writes and checks the store after each kill.
# `make soak` plays at random through the driver built with the sanitizers, MINUTES (default 20)
# minutes on SEED (default: a new one, printed); see tools/play_through.py.
# `make levels` generates levels 7 to 5000, validates all 5000 with the bot and writes docs/levels/.
# `make run` builds the game alone (`make build-game`) and plays it; `make run ARGS="..."` passes
# options to the game (`--drawing own`, `--data DIR`, `--verbose`, `--help`, ...).

ifeq ($(origin CXX),default)
  CXX := g++
endif
SANITIZE ?=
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

.PHONY: all deps configure build build-game test run serve bench fuzz killtest soak levels clean format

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

format:
	scripts/cxx-sources.sh | xargs -r clang-format -i

clean:
	rm -rf build build-asan build-clang build-clang-asan $(FUZZ_DIR)
