#!/usr/bin/env python3
"""Peak resident memory of a long headless run drawing every frame. Nothing presents an off-screen
frame, so unless the host flushes GL every frame and bounds the frames in flight the driver keeps
queueing draws and the run grows by about half a megabyte a frame: 3000 frames of autoplay (launch,
level 1, into level 2) then peak above 1.5 GB, against about 200 MB with the bound. The bound is
generous; what it catches is growth per frame.

usage: headless_memory.py TESSALY_BINARY WORK_DIR [sanitized]
Exits 77 (skipped) in a sanitizer build, where the sanitizers' own memory swamps the figure.
"""
import os
import resource
import shutil
import subprocess
import sys

FRAMES = 3000
BOUND_MB = 600


def main():
    if len(sys.argv) not in (3, 4):
        print(__doc__)
        return 2
    binary, work = sys.argv[1], sys.argv[2]
    if len(sys.argv) == 4 and sys.argv[3] == "sanitized":
        print("headless memory: skipped in a sanitizer build")
        return 77
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    args = [binary, "--headless", "--autoplay", "--fast", "--draw-every-frame", "--frames", str(FRAMES),
            "--data", os.path.join(work, "data"), "--promo-url", "http://127.0.0.1:9",
            "--trace", os.path.join(work, "trace.jsonl")]
    p = subprocess.run(args, capture_output=True, text=True, timeout=900)
    if p.returncode != 0:
        print("headless memory: the run failed (%d): %s" % (p.returncode, (p.stdout + p.stderr)[-800:]))
        return 1
    if "running without a renderer" in p.stderr:
        print("headless memory: skipped, no off-screen GL context here")
        return 77
    peak_mb = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss / 1024
    print("headless memory: %d frames of autoplay peaked at %.0f MB resident (bound %d MB)"
          % (FRAMES, peak_mb, BOUND_MB))
    if peak_mb >= BOUND_MB:
        print("headless memory: FAIL, the run grows with every frame it draws")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
