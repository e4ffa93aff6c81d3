#!/usr/bin/env python3
"""The script-API fuzzer: runs the engine on the fixture tree fuzz/api/tree, whose every
stage runs fuzz/api/driver.lua, in one child process per batch, each batch with its own
seed.

A batch passes when the engine ran all its frames, or when it ended in a well-formed fatal
report (calls the engine makes fatal, such as an unknown name, and CloseAll end a batch).
It fails on a crash, a timeout, a sanitizer report, an error message reaching Lua that is
a C++ exception's text instead of an engine or Lua message, or any other end; its seed, standard
error and the last calls it printed are kept in the output folder. Leaks are only checked
for batches that ran to the end: a fatal report exits without tearing down.
"""
import argparse
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = pathlib.Path(__file__).resolve().parent.parent
TREE = ROOT / "fuzz" / "api" / "tree"
DRIVER = ROOT / "fuzz" / "api" / "driver.lua"
STAGE_FOLDERS = ["common", "games/g", "games/h"]
REPORT = re.compile(r"^ERROR [0-9A-F]{15}:\d+(\|[0-9A-F]{15}:\d+)?\n")
SANITIZER = re.compile(r"AddressSanitizer|UndefinedBehaviorSanitizer|runtime error:|"
                       r"LeakSanitizer")
CALLS = re.compile(r"^calls (\d+)$", re.M)
# Printed by the driver when an error reaching Lua is a C++ exception's text.
FOREIGN = re.compile(r"^foreign exception: .*$", re.M)


def prepare(binary, surface_tool, run_dir):
    shutil.copytree(TREE, run_dir, dirs_exist_ok=True)
    shutil.copy2(binary, run_dir / "quillmere")
    surface = subprocess.run([str(surface_tool)], check=True, capture_output=True,
                             text=True).stdout
    for folder in STAGE_FOLDERS:
        (run_dir / folder / "surface.lua").write_text(surface)
        shutil.copy2(DRIVER, run_dir / folder / "driver.lua")
    return surface.count("] = {")


def run_batch(run_dir, seed, frames, timeout):
    for folder in STAGE_FOLDERS:
        (run_dir / folder / "seed.lua").write_text(f"return {seed}\n")
        shutil.rmtree(run_dir / folder / "storage", ignore_errors=True)
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy",
               ASAN_OPTIONS="detect_leaks=1", UBSAN_OPTIONS="print_stacktrace=1")
    try:
        done = subprocess.run(["./quillmere", "--frames", str(frames), "--unpaced"],
                              cwd=run_dir, env=env, capture_output=True, timeout=timeout,
                              stdin=subprocess.DEVNULL)
    except subprocess.TimeoutExpired as expired:
        return "timeout", 0, (expired.stderr or b"").decode(errors="replace")
    out = done.stdout.decode(errors="replace")
    err = done.stderr.decode(errors="replace")
    counts = CALLS.findall(out)
    calls = int(counts[-1]) if counts else 0
    foreign = FOREIGN.search(out)
    if foreign:
        return "failed (a C++ exception reached Lua)", calls, foreign.group(0) + "\n" + err
    if done.returncode == 0 and not SANITIZER.search(err):
        return "completed", calls, err
    if REPORT.match(err):
        # What follows the report must be the engine's own words (the Lua traceback), or
        # the leak check that a fatal exit without tear-down sets off.
        memory = re.sub(r"(?s)=+\n==\d+==ERROR: LeakSanitizer.*", "", err)
        if not SANITIZER.search(memory) and done.returncode in (1, 23):
            return "fatal", calls, err
    return f"failed (status {done.returncode})", calls, err


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--binary", required=True, type=pathlib.Path)
    parser.add_argument("--surface-tool", required=True, type=pathlib.Path)
    parser.add_argument("--batches", type=int, default=200)
    parser.add_argument("--frames", type=int, default=300)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--timeout", type=int, default=120)
    parser.add_argument("--seconds", type=int, default=0,
                        help="start no batch after this many seconds (0: run every batch)")
    parser.add_argument("--out", type=pathlib.Path, default=pathlib.Path("api-fuzz-out"))
    args = parser.parse_args()
    args.out.mkdir(parents=True, exist_ok=True)
    outcomes = {}
    reports = {}  # the message of each fatal report, with how many batches it ended
    total_calls = 0
    failures = 0
    with tempfile.TemporaryDirectory(prefix="qm-api-fuzz-") as temporary:
        run_dir = pathlib.Path(temporary)
        types = prepare(args.binary.resolve(), args.surface_tool.resolve(), run_dir)
        started = time.monotonic()
        ran = 0
        for batch in range(args.batches):
            if args.seconds and time.monotonic() - started >= args.seconds:
                break
            ran += 1
            seed = args.seed + batch
            outcome, calls, err = run_batch(run_dir, seed, args.frames, args.timeout)
            total_calls += calls
            kind = outcome.split(" ")[0]
            outcomes[kind] = outcomes.get(kind, 0) + 1
            if kind == "fatal":
                (args.out / f"fatal-{seed}.txt").write_text(err)
                message = (err.split("\n") + [""])[1] or "(no message)"
                reports[message] = reports.get(message, 0) + 1
            if kind in ("failed", "timeout"):
                failures += 1
                (args.out / f"seed-{seed}.txt").write_text(err)
                print(f"api-fuzz: seed {seed} {outcome}; see {args.out}/seed-{seed}.txt")
    print(f"api-fuzz: {ran} batches, {types} element types, at least {total_calls} "
          f"calls; " + ", ".join(f"{k} {v}" for k, v in sorted(outcomes.items())))
    for message, count in sorted(reports.items(), key=lambda item: -item[1]):
        print(f"api-fuzz: {count:5} ended by: {message[:150]}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
