# Pelmora: the two commands a newcomer needs are `make run` and `make test`.
# `make test SANITIZE=1` builds and runs the tests under AddressSanitizer and UBSan in build-asan/.

SANITIZE ?=
BUILD_TYPE ?= RelWithDebInfo
ifeq ($(SANITIZE),1)
  BUILD_DIR ?= build-asan
  CMAKE_EXTRA := -DPELMORA_SANITIZE=ON
else
  BUILD_DIR ?= build
  CMAKE_EXTRA :=
endif
JOBS ?= $(shell nproc)

.PHONY: all deps configure build test run bench clean format

all: build

deps:
	@scripts/install-deps.sh

$(BUILD_DIR)/build.ninja: CMakeLists.txt | deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_EXTRA)

configure: deps $(BUILD_DIR)/build.ninja

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

run: build
	$(BUILD_DIR)/bin/pelmora

bench: build
	$(BUILD_DIR)/bin/pelmora-bench

format:
	scripts/cxx-sources.sh | xargs -r clang-format -i

clean:
	rm -rf build build-asan
