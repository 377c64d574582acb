# The two commands a player or maintainer needs:
#   make run    builds and plays the game
#   make test   installs what is missing, builds and runs every test
# Options: SANITIZE=1 builds with ASan + UBSan into build-sanitize/; TSAN=1 builds the threaded
# suites (platform, network, session, bot, netplay, server, replay) with ThreadSanitizer into
# build-tsan/ and runs them.
# Installing: make install [PREFIX=/usr/local] [DESTDIR=...]; make package builds the Debian
# packages (mivara, mivara-data, mivara-server) with dpkg-buildpackage into build/package/.
# Maintainers: make faults runs the network fault runs (root); make attacks a hostile stranger's (root); make bench-table prints the program's own load in each mode (Xvfb);
# make fuzz (clang) runs each fuzz harness FUZZ_SECONDS (30) seconds on its
# seeds in fuzz/corpus/; what it finds lands in build-fuzz/findings/.

JOBS ?= $(shell nproc)
ifeq ($(TSAN),1)
BUILD_DIR ?= build-tsan
CMAKE_FLAGS += -DMIVARA_TSAN=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
BUILD_TARGET = --target mivara_threaded_tests
TEST_SELECTION = -L '^(platform|network|session|bot|netplay|server|replay)$$'
else ifeq ($(SANITIZE),1)
BUILD_DIR ?= build-sanitize
CMAKE_FLAGS += -DMIVARA_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
else
BUILD_DIR ?= build
endif

PREFIX ?= /usr/local

.PHONY: all deps configure build test run install package fuzz bench bench-table faults attacks clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) $(BUILD_TARGET)

# Leaks that system libraries keep on purpose until exit are not ours to report. As root,
# the tests run in a network namespace of their own with only loopback up (scripts/offline).
test: build
	@cd $(BUILD_DIR) && LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
		TSAN_OPTIONS="suppressions=$(CURDIR)/tests/tsan.supp halt_on_error=1 second_deadlock_stack=1" \
		$(CURDIR)/scripts/offline ctest --output-on-failure -j $(JOBS) --timeout 600 $(TEST_SELECTION)

run: build
	@scripts/run-game $(BUILD_DIR)

# DESTDIR, when set, is honoured by cmake --install.
install: build
	@cmake --install $(BUILD_DIR) --prefix $(PREFIX)

package: deps
	@scripts/build-packages $(BUILD_DIR)/package

bench: build
	@for b in $(BUILD_DIR)/bench/*; do if [ -f "$$b" ] && [ -x "$$b" ]; then "$$b" || exit 1; fi; done

# Faults on real links between network namespaces (root): cuts of 3, 10, 25 and 45 s, 5 % loss,
# and how long each notice takes; a few minutes.
faults: build
	@$(BUILD_DIR)/tests/fault_runs

# A hostile stranger against the real server programs between namespaces (root, minutes).
attacks: build
	@$(BUILD_DIR)/tests/attack_runs
	@tests/attacks/hostile-host.sh $(BUILD_DIR)/bin/mivara $(BUILD_DIR)/tests/hostile_host
	@tests/attacks/room-flood.sh $(BUILD_DIR)/bin/mivara $(BUILD_DIR)/bin/mivara-server $(BUILD_DIR)/tests/hostile_player

# The real program under Xvfb: its share of a core in each mode, a cast's trip, the start-up.
bench-table: build
	@bench/table/install-peers
	@scripts/offline bench/table/cpu-table.sh $(BUILD_DIR)

fuzz: deps
	@cmake -S . -B build-fuzz -DMIVARA_FUZZ=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
	@cmake --build build-fuzz -j $(JOBS) --target mivara_fuzzers
	@for f in build-fuzz/fuzz/fuzz-*; do n=$${f##*/fuzz-}; mkdir -p build-fuzz/corpus/$$n build-fuzz/findings; \
	  echo "== $$n"; "$$f" -max_total_time=$${FUZZ_SECONDS:-30} -rss_limit_mb=1024 -timeout=10 -print_final_stats=1 \
	    -artifact_prefix=build-fuzz/findings/$$n- build-fuzz/corpus/$$n $$(ls -d fuzz/corpus/$$n 2>/dev/null) || exit 1; done

clean:
	rm -rf build build-sanitize build-tsan build-fuzz
