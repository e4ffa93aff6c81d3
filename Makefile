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

.PHONY: all deps build run test test-normal test-asan bench fuzz soak install clean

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

test: test-normal test-asan

# The normal build also compiles the benchmarks, so they cannot rot unnoticed.
test-normal: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DQM_WERROR=ON -DQM_BENCH=ON
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && $(HEADLESS_ENV) ctest --output-on-failure -j $(JOBS)

test-asan: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DQM_WERROR=ON -DQM_SANITIZE=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && $(HEADLESS_ENV) ctest --output-on-failure -j $(JOBS)

# Every micro-benchmark once, then the four figures as ratios against their baselines,
# each the median of BENCH_REPS interleaved A/B repetitions, ending with one line per
# figure ("P1 frame engine/baseline = 1.08 (goal <= 1.15)").
BENCH_REPS ?= 5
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

# The definition reader under libFuzzer (needs clang); not part of `make test`.
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQM_TESTS=OFF -DQM_FUZZ=ON
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target quillmere_fuzz_reader
	mkdir -p $(FUZZ_BUILD)/corpus
	$(FUZZ_BUILD)/fuzz/quillmere_fuzz_reader -max_total_time=$(FUZZ_SECONDS) \
		-dict=fuzz/definitions.dict $(FUZZ_BUILD)/corpus fuzz/corpus

# The engine finds common/ and games/ beside its own executable, and each game keeps its
# saves in its own folder: install them together where the player may write, and link the
# command into bin/. Installing again copies over the old files and keeps every save.
install: build
	mkdir -p $(PREFIX)/share/quillmere $(PREFIX)/bin
	cp $(BUILD)/quillmere $(PREFIX)/share/quillmere/
	cp -R $(BUILD)/common $(BUILD)/games $(PREFIX)/share/quillmere/
	ln -sf $(PREFIX)/share/quillmere/quillmere $(PREFIX)/bin/quillmere

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(BENCH_BUILD) $(FUZZ_BUILD)
