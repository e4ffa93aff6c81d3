"""The frame figure: the engine running the stress scene unpaced beside the baseline that
draws the same pictures with SDL alone (bench/baseline/frame_baseline.cpp).

Before anything is timed, an engine run records the world trace of the scene and the
picture of its last frame, a second run the picture of a frame half-way; the baseline
replays the trace and must draw both pictures byte for byte. Then engine and baseline runs
alternate; each run's figure is the median of its frame times after the warm-up frames
(the engine times each frame from its input snapshot through present; the baseline from
its event poll through present). The figure compares processor time, which load from
other programs on a shared machine does not inflate; the wall-clock ratio and p99 are
reported beside it.
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SCENE = os.path.join(HERE, "scenes", "stress")


def read_times(path):
    """Per frame: (wall-clock ns, processor ns)."""
    with open(path) as f:
        return [tuple(int(v) for v in line.split()) for line in f if line.strip()]


def p99(values):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(len(ordered) * 0.99))]


class FrameFigure:
    def __init__(self, argv):
        parser = argparse.ArgumentParser(prog="frame figure")
        parser.add_argument("--engine", required=True)
        parser.add_argument("--baseline", required=True)
        parser.add_argument("--frames", type=int, default=300)
        parser.add_argument("--warmup", type=int, default=60)
        args = parser.parse_args(argv)
        self.frames, self.warmup = args.frames, args.warmup
        self.dir = tempfile.mkdtemp(prefix="qm-frame-bench-")
        self.engine_binary = os.path.join(self.dir, "quillmere")
        shutil.copy2(args.engine, self.engine_binary)
        for part in ("common", "games"):
            shutil.copytree(os.path.join(SCENE, part), os.path.join(self.dir, part))
        self.baseline_binary = os.path.abspath(args.baseline)
        self.trace = os.path.join(self.dir, "trace.txt")
        self.engine_p99, self.baseline_p99 = [], []
        self.gl_medians, self.software_medians = [], []
        self.engine_wall, self.baseline_wall = [], []
        self.check_pictures()

    def path(self, name):
        return os.path.join(self.dir, name)

    def run_engine(self, *args):
        result = subprocess.run([self.engine_binary, "--unpaced", *args], cwd=self.dir,
                                capture_output=True, text=True)
        if result.returncode != 0:
            sys.exit(f"engine failed ({result.returncode}):\n{result.stderr}")

    def run_baseline(self, *args):
        return subprocess.run([self.baseline_binary, "--trace", self.trace, *args],
                              cwd=self.dir, capture_output=True, text=True)

    def check_pictures(self):
        half = self.frames // 2
        self.run_engine("--frames", str(self.frames), "--trace", self.trace,
                        "--screenshot", self.path("last.png"))
        self.run_engine("--frames", str(half), "--screenshot", self.path("half.png"))
        result = self.run_baseline("--compare", str(half), self.path("half.png"),
                                   "--compare", str(self.frames), self.path("last.png"))
        sys.stdout.write(result.stdout)
        if result.returncode != 0:
            sys.exit(f"the baseline does not draw the engine's pictures:\n{result.stderr}")

    def timed(self, times, first_frame):
        """Frame times of frames numbered warmup + 1 and later; the list starts at first_frame."""
        kept = times[max(0, self.warmup + 1 - first_frame):]
        return kept

    def engine(self):
        out = self.path("engine-times.txt")
        self.run_engine("--frames", str(self.frames), "--frame-times", out)
        kept = self.timed(read_times(out), 1)
        self.engine_p99.append(p99([cpu for _, cpu in kept]))
        self.engine_wall.append(statistics.median(wall for wall, _ in kept))
        return statistics.median(cpu for _, cpu in kept)

    def baseline(self):
        out = self.path("baseline-times.txt")
        result = self.run_baseline("--frame-times", out)
        if result.returncode != 0:
            sys.exit(f"baseline failed:\n{result.stderr}")
        kept = self.timed(read_times(out), 2)  # the trace starts with the game's first frame
        self.baseline_p99.append(p99([cpu for _, cpu in kept]))
        self.baseline_wall.append(statistics.median(wall for wall, _ in kept))
        return statistics.median(cpu for _, cpu in kept)

    def offscreen_frames(self, software, frames=600):
        """Wall-clock frame times of the scene on SDL's offscreen video driver, which has the
        accelerated (OpenGL) renderers on these machines: the engine's own choice of renderer,
        or the software one. Stutter is lost wall-clock time, so the times are wall-clock."""
        env = dict(os.environ, SDL_VIDEODRIVER="offscreen")
        env.pop("SDL_RENDER_DRIVER", None)
        if software:
            env["SDL_RENDER_DRIVER"] = "software"
        out = self.path("offscreen-times.txt")
        result = subprocess.run([self.engine_binary, "--unpaced", "--frames", str(frames),
                                 "--frame-times", out], cwd=self.dir, env=env,
                                capture_output=True, text=True)
        if result.returncode != 0:
            sys.exit(f"engine failed on the offscreen driver ({result.returncode}):\n"
                     f"{result.stderr}")
        return [wall for wall, _ in self.timed(read_times(out), 1)]

    def gl_p99(self):
        """The p99 frame of a run on the accelerated renderer; its median is kept for
        gl_median, which the figure asks for next."""
        walls = self.offscreen_frames(software=False)
        self.gl_medians.append(statistics.median(walls))
        self.software_medians.append(statistics.median(self.offscreen_frames(software=True)))
        return p99(walls)

    def gl_median(self):
        return self.gl_medians[-1]

    def own_share(self, frames=30):
        """Instructions of the engine's frames (input snapshot through present) under
        callgrind, and the part of them not spent inside calls from the engine into SDL."""
        out = self.path("callgrind.out")
        # The timed span: the input snapshot, the stages' update and drawing, clear and
        # present (the requests after present, such as the game's launch, are not in it).
        spans = ["qm::inputTakeSnapshot*", "qm::updateStages*", "qm::applyWindowChanges*",
                 "SDL_RenderClear", "qm::drawStages*", "SDL_RenderPresent"]
        result = subprocess.run(
            ["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}",
             *[f"--toggle-collect={span}" for span in spans], self.engine_binary,
             "--unpaced", "--frames", str(frames)], cwd=self.dir, capture_output=True,
            text=True)
        if result.returncode != 0:
            return None
        return sdl_calls(out, os.path.basename(self.engine_binary))

    def report(self, engine_median):
        wall = [e / b for e, b in zip(self.engine_wall, self.baseline_wall)]
        print(f"P1 frame wall-clock: median engine {statistics.median(self.engine_wall) / 1e3:.1f} us, "
              f"baseline {statistics.median(self.baseline_wall) / 1e3:.1f} us; ratio "
              f"{statistics.median(wall):.2f} (" + " ".join(f"{r:.3f}" for r in wall) + ")")
        print(f"P1 frame p99 (processor time): engine {statistics.median(self.engine_p99) / 1e3:.1f} us, "
              f"baseline {statistics.median(self.baseline_p99) / 1e3:.1f} us")
        if self.gl_medians:
            gl = statistics.median(self.gl_medians)
            software = statistics.median(self.software_medians)
            print(f"P9 frame medians on the offscreen driver: gl {gl / 1e6:.2f} ms, software "
                  f"{software / 1e6:.2f} ms; gl/software = {gl / software:.2f} (goal <= 1.0)")
        share = self.own_share() if shutil.which("valgrind") else None
        if share:
            total, sdl = share
            own = (total - sdl) / total
            print(f"P1 engine's own share (callgrind, SDL calls excluded): {own:.1%} of "
                  f"{total:,} instructions, about {engine_median * own / 1e3:.0f} us of the "
                  f"median frame")
        shutil.rmtree(self.dir, ignore_errors=True)


def sdl_calls(path, engine_object):
    """Total collected instructions, and the inclusive instructions of calls made from the
    engine's own object into the SDL libraries."""
    names = {}
    total = sdl = 0
    caller_ob = callee_ob = ""
    pending = False

    def name_of(value):
        m = re.match(r"\((\d+)\)(?: (.*))?", value)
        if not m:
            return value
        if m.group(2):
            names[m.group(1)] = m.group(2)
        return names.get(m.group(1), "")

    with open(path) as f:
        for line in f:
            line = line.rstrip("\n")
            if pending:
                pending = False
                cost = line.split()
                if (len(cost) > 1 and caller_ob.endswith(engine_object)
                        and "libSDL2" in callee_ob):
                    sdl += int(cost[1])
                callee_ob = caller_ob  # a call's object is given again for each call
                continue
            if line.startswith("ob="):
                caller_ob = callee_ob = name_of(line[3:])
            elif line.startswith("cob="):
                callee_ob = name_of(line[4:])
            elif line.startswith("fn="):
                callee_ob = caller_ob
            elif line.startswith("calls="):
                pending = True
            elif line.startswith("totals:") or line.startswith("summary:"):
                total = int(line.split()[1])
    return total, sdl
