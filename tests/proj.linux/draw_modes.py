#!/usr/bin/env python3
"""A drawn frame is the same picture whether or not the frames before it were drawn, and the run is
the same whichever frames are drawn: the launch and the start of level 1, headless, once drawing
every frame (--draw-every-frame) and once drawing only the frames its screenshots read (--fast's
default). The two traces must be equal line for line and every screenshot equal byte for byte. The
pictures decode on worker threads in both runs, at speeds that differ from run to run, so this also
checks that nothing the run shows or records depends on when a decode finishes.

usage: draw_modes.py TESSALY_BINARY WORK_DIR
"""
import filecmp
import os
import shutil
import subprocess
import sys

FRAMES = 1200  # 40 s: policy, splash, title, map and the first part of level 1


def run(binary, work, name, mode):
    folder = os.path.join(work, name)
    os.makedirs(folder)
    trace = os.path.join(folder, "trace.jsonl")
    shots = os.path.join(folder, "shots")
    args = [binary, "--headless", "--autoplay", "--fast", "--frames", str(FRAMES), "--data",
            os.path.join(folder, "data"), "--promo-url", "http://127.0.0.1:9", "--trace", trace,
            "--screenshots", shots] + mode
    p = subprocess.run(args, capture_output=True, text=True, timeout=900)
    if p.returncode != 0:
        print("draw modes: %s failed (%d): %s" % (name, p.returncode, (p.stdout + p.stderr)[-800:]))
        return None
    if "running without a renderer" in p.stderr:
        print("draw modes: skipped, no off-screen GL context here")
        sys.exit(77)
    with open(trace, encoding="ascii") as f:
        lines = f.read().splitlines()
    return lines, shots


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    binary, work = sys.argv[1], sys.argv[2]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    every = run(binary, work, "every-frame", ["--draw-every-frame"])
    demand = run(binary, work, "on-demand", [])
    if not every or not demand:
        return 1
    failures = []
    (every_lines, every_shots), (demand_lines, demand_shots) = every, demand
    if every_lines != demand_lines:
        first = next((i for i, (a, b) in enumerate(zip(every_lines, demand_lines)) if a != b),
                     min(len(every_lines), len(demand_lines)))
        failures.append("the traces differ from line %d: every frame %r, on demand %r" % (
            first + 1, every_lines[first:first + 1], demand_lines[first:first + 1]))
    names = sorted(os.listdir(every_shots))
    if names != sorted(os.listdir(demand_shots)):
        failures.append("the screenshots differ in name: %s against %s" % (names, sorted(os.listdir(demand_shots))))
    if len(names) < 4:
        failures.append("expected a screenshot at each of the launch scenes, got %s" % names)
    for name in names:
        other = os.path.join(demand_shots, name)
        if os.path.exists(other) and not filecmp.cmp(os.path.join(every_shots, name), other, shallow=False):
            failures.append("screenshot %s differs between the two runs" % name)
    for f in failures:
        print("FAIL: " + f)
    print("draw modes: %d trace lines, %d screenshots, %s" % (
        len(every_lines), len(names), "all equal" if not failures else "%d failed" % len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
