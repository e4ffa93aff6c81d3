# Two commands for a new user: `make run` and `make test`. Both install what is
# missing first, so a fresh machine needs nothing else.
BUILD      ?= build
ASAN_BUILD ?= build-asan
BENCH_BUILD ?= build-bench
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
JOBS       ?= $(shell nproc)
ARGS       ?=
PREFIX     ?= $(HOME)/.local

HEADLESS_ENV = SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

.PHONY: all deps build run test test-normal test-asan format format-check bench fuzz fuzz-build fuzz-smoke api-fuzz soak install clean

all: build

deps:
	@./scripts/install-deps

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DQM_WERROR=ON
	cmake --build $(BUILD) -j $(JOBS)

# Without a display (as on CI machines) the engine runs on SDL's dummy driver.
run: build
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
		echo "No display found: running headless on SDL's dummy video driver"; \
		cd $(BUILD) && $(HEADLESS_ENV) ./quillmere $(ARGS); \
	else \
		cd $(BUILD) && ./quillmere $(ARGS); \
	fi

test: format-check test-normal test-asan

# Every C++ file is formatted with the repository's .clang-format: `make format` formats
# the tree, `make format-check` (the first step of `make test`) fails on a file that is not.
FORMAT_FILES = $(shell find src tests bench fuzz tools -name '*.cpp' -o -name '*.h' | sort)
format: deps
	clang-format -i $(FORMAT_FILES)

format-check: deps
	@echo "format-check: $(words $(FORMAT_FILES)) files"
	@clang-format --dry-run -Werror $(FORMAT_FILES)

# The normal build also compiles the benchmarks, so they cannot rot unnoticed.
test-normal: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DQM_WERROR=ON -DQM_BENCH=ON
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && $(HEADLESS_ENV) ctest --output-on-failure -j $(JOBS)

test-asan: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DQM_WERROR=ON -DQM_SANITIZE=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && $(HEADLESS_ENV) ctest --output-on-failure -j $(JOBS)

# Every micro-benchmark once, then the five figures as ratios against their baselines,
# each the median of BENCH_REPS interleaved A/B repetitions (nine: on this shared virtual
# machine a fresh process now and then runs the large map a third slower, and five
# repetitions let two such outliers move the median), ending with one line per
# figure ("P1 frame engine/baseline = 1.08 (goal <= 1.15)").
BENCH_REPS ?= 9
bench: deps
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DQM_TESTS=OFF -DQM_BENCH=ON
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	cd $(BENCH_BUILD) && $(HEADLESS_ENV) ./bench/quillmere_bench
	cd $(BENCH_BUILD) && $(HEADLESS_ENV) python3 $(CURDIR)/bench/summary.py --reps $(BENCH_REPS) \
		--bench bench/quillmere_bench --engine quillmere --baseline bench/quillmere_frame_baseline

# The demo for 100,000 frames with random input and repeated launches and closes; passes
# when memory returns to its level after every close. Not part of `make test`.
SOAK_FRAMES ?= 100000
SOAK_SEED ?= 1
soak: build
	python3 scripts/soak.py --binary $(BUILD)/quillmere --frames $(SOAK_FRAMES) --seed $(SOAK_SEED)

# The libFuzzer targets (need clang: `scripts/install-deps --fuzz`); not part of `make test`.
# Each target runs FUZZ_SECONDS from the seeds of scripts/fuzz-seeds.py and keeps what it
# finds new in $(FUZZ_BUILD)/corpus/<target>; a crash leaves its input in $(FUZZ_BUILD).
FUZZ_TARGETS = reader values lua_definitions
FUZZ_FLAGS ?= -rss_limit_mb=2048 -timeout=20 -print_final_stats=1
fuzz-build:
	@./scripts/install-deps --fuzz
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQM_TESTS=OFF -DQM_FUZZ=ON
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target $(FUZZ_TARGETS:%=quillmere_fuzz_%)
	python3 scripts/fuzz-seeds.py --out $(FUZZ_BUILD)/seeds

fuzz: fuzz-build
	@for target in $(FUZZ_TARGETS); do \
		mkdir -p $(FUZZ_BUILD)/corpus/$$target; \
		echo "fuzz: $$target for $(FUZZ_SECONDS) s"; \
		$(FUZZ_BUILD)/fuzz/quillmere_fuzz_$$target -max_total_time=$(FUZZ_SECONDS) $(FUZZ_FLAGS) \
			-artifact_prefix=$(FUZZ_BUILD)/$$target- -dict=fuzz/definitions.dict \
			$(FUZZ_BUILD)/corpus/$$target $(FUZZ_BUILD)/seeds/$$target || exit 1; \
	done

# The script-API fuzzer in the sanitizer build: API_FUZZ_BATCHES engine runs of the fixture
# tree fuzz/api/tree, each with its own seed (scripts/api-fuzz.py); with API_FUZZ_SECONDS,
# no batch starts after that many seconds.
API_FUZZ_BATCHES ?= 200
API_FUZZ_SEED ?= 1
API_FUZZ_SECONDS ?= 0
api-fuzz: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DQM_WERROR=ON -DQM_SANITIZE=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS) --target quillmere quillmere_api_surface
	python3 scripts/api-fuzz.py --binary $(ASAN_BUILD)/quillmere \
		--surface-tool $(ASAN_BUILD)/fuzz/api/quillmere_api_surface \
		--batches $(API_FUZZ_BATCHES) --seconds $(API_FUZZ_SECONDS) --seed $(API_FUZZ_SEED) \
		--out $(ASAN_BUILD)/api-fuzz

# For CI: every fuzz target for 40 seconds, then the script-API fuzzer for a few batches.
fuzz-smoke:
	$(MAKE) fuzz FUZZ_SECONDS=40
	$(MAKE) api-fuzz API_FUZZ_BATCHES=20

# The engine finds common/ and games/ beside its own executable, and each game keeps its
# saves in its own folder: install them together where the player may write, and link the
# command into bin/. Installing again copies over the old files; no storage folder is
# copied (saves made by `make run` stay in the build) and an installed one is never touched.
install: build
	./scripts/install-tree $(BUILD) $(PREFIX)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(BENCH_BUILD) $(FUZZ_BUILD)
