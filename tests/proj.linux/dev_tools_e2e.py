#!/usr/bin/env python3
"""End-to-end checks of the developer tools of the built `tessaly` program.

Headless: `--scene FILE --play ANIM` lists the file, plays the animation looped (trace) and saves a
picture at scene_ready and every second; a file broken from the start exits 1 with the reason; an
animation the file does not have is said.

In a window under Xvfb (driven with xdotool): the overlay shows over the preview (F1 and the
screenshot keys), the nodes under the mouse are listed, a saved change to the file is reloaded
while the window runs, a broken save keeps the tree, and the game's own frame (F12) holds no
overlay. Skipped (exit 77) when xvfb-run or xdotool is missing.

usage: dev_tools_e2e.py TESSALY_BINARY WORK_DIR
"""
import json
import os
import shutil
import struct
import subprocess
import sys
import zlib

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
WAKE_UP = os.path.join(SOURCE, "assets", "scenes", "wakeUp.csb")
failures = []


def check(cond, what):
    if not cond:
        failures.append(what)
        print("FAIL: " + what)


def read_rgba_png(path):
    """(width, height, rows of bytes) of an 8-bit RGBA, non-interlaced PNG, as the program writes them."""
    with open(path, "rb") as f:
        data = f.read()
    pos, idat, width, height = 8, b"", 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and colour == 6, "not 8-bit RGBA"
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw, stride, rows, prev = zlib.decompress(idat), width * 4, [], bytearray(width * 4)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - 4] if i >= 4 else 0
            b, c = prev[i], prev[i - 4] if i >= 4 else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    return width, height, rows


def brightness(png, x0, y0, x1, y1):
    """Mean of R+G+B over a box given in image pixels (rows from the top)."""
    _, _, rows = read_rgba_png(png)
    total = n = 0
    for y in range(y0, y1):
        for x in range(x0, x1):
            total += rows[y][4 * x] + rows[y][4 * x + 1] + rows[y][4 * x + 2]
            n += 1
    return total / n


def headless(binary, work, name, scene, extra):
    out = os.path.join(work, name)
    os.makedirs(out, exist_ok=True)
    args = [binary, "--headless", "--fast", "--data", os.path.join(out, "data"), "--scene", scene,
            "--trace", os.path.join(out, "trace.jsonl"), "--screenshots", os.path.join(out, "shots")] + extra
    return subprocess.run(args, capture_output=True, text=True, timeout=300), out


def headless_preview(binary, work):
    p, out = headless(binary, work, "preview", WAKE_UP, ["--play", "cWork", "--frames", "70"])
    check(p.returncode == 0, "a headless preview exits 0, got %d: %s" % (p.returncode, p.stderr[-400:]))
    for line in ("load 1: 107 nodes, 5 animations, 60 fps", "    cWork 0-400 (playing, looped)",
                 "      bed sprite scenes/wakeUp/bed.png", "            armR sprite scenes/wakeUp/girl/arm.png"):
        check(line in p.stdout.splitlines(), "the listing has %r" % line)
    with open(os.path.join(out, "trace.jsonl")) as f:
        events = [json.loads(line) for line in f]
    anims = [e for e in events if e["ev"] == "anim"]
    check(anims == [{"t": 0.0, "frame": 0, "ev": "anim", "node": "wakeUp", "name": "cWork", "loop": True}],
          "one looping play of cWork on the file's root, got %s" % anims)
    check(not [e for e in events if e["ev"] == "warn"], "no warn: the instances are found in the asset folder")
    shots = sorted(os.listdir(os.path.join(out, "shots")))
    check(shots == ["001-ScenePreview.png", "002-wakeUp-1s.png", "003-wakeUp-2s.png"],
          "pictures at scene_ready and every second, got %s" % shots)

    broken = os.path.join(work, "broken.csb")
    with open(broken, "w") as f:
        f.write('{"root": ')
    p, _ = headless(binary, work, "broken", broken, ["--frames", "5"])
    check(p.returncode == 1, "a file that never loads exits 1, got %d" % p.returncode)
    check("cannot be used (syntax error at line 1" in p.stderr and "nothing to show until it loads" in p.stderr,
          "the reason is given, got %r" % p.stderr[-400:])

    p, _ = headless(binary, work, "no-animation", WAKE_UP, ["--play", "dance", "--frames", "5"])
    check(p.returncode == 0, "an unknown animation still shows the file")
    check('has no animation "dance"' in p.stderr, "an unknown animation is said, got %r" % p.stderr[-300:])


