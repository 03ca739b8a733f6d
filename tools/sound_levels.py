#!/usr/bin/python3
"""Measures the game's sound levels: each sound file on its own, and the whole day as the player
hears it.

    /usr/bin/python3 tools/sound_levels.py files [--assets assets]
    /usr/bin/python3 tools/sound_levels.py day [--build build] [--out out/sound-day]
    /usr/bin/python3 tools/sound_levels.py raw FILE.raw

`files`: sox's statistics of every sound under assets/sounds, assets/popups, assets/dress-up and
assets/allPubSounds; a spoken sound must be loud enough to hear at normal volume (its loudest
50 ms at least SPEECH_MIN_RMS_DB; the two music loops sit lower on purpose) and every file must
leave headroom (peak at most FILE_MAX_PEAK_DB).

`day`: plays the whole day (autoplay) in a window under Xvfb, paced to real time, with SDL's disk
audio driver writing the mixed output (44.1 kHz, 16-bit stereo) to a file, then measures that
file: no sample may reach full scale (a clipped mix) and the loudest peak must stay below
DAY_MAX_PEAK_DB. It takes as long as the day (about ten minutes). `raw` measures such a file again.

Needs sox (tools/setup.sh assets) and, for `day`, xvfb-run and a built tessaly. Exit code 1 when a
level is out of bounds.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

REPO = Path(__file__).resolve().parent.parent
SOUND_FOLDERS = ("sounds", "popups", "dress-up", "allPubSounds")
SPEECH_MIN_RMS_DB = -27.0  # the loudest 50 ms of a spoken name ("RMS Pk dB" of sox's stats)
FILE_MAX_PEAK_DB = -6.0
MUSIC = ("sounds/bg.mp3", "sounds/music-bg.mp3")  # under the effects on purpose
DAY_MAX_PEAK_DB = -0.5
RAW = ["-t", "raw", "-r", "44100", "-e", "signed", "-b", "16", "-c", "2"]


def sox_stats(args):
    """sox's `stats` for the input given by `args`, as {name: value} of the overall column."""
    run = subprocess.run(["sox", *args, "-n", "stats"], capture_output=True, text=True, check=True)
    stats = {}
    for line in run.stderr.splitlines():
        m = re.match(r"^(\S.*?\S)\s{2,}(\S+)", line)
        if m:
            try:
                stats[m.group(1)] = float(m.group(2))
            except ValueError:
                pass
    return stats


def clipped_samples(path):
    """How many samples of a 16-bit raw file sit at full scale (the mixer saturated there)."""
    data = Path(path).read_bytes()
    count = 0
    for full in (b"\xff\x7f", b"\x00\x80", b"\x01\x80"):
        start = 0
        while True:
            i = data.find(full, start)
            if i < 0:
                break
            if i % 2 == 0:
                count += 1
            start = i + 1
    return count


def measure_files(assets):
    problems = []
    rows = []
    for folder in SOUND_FOLDERS:
        for path in sorted((assets / folder).glob("*")):
            if path.suffix not in (".mp3", ".wav"):
                continue
            st = sox_stats([str(path)])
            peak, rms = st.get("Pk lev dB", 0.0), st.get("RMS Pk dB", -200.0)
            rows.append((path.relative_to(assets), peak, rms))
            if peak > FILE_MAX_PEAK_DB:
                problems.append(f"{path.relative_to(assets)}: peak {peak:.1f} dB, above {FILE_MAX_PEAK_DB}")
            if rms < SPEECH_MIN_RMS_DB and str(path.relative_to(assets)) not in MUSIC:
                problems.append(f"{path.relative_to(assets)}: RMS {rms:.1f} dB, too quiet to hear"
                                f" (at least {SPEECH_MIN_RMS_DB})")
    peaks = [r[1] for r in rows]
    rmss = [r[2] for r in rows]
    print(f"sound_levels: {len(rows)} files; peak {min(peaks):.1f} … {max(peaks):.1f} dBFS,"
          f" loudest 50 ms {min(rmss):.1f} … {max(rmss):.1f} dBFS")
    return problems


def measure_raw(path):
    st = sox_stats([*RAW, str(path)])
    clipped = clipped_samples(path)
    seconds = Path(path).stat().st_size / (44100 * 4)
    print(f"sound_levels: {seconds:.0f} s mixed; peak {st.get('Pk lev dB', 0):.1f} dBFS,"
          f" RMS {st.get('RMS lev dB', 0):.1f} dBFS, {clipped} sample(s) at full scale")
    problems = []
    if clipped:
        problems.append(f"{clipped} sample(s) of the mix at full scale: the mix clipped")
    if st.get("Pk lev dB", 0) > DAY_MAX_PEAK_DB:
        problems.append(f"the mix peaks at {st['Pk lev dB']:.1f} dB, above {DAY_MAX_PEAK_DB}")
    if seconds < 60:
        problems.append(f"only {seconds:.0f} s of sound were written; the run did not play the day")
    return problems


def play_day(build, out):
    if not shutil.which("xvfb-run"):
        sys.exit("sound_levels: day needs xvfb-run (tools/setup.sh)")
    out.mkdir(parents=True, exist_ok=True)
    raw = out / "day.raw"
    raw.unlink(missing_ok=True)
    env = dict(os.environ, SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=str(raw))
    cmd = ["xvfb-run", "-a", "-s", "-screen 0 1024x768x24", str(build / "tessaly"), "--autoplay",
           "--quiet", "--data", str(out / "data"), "--trace", str(out / "trace.jsonl"),
           "--promo-url", "http://127.0.0.1:9"]
    print("sound_levels: playing the day in real time (about ten minutes) …", flush=True)
    run = subprocess.run(cmd, env=env, cwd=REPO, capture_output=True, text=True)
    if run.returncode != 0:
        sys.exit(f"sound_levels: the run failed (exit {run.returncode}):\n{run.stderr[-2000:]}")
    return raw


def main(argv):
    parser = argparse.ArgumentParser(description="Measure the game's sound levels.")
    sub = parser.add_subparsers(dest="what", required=True)
    files = sub.add_parser("files")
    files.add_argument("--assets", type=Path, default=REPO / "assets")
    day = sub.add_parser("day")
    day.add_argument("--build", type=Path, default=REPO / "build")
    day.add_argument("--out", type=Path, default=REPO / "out" / "sound-day")
    raw = sub.add_parser("raw")
    raw.add_argument("file", type=Path)
    args = parser.parse_args(argv)
    if args.what == "files":
        problems = measure_files(args.assets)
    elif args.what == "day":
        problems = measure_raw(play_day(args.build.resolve(), args.out.resolve()))
    else:
        problems = measure_raw(args.file)
    for p in problems:
        print(f"sound_levels: {p}", file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
