#!/usr/bin/env python3
"""The whole day, headless: `tessaly --autoplay` plays from launch through the title and the map,
every level in order (each left by its overlay's next button, the free-play levels by their own),
to the party's photo and the snapshot scene. It checks the trace: the scenes in their order, the
ten levels each entered once, no `warn`, every level's end sound heard while that level runs, the
party's photo written, and the summary naming each level with its time.

A level's end sound: the overlay's "congratulation.mp3" (levels 1 to 7, and the party's day's-end
overlay); the free-play levels (make-up, dress-up) end with their photo's "sounds/completion.mp3".

Frames are drawn only where a screenshot or a photo needs one (--draw-on-demand), which plays the
same day as drawing every frame (the trace does not depend on drawing) at a fraction of the cost.

usage: whole_day.py TESSALY_BINARY WORK_DIR
"""
import json
import os
import re
import shutil
import subprocess
import sys

LEVELS = ["GamePlaySceneWakeUp", "GamePlaySceneEating", "GamePlaySceneMeeting", "GamePlaySceneShopping",
          "GamePlaySceneInauguration", "GamePlaySceneCakeMaking", "GamePlaySceneSpa", "GamePlaySceneMakeUp",
          "GamePlaySceneDressUp", "GamePlaySceneParty"]
FREE_PLAY = {"GamePlaySceneMakeUp", "GamePlaySceneDressUp"}
LAUNCH = ["Policy", "Splash", "MainMenu", "GamePlaySceneSelection"]

failures = []


def check(cond, what):
    if not cond:
        failures.append(what)
        print("FAIL: " + what)


def end_sound(level):
    return "sounds/completion.mp3" if level in FREE_PLAY else "congratulation.mp3"


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    binary, work = sys.argv[1], sys.argv[2]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    trace = os.path.join(work, "trace.jsonl")
    args = [binary, "--headless", "--autoplay", "--fast", "--draw-on-demand", "--data", os.path.join(work, "data"),
            "--promo-url", "http://127.0.0.1:9", "--trace", trace]
    p = subprocess.run(args, capture_output=True, text=True, timeout=1200)
    print(p.stdout)
    check(p.returncode == 0, "the day's autoplay exits 0, got %d: %s" % (p.returncode, p.stderr[-800:]))
    check("stopped the day was played to the end" in p.stdout, "autoplay says the day was played to the end")
    with open(trace, encoding="ascii") as f:
        events = [json.loads(line) for line in f]

    scenes = [e["name"] for e in events if e["ev"] == "scene"]
    expected = LAUNCH + LEVELS + ["GamePlaySceneSnapShot"]
    check(scenes == expected, "the scenes in order: expected %s, got %s" % (expected, scenes))
    warns = [(e.get("what"), e.get("name")) for e in events if e["ev"] == "warn"]
    check(not warns, "no warn, got %s" % warns[:10])

    # Every level's end sound, heard while that level's scene is the running one.
    running, heard = None, {}
    for e in events:
        if e["ev"] == "scene":
            running = e["name"]
        elif e["ev"] == "effect" and running in LEVELS and e["file"] == end_sound(running):
            heard.setdefault(running, e["t"])
    for level in LEVELS:
        check(level in heard, "the end sound %s of %s" % (end_sound(level), level))

    # The party's photo is the one capture of the day's end, written, and the snapshot scene follows.
    captures = [e for e in events if e["ev"] == "capture"]
    check(bool(captures) and captures[-1]["ok"], "the party's photo is written, got %s" % captures[-1:])
    check(scenes[-1:] == ["GamePlaySceneSnapShot"], "the day ends on the snapshot scene")

    # The summary: one line per level, in order, with when it was reached and how long it played.
    lines = re.findall(r"level (\d+) (\w+): reached at ([\d.]+) s, played in ([\d.]+) s", p.stdout)
    check([int(n) for n, *_ in lines] == list(range(1, 11)), "the summary names levels 1 to 10, got %s" % lines)
    check([name for _, name, *_ in lines] == LEVELS, "the summary names the level classes")
    check(all(float(s) > 0 for *_, s in lines), "every level took some time")
    print("whole day: %s" % ("all passed" if not failures else "%d failed" % len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