# Driven inside xvfb-run: the window's preview of a copy of wakeUp.csb, with the mouse over the bed.
WINDOW_SCRIPT = r"""
set -u
"$BINARY" --scene "$SCENE" --play cWork --data "$WORK/data" --screenshots "$SHOTS" >"$WORK/out.txt" 2>"$WORK/err.txt" &
pid=$!
wid=$(xdotool search --sync --name Tessaly | head -1)
sleep 1.5
xdotool mousemove --window "$wid" 250 500
sleep 0.5
xdotool key shift+F12
sleep 0.5
echo '{"root": ' >"$SCENE"
sleep 2.5
xdotool key shift+F12
sleep 0.5
sed 's/"name": "bed"/"name": "bedRenamed"/' "$ORIGINAL" >"$SCENE"
sleep 2.5
xdotool key shift+F12
sleep 0.5
xdotool key F1
sleep 0.5
xdotool key F12
sleep 0.5
kill $pid
wait $pid
echo "exit $?" >"$WORK/code.txt"
"""


def window_preview(binary, work):
    if not shutil.which("xvfb-run") or not shutil.which("xdotool"):
        return False
    out = os.path.join(work, "window")
    os.makedirs(out, exist_ok=True)
    scene = os.path.join(out, "wakeUp.csb")
    shutil.copy(WAKE_UP, scene)
    env = dict(os.environ, BINARY=binary, SCENE=scene, ORIGINAL=WAKE_UP, WORK=out, SHOTS=os.path.join(out, "shots"),
               SDL_AUDIODRIVER="dummy")
    env.pop("SDL_VIDEODRIVER", None)
    # Under AddressSanitizer this window process runs without leak detection: Mesa's EGL vendor
    # library keeps 240 bytes in its globals, libglvnd unloads it at exit, and LeakSanitizer then
    # reports them from an "unknown module" that no suppression can name (kept loaded, the report
    # goes away). The overlay's and the preview's own memory is checked in process by their unit
    # tests and by the headless preview above.
    env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"), "detect_leaks=0"]))
    subprocess.run(["xvfb-run", "-a", "-s", "-screen 0 1280x800x24", "bash", "-c", WINDOW_SCRIPT], env=env,
                   timeout=120, capture_output=True)
    read = lambda name: open(os.path.join(out, name)).read() if os.path.exists(os.path.join(out, name)) else ""
    stdout, stderr = read("out.txt"), read("err.txt")
    check(read("code.txt").strip() == "exit 0", "the window run ends with 0 when closed: %r" % stderr[-400:])
    shots = os.path.join(out, "shots")
    names = sorted(os.listdir(shots)) if os.path.isdir(shots) else []
    wanted = ["dev-001-overlay.png", "dev-002-overlay.png", "dev-003-overlay.png", "dev-004.png"]
    check(all(n in names for n in wanted), "the four key screenshots, got %s" % names)
    check("keeping load 1" in stderr, "the broken save keeps the first load: %r" % stderr[-400:])
    check("load 2: 107 nodes" in stdout and "bedRenamed sprite" in stdout, "the mended save is loaded and listed")
    if all(n in names for n in wanted):
        # The status panel darkens the top left (right of its third line); the game's own frame
        # has the scene there.
        with_overlay = brightness(os.path.join(shots, "dev-003-overlay.png"), 500, 48, 700, 60)
        plain = brightness(os.path.join(shots, "dev-004.png"), 500, 48, 700, 60)
        check(with_overlay < plain * 0.6, "the overlay shows in Shift+F12 and not in F12 (%.0f vs %.0f)" %
              (with_overlay, plain))
    return True


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    binary, work = os.path.abspath(sys.argv[1]), sys.argv[2]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    headless_preview(binary, work)
    windowed = window_preview(binary, work)
    print("dev tools e2e: %s%s" % ("all passed" if not failures else "%d failed" % len(failures),
                                   "" if windowed else " (window part skipped: no xvfb-run or xdotool)"))
    if failures:
        return 1
    return 0 if windowed else 77


if __name__ == "__main__":
    sys.exit(main())
