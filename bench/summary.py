#!/usr/bin/env python3
"""Runs the benchmark figures as interleaved A/B repetitions and prints one line per figure.

Each figure is a ratio of two measurements taken in the same run: the repetitions alternate
A, B, A, B, ... so that a burst of load from elsewhere on the machine hits both sides. The
ratio reported is the median of the per-repetition ratios; the medians of both sides are
printed above it. The last lines, one per figure, have a fixed form for scripts:

    P2 loading luajit/reader = 2.10 (goal >= 2.0)

P8 (the Tiled loading figure) needs the engine too: launching a game whose 256 x 256 map of
three layers comes from a Tiled map file against the same map as definition text
(bench/tiled_bench.py). P7 (the audio figure) needs the engine as well: the stress scene's
frame with 32 voices mixing against the same frame silent (bench/audio_bench.py).
"""
import argparse
import json
import statistics
import subprocess
import sys


def run_google(binary, name, min_time):
    """CPU time per iteration (ns) of one Google Benchmark, run in a process of its own."""
    out = subprocess.run(
        [binary, f"--benchmark_filter=^{name}$", "--benchmark_format=json",
         f"--benchmark_min_time={min_time}"],
        check=True, capture_output=True, text=True).stdout
    bench = json.loads(out)["benchmarks"][0]
    if bench.get("error_occurred"):
        sys.exit(f"{name}: {bench.get('error_message')}")
    scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[bench["time_unit"]]
    return bench["cpu_time"] * scale


class Figure:
    def __init__(self, key, title, label, goal_op, goal, measure_a, measure_b, unit="ms"):
        self.key, self.title, self.label = key, title, label
        self.goal_op, self.goal = goal_op, goal
        self.measure_a, self.measure_b = measure_a, measure_b
        self.unit = unit
        self.a, self.b, self.ratios = [], [], []

    def repeat(self, reps):
        for _ in range(reps):
            a = self.measure_a()
            b = self.measure_b()
            self.a.append(a)
            self.b.append(b)
            self.ratios.append(a / b)

    def ratio(self):
        return statistics.median(self.ratios)

    def met(self):
        r = round(self.ratio(), 2)
        return r <= self.goal if self.goal_op == "<=" else r >= self.goal

    def detail(self):
        div = {"ns": 1, "us": 1e3, "ms": 1e6}[self.unit]
        num, den = self.label.split("/")
        return (f"{self.key} {self.title}: median {num} {statistics.median(self.a) / div:.3f} {self.unit}, "
                f"{den} {statistics.median(self.b) / div:.3f} {self.unit}; ratios "
                + " ".join(f"{r:.3f}" for r in self.ratios))

    def line(self):
        return f"{self.key} {self.title} {self.label} = {self.ratio():.2f} (goal {self.goal_op} {self.goal})"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bench", required=True, help="the Google Benchmark executable")
    parser.add_argument("--reps", type=int, default=5)
    parser.add_argument("--min-time", type=float, default=0.5)
    parser.add_argument("--engine", help="the engine executable (the frame figure)")
    parser.add_argument("--baseline", help="the frame figure's baseline executable")
    args = parser.parse_args()

    def google(name):
        return lambda: run_google(args.bench, name, args.min_time)

    figures = []
    frame = None
    audio = None
    if args.engine:
        import audio_bench
        audio = audio_bench.AudioFigure(args.engine)
    if args.engine and args.baseline:
        import frame_bench
        frame = frame_bench.FrameFigure(["--engine", args.engine, "--baseline", args.baseline])
        figures.append(Figure("P1", "frame", "engine/baseline", "<=", 1.05,
                              frame.engine, frame.baseline, unit="us"))
        figures.append(Figure("P9", "frame", "p99/median gl", "<=", 2.0,
                              frame.gl_p99, frame.gl_median))
    physics = None
    tiled = None
    if args.engine:
        import tiled_bench
        tiled = tiled_bench.TiledFigure(args.engine)
        import physics_bench
        physics = physics_bench.PhysicsFigure(args.engine)
    figures += [
        Figure("P2", "loading", "luajit/reader", ">=", 2.0,
               google("BM_LuaJitTableLiteral"), google("BM_TextReaderTrees")),
        Figure("P3", "scroll", "large/small", "<=", 1.1,
               google("BM_ScrollLargeMap"), google("BM_ScrollSmallMap"), unit="us"),
        Figure("P4", "text", "insert/full", "<=", 0.05,
               google("BM_TextTypeOneCharacter"), google("BM_TextFullLayout"), unit="us"),
    ]
    if audio:
        figures.append(Figure("P7", "audio frame", "voices/silent", "<=", 1.05,
                              audio.voices, audio.silent, unit="us"))
    if physics:
        figures.append(Figure("P6", "physics", "bodies/plain", "<=", 1.10,
                              physics.bodies, physics.plain, unit="us"))
    if tiled:
        figures.append(Figure("P8", "loading", "tiled/definitions", "<=", 1.0,
                              tiled.tiled, tiled.text))
    for figure in figures:
        figure.repeat(args.reps)
        print(figure.detail(), flush=True)
    if frame:
        frame.report(statistics.median(figures[0].a))
    if audio:
        audio.close()
    if physics:
        physics.close()
    if tiled:
        tiled.close()
    for figure in figures:
        print(figure.line())


if __name__ == "__main__":
    main()
