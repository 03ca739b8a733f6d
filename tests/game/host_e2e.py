#!/usr/bin/env python3
"""End-to-end checks of the built `tessaly` program, headless: a bounded run writes a trace of JSON
lines and exits 0; a bad command line exits 2; a script naming no node exits 1 with a message;
a malformed script exits 1; autoplay runs and reports where it stopped.

usage: host_e2e.py TESSALY_BINARY WORK_DIR
"""
import json
import os
import shutil
import subprocess
import sys

failures = []


def check(cond, what):
    if not cond:
        failures.append(what)
        print("FAIL: " + what)


def run(binary, work, name, args, timeout=600):
    out_dir = os.path.join(work, name)
    os.makedirs(out_dir, exist_ok=True)
    common = ["--headless", "--fast", "--data", os.path.join(out_dir, "data"),
              "--promo-url", "http://127.0.0.1:9"]
    p = subprocess.run([binary] + common + args, capture_output=True, text=True, timeout=timeout)
    return p, out_dir


def read_trace(path):
    events = []
    with open(path, encoding="ascii") as f:
        for n, line in enumerate(f, 1):
            try:
                ev = json.loads(line)
            except ValueError as e:
                check(False, "trace line %d is not JSON (%s): %r" % (n, e, line[:120]))
                continue
            check(list(ev)[:3] == ["t", "frame", "ev"],
                  "trace line %d starts with t, frame, ev; got %s" % (n, list(ev)[:3]))
            events.append(ev)
    return events


def bounded_run(binary, work):
    trace = os.path.join(work, "bounded", "trace.jsonl")
    shots = os.path.join(work, "bounded", "shots")
    p, _ = run(binary, work, "bounded", ["--seconds", "3", "--trace", trace, "--screenshots", shots])
    check(p.returncode == 0, "a 3 s run exits 0, got %d: %s" % (p.returncode, p.stderr[-500:]))
    check("3.000 s of virtual time" in p.stdout, "the summary gives the virtual time, got %r" % p.stdout)
    events = read_trace(trace)
    check(len(events) > 0, "the trace has events")
    scenes = [e for e in events if e["ev"] == "scene"]
    check(bool(scenes) and scenes[0]["frame"] == 0, "the first scene enters at frame 0")
    check(all(e["t"] <= 3.0 for e in events), "no event after the 3 s limit")
    check(all(b["frame"] >= a["frame"] for a, b in zip(events, events[1:])), "frames never go back")
    pngs = [f for f in os.listdir(shots) if f.endswith(".png")] if os.path.isdir(shots) else []
    check(len(pngs) >= 1, "a screenshot at the first scene_ready, got %s" % pngs)


def bad_options(binary, work):
    for args in (["--frames", "0"], ["--level", "11"], ["--no-such-option"]):
        p = subprocess.run([binary] + args, capture_output=True, text=True, timeout=60)
        check(p.returncode == 2, "%s exits 2, got %d" % (args, p.returncode))
        check("usage:" in p.stderr, "%s prints the option list" % args)


def failing_scripts(binary, work):
    os.makedirs(work, exist_ok=True)
    missing = os.path.join(work, "missing-node.json")
    with open(missing, "w") as f:
        f.write('[{"wait": 0.5}, {"tap": "noSuchNode/child"}]')
    trace = os.path.join(work, "missing-node.jsonl")
    p, _ = run(binary, work, "missing", ["--script", missing, "--trace", trace])
    check(p.returncode == 1, "a script naming no node exits 1, got %d" % p.returncode)
    check("step 2" in p.stdout and "noSuchNode" in p.stdout, "the summary names the step, got %r" % p.stdout)
    events = read_trace(trace)
    check(any(e["ev"] == "log" and e["text"].startswith("script failed") for e in events),
          "the failure is a log line in the trace")
    malformed = os.path.join(work, "malformed.json")
    with open(malformed, "w") as f:
        f.write('[{"tap": ')
    p, _ = run(binary, work, "malformed", ["--script", malformed])
    check(p.returncode == 1, "a malformed script exits 1, got %d" % p.returncode)
    check("not valid JSON" in p.stderr, "a malformed script is reported, got %r" % p.stderr[-300:])


def autoplay(binary, work):
    p, _ = run(binary, work, "autoplay", ["--autoplay", "--seconds", "20",
                                          "--trace", os.path.join(work, "autoplay.jsonl")])
    check(p.returncode == 0, "autoplay exits 0, got %d: %s" % (p.returncode, p.stdout[-500:]))
    check("autoplay" in p.stdout, "the summary reports autoplay, got %r" % p.stdout)


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    binary, work = sys.argv[1], sys.argv[2]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    for case in (bounded_run, bad_options, failing_scripts, autoplay):
        case(binary, work)
    print("host e2e: %s" % ("all passed" if not failures else "%d failed" % len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
