# make run: install what is missing, build and start halvane.
# make test: install what is missing, build and run every test.
BUILD ?= build
TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)

.PHONY: all deps configure build run test bench tsan asan format clean

all: build

deps:
	@tools/install-deps

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(TYPE)

configure: deps $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/halvane

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) --timeout 300

# The thread and lock tests under ThreadSanitizer.
tsan: deps
	cmake -S . -B $(BUILD)-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DHALVANE_TSAN=ON -DHALVANE_BENCH=OFF
	cmake --build $(BUILD)-tsan -j $(JOBS)
	ctest --test-dir $(BUILD)-tsan --output-on-failure -j $(JOBS) -R 'Thread|Lock|Memory'

# The whole suite under AddressSanitizer and UndefinedBehaviorSanitizer, leaks included. Leaks that
# belong to the system libraries SDL loads are listed, each with its reason, in tools/asan-leaks.supp.
ASAN_ENV = ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/tools/asan-leaks.supp:print_suppressions=0 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
asan: deps
	cmake -S . -B $(BUILD)-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DHALVANE_ASAN=ON -DHALVANE_BENCH=OFF
	cmake --build $(BUILD)-asan -j $(JOBS)
	$(ASAN_ENV) ctest --test-dir $(BUILD)-asan --output-on-failure -j $(JOBS) --timeout 600

# Formats the files changed against the main branch (tools/format --all formats the whole tree).
format:
	@tools/format

clean:
	rm -rf $(BUILD) $(BUILD)-tsan $(BUILD)-asan
