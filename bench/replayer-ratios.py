#!/usr/bin/env python3
"""The replayer's in-process speed beside libopenmpt's and libxmp's, as ratios.

Usage: bench/replayer-ratios.py [BUILD_DIR] (default build)

Runs BUILD_DIR/bench_replayer with its benchmarks interleaved at random, twelve times each, so a
machine whose load changes during the run slows every player alike; then prints, per benchmark,
the best and the median of the twelve (seconds of audio per CPU second) and how many times
libopenmpt's and libxmp's speed ours is, nearest and linear, four channels and eight, from either.
"""
import json
import statistics
import subprocess
import sys

build = sys.argv[1] if len(sys.argv) > 1 else "build"
out = subprocess.run(
    [f"{build}/bench_replayer", "--benchmark_min_time=0.5", "--benchmark_repetitions=12",
     "--benchmark_enable_random_interleaving=true", "--benchmark_format=json"],
    check=True, capture_output=True, text=True).stdout
runs = {}
for b in json.loads(out)["benchmarks"]:
    if b.get("run_type") == "iteration":
        runs.setdefault(b.get("run_name", b["name"]), []).append(b["audio_s_per_cpu_s"])
best = {name: max(v) for name, v in runs.items()}
median = {name: statistics.median(v) for name, v in runs.items()}
for name in sorted(runs):
    print(f"{name:28s} best {best[name]:8.0f}x  median {median[name]:8.0f}x real time")
for module, suffix in (("4 channels", ""), ("8 channels", "_8ch")):
    for mode in ("Nearest", "Linear"):
        ours = f"BM_Xmas93{mode}44100{suffix}"
        for peer in ("Libopenmpt", "Libxmp"):
            theirs = f"BM_{peer}{mode}44100{suffix}"
            if ours in best and theirs in best:
                print(f"{module}, {mode.lower():7s} vs {peer.lower():10s}: {best[ours] / best[theirs]:5.1f}x (best), "
                      f"{median[ours] / median[theirs]:5.1f}x (median)")
