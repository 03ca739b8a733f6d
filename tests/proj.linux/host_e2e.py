#!/usr/bin/env python3
"""End-to-end checks of the built `tessaly` program, headless: a bounded run writes a trace of JSON
lines and exits 0; a bad command line or an unusable folder exits 2 and no display exits 3, each
with a message that states the rule; --quiet keeps log lines off the terminal; a script naming no node exits 1 with a message;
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


def start_checks(binary, work):
    """Every command line or start-up condition the program refuses, one row each: the arguments,
    the environment changes (None removes a variable), the exit code and a part of the message on
    standard error that states the rule."""
    base = os.path.join(work, "start-checks")
    os.makedirs(base, exist_ok=True)
    a_file = os.path.join(base, "a-file")
    with open(a_file, "w") as f:
        f.write("not a folder")
    no_assets = os.path.join(base, "no-assets")
    os.makedirs(os.path.join(no_assets, "scenes"), exist_ok=True)
    data = ["--data", os.path.join(base, "data")]
    headless = ["--headless", "--fast", "--frames", "1"] + data
    no_display = {"DISPLAY": None, "WAYLAND_DISPLAY": None, "SDL_VIDEODRIVER": None}
    # ":97" has no X server behind it: SDL then falls back to its offscreen driver.
    stale_display = {"DISPLAY": ":97", "WAYLAND_DISPLAY": None, "SDL_VIDEODRIVER": None}
    cases = [
        (["--frames", "0"], {}, 2, "not a whole number of frames from 1 to"),
        (["--level", "11"], {}, 2, "not a level from 1 to 10"),
        (["--no-such-option"], {}, 2, "unknown option"),
        (["--seconds", "1e9"], {}, 2, "above 0 and at most 10000000"),
        (headless + ["--screenshots", os.path.join(a_file, "shots")], {}, 2,
         "--screenshots: cannot write screenshots into the folder"),
        (headless + ["--screenshots", a_file], {}, 2, "--screenshots: cannot write screenshots into the folder"),
        (headless + ["--assets", os.path.join(base, "missing")], {}, 2, "--assets: the asset folder"),
        (headless + ["--assets", no_assets], {}, 2, "is not the game's asset folder (it has no scenes/mainMenu.csb)"),
        (["--headless", "--frames", "1", "--data", a_file], {}, 2, "--data: %s is a file, not a folder" % a_file),
        (["--headless", "--frames", "1", "--data", os.path.join(a_file, "d")], {}, 2,
         "--data: cannot create the data folder"),
        (headless + ["--trace", os.path.join(a_file, "t.jsonl")], {}, 2, "--trace: cannot write"),
        (headless + ["--scene", os.path.join(base, "none.csb")], {}, 2,
         "--scene: cannot read the scene file %s: No such file" % os.path.join(base, "none.csb")),
        (headless + ["--scene", base], {}, 2, "--scene: cannot read the scene file %s: it is a folder" % base),
        (["--record", os.path.join(a_file, "play.json"), "--frames", "1"] + data, no_display, 2,
         "--record: cannot write %s" % os.path.join(a_file, "play.json")),
        (["--record", base, "--frames", "1"] + data, no_display, 2, "--record: %s is a folder, not a file" % base),
        (["--frames", "1"] + data, no_display, 3, "$DISPLAY is not set"),
        (["--frames", "1"] + data, stale_display, 3, "no display can be reached"),
    ]
    # Under LeakSanitizer: the D-Bus buffer SDL's driver probe leaves is the system library's, not ours.
    suppressions = os.path.join(os.path.dirname(os.path.abspath(__file__)), "lsan-system.supp")
    for args, env_change, code, message in cases:
        env = dict(os.environ)
        env["LSAN_OPTIONS"] = ":".join(filter(None, [env.get("LSAN_OPTIONS"), "suppressions=" + suppressions]))
        for k, v in env_change.items():
            if v is None:
                env.pop(k, None)
            else:
                env[k] = v
        p = subprocess.run([binary] + args, capture_output=True, text=True, timeout=60, env=env)
        what = " ".join(args + ["%s=%s" % kv for kv in env_change.items()])
        check(p.returncode == code, "%s exits %d, got %d: %s" % (what, code, p.returncode, p.stderr[-300:]))
        check(message in p.stderr, "%s says %r, got %r" % (what, message, p.stderr[-300:]))
        check("keeping" not in p.stderr, "%s reports no fallback it does not take: %r" % (what, p.stderr[-300:]))
        # The rows that start with --headless or --record are start checks: no option list there.
        if code == 2 and args[0] not in ("--headless", "--record"):
            check("usage:" in p.stderr, "%s prints the option list" % what)


def quiet_run(binary, work):
    """--quiet keeps the game's log lines off the terminal; the trace still has them."""
    for quiet in (False, True):
        name = "quiet" if quiet else "chatty"
        trace = os.path.join(work, name + ".jsonl")
        p, _ = run(binary, work, name, ["--seconds", "3", "--trace", trace] + (["--quiet"] if quiet else []))
        check(p.returncode == 0, "%s run exits 0, got %d" % (name, p.returncode))
        logs = [e["text"] for e in read_trace(trace) if e["ev"] == "log"]
        check(bool(logs), "the %s run's trace has log lines" % name)
        shown = [t for t in logs if t in p.stderr]
        if quiet:
            check(not shown, "--quiet shows no log line on the terminal, got %r" % shown[:3])
        else:
            check(len(shown) == len(logs), "without --quiet every log line is on the terminal")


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
    for case in (bounded_run, start_checks, quiet_run, failing_scripts, autoplay):
        case(binary, work)
    print("host e2e: %s" % ("all passed" if not failures else "%d failed" % len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
