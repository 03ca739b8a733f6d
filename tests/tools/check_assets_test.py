"""Tests of tools/check_assets.py on a tiny asset tree built in a temporary folder.

A good tree must pass; each kind of damage (a truncated or corrupt picture, a sound that is not
MP3, a name that no lookup finds, a broken particle file, ...) must be reported against the right
name. PngSuite's pictures, when the shared corpus is beside the repository, pin the PNG check to
the format: every valid file passes and every deliberately broken one is rejected.

    python3 -m unittest discover -s tests/tools -p '*_test.py'
"""
import base64
import contextlib
import gzip
import io
import json
import os
import struct
import sys
import tempfile
import unittest
import wave
import zlib
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(REPO / "tools"))
import check_assets  # noqa: E402


# --- fixture makers (standard library only) ---------------------------------------------------

def chunk(ctype, body):
    return struct.pack(">I", len(body)) + ctype + body + struct.pack(">I", zlib.crc32(ctype + body))


def make_png(width=4, height=3, rows=None):
    """An RGBA PNG; `rows` overrides how many scanlines IDAT really holds."""
    line = b"\x00" + b"\x80" * (4 * width)
    raw = line * (height if rows is None else rows)
    ihdr = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (check_assets.PNG_SIGNATURE + chunk(b"IHDR", ihdr)
            + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def make_mp3(frames=3):
    header = bytes((0xFF, 0xFB, 0x90, 0x00))  # MPEG-1 layer III, 128 kbit/s, 44.1 kHz: 417 bytes
    return (header + bytes(413)) * frames


def make_wav():
    out = io.BytesIO()
    with wave.open(out, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(22050)
        w.writeframes(bytes(2000))
    return out.getvalue()


def make_plist(max_particles="<integer>50</integer>", texture=None):
    if texture is None:
        texture = base64.b64encode(gzip.compress(make_png(), mtime=0)).decode()
    body = "<key>maxParticles</key>" + max_particles if max_particles else ""
    return (f'<?xml version="1.0" encoding="UTF-8"?>\n<plist version="1.0"><dict>{body}'
            f"<key>angle</key><real>90</real>"
            f"<key>textureFileName</key><string>dot.png</string>"
            f"<key>textureImageData</key><string>{texture}</string></dict></plist>").encode()


MANIFEST = {
    "pictures": ["home.png", "Adloading/bar.png", "wakeUp/dress/1/dress (5).png"],
    "sounds": ["welcome.mp3", "sounds/welcome.mp3", "popups/popups_0.mp3", "pouring.wav"],
    "particles": ["particles/click.plist"],
    "shaders": ["shader/Solid.fsh", "Shaders/Blur.fsh"],
    "scene_files": {"wakeUp.csb": {"nodes": ["btns"], "animations": ["inComing"]},
                    "later.csb": {"nodes": [], "animations": []}},
}

GOOD_TREE = {
    "home.png": make_png(),
    "Adloading/bar.png": make_png(40, 2),
    "scenes/wakeUp/dress/1/dress (5).png": make_png(3, 5),
    "sounds/welcome.mp3": make_mp3(),
    "popups/popups_0.mp3": make_mp3(1),
    "sounds/pouring.wav": make_wav(),
    "particles/click.plist": make_plist(),
    "particles/dot.png": make_png(),
    "shader/Solid.fsh": b"void main() { gl_FragColor = vec4(1.0); }\n",
    "scenes/wakeUp.csb": json.dumps({"root": {"children": [{"name": "btns"}]},
                                     "animations": {"inComing": {"start": 0, "end": 10}}}).encode(),
}


def flip_byte(data, offset):
    return data[:offset] + bytes((data[offset] ^ 0xFF,)) + data[offset + 1:]


class AssetTreeTest(unittest.TestCase):
    def setUp(self):
        self._tmp = tempfile.TemporaryDirectory()
        self.root = Path(self._tmp.name)
        for rel, data in GOOD_TREE.items():
            self.write(rel, data)

    def tearDown(self):
        self._tmp.cleanup()

    def write(self, rel, data):
        path = self.root / rel
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(data)

    def failures(self):
        return check_assets.run_checks(self.root, MANIFEST).failures


class GoodTreeTest(AssetTreeTest):
    def test_good_tree_passes_with_pending_files_counted(self):
        report = check_assets.run_checks(self.root, MANIFEST)
        self.assertEqual(report.failures, [], f"expected no failures, got {report.failures}")
        self.assertEqual(report.ok, {"picture": 3, "sound": 4, "particle": 1,
                                     "scene file": 1, "shader": 1})
        self.assertEqual(report.pending, {"scene file": ["later.csb"],
                                          "shader": ["Shaders/Blur.fsh"]})
        self.assertEqual(report.warnings, [])

    def test_search_paths_are_tried_after_the_root_in_order(self):
        self.write("welcome.mp3", make_mp3())
        self.write("misc/pick.mp3", make_mp3())
        self.write("sounds/pick.mp3", make_mp3())
        cases = [("welcome.mp3", "welcome.mp3"), ("sounds/welcome.mp3", "sounds/welcome.mp3"),
                 ("pick.mp3", "misc/pick.mp3"),
                 ("wakeUp/dress/1/dress (5).png", "scenes/wakeUp/dress/1/dress (5).png"),
                 ("../home.png", None), ("nowhere.png", None)]
        for name, expected in cases:
            found = check_assets.resolve(self.root, name)
            got = None if found is None else found.relative_to(self.root).as_posix()
            self.assertEqual(got, expected, f"{name}: expected {expected}, got {got}")

    def test_a_shadowed_copy_is_a_warning_not_a_failure(self):
        self.write("welcome.mp3", make_mp3())
        report = check_assets.run_checks(self.root, MANIFEST)
        self.assertEqual(report.failures, [])
        shadowed = [(name, msg) for _, name, msg in report.warnings]
        self.assertIn(("welcome.mp3", "also present as sounds/welcome.mp3, which is never loaded"),
                      shadowed)


class DamageIsReportedTest(AssetTreeTest):
    # (what is done to the good tree, the asset name reported, a phrase of the reason)
    CASES = [
        ("truncated PNG", "home.png", lambda d: d[:50], "runs past the end"),
        ("PNG without IEND", "home.png", lambda d: d[:-12], "no IEND"),
        ("PNG with a corrupt IDAT byte", "home.png", lambda d: flip_byte(d, 45), "bad CRC"),
        ("PNG whose data is short of its IHDR size", "home.png",
         lambda d: make_png(4, 3, rows=2), "expected 51"),
        ("text named .png", "home.png", lambda d: b"hello", "bad signature"),
        ("WAV named .mp3", "popups/popups_0.mp3", lambda d: make_wav(), "no MPEG audio frame"),
        ("ID3 tag with no audio", "popups/popups_0.mp3",
         lambda d: b"ID3\x04\x00\x00\x00\x00\x00\x00", "no audio"),
        ("MP3 whose second frame is garbage", "popups/popups_0.mp3",
         lambda d: d[:417] + b"\x12" * 500, "second MPEG frame"),
        ("truncated WAV", "pouring.wav", lambda d: d[:60], "truncated"),
        ("plist that is not XML", "particles/click.plist", lambda d: b"{not xml", "property list"),
        ("plist without maxParticles", "particles/click.plist",
         lambda d: make_plist(max_particles=""), "maxParticles"),
        ("plist whose embedded texture does not inflate", "particles/click.plist",
         lambda d: make_plist(texture=base64.b64encode(b"\x1f\x8bjunk").decode()),
         "does not inflate"),
        ("scene file that is not JSON", "wakeUp.csb", lambda d: b'{"nodes": [', "not valid JSON"),
    ]
    FILES = {"home.png": "home.png", "popups/popups_0.mp3": "popups/popups_0.mp3",
             "pouring.wav": "sounds/pouring.wav", "particles/click.plist": "particles/click.plist",
             "wakeUp.csb": "scenes/wakeUp.csb"}

    def test_each_kind_of_damage_fails_the_named_asset(self):
        for what, name, damage, phrase in self.CASES:
            with self.subTest(what):
                rel = self.FILES[name]
                self.write(rel, damage(GOOD_TREE[rel]))
                got = [(n, reason) for _, n, reason in self.failures()]
                self.write(rel, GOOD_TREE[rel])
                self.assertEqual(len(got), 1, f"expected one failure for {name}, got {got}")
                self.assertEqual(got[0][0], name)
                self.assertIn(phrase, got[0][1], f"expected a reason with {phrase!r}, got {got}")

    def test_missing_and_misplaced_files_are_not_found(self):
        (self.root / "popups/popups_0.mp3").unlink()
        (self.root / "scenes/wakeUp/dress/1/dress (5).png").rename(self.root / "dress (5).png")
        got = sorted((n, reason.split(" (")[0]) for _, n, reason in self.failures())
        self.assertEqual(got, [("popups/popups_0.mp3", "not found"),
                               ("wakeUp/dress/1/dress (5).png", "not found")])

    def test_a_particle_file_may_rely_on_its_texture_file(self):
        self.write("particles/click.plist", make_plist(texture=""))
        self.assertEqual(self.failures(), [])
        (self.root / "particles/dot.png").unlink()
        got = [reason for _, _, reason in self.failures()]
        self.assertEqual(len(got), 1, f"expected one failure, got {got}")
        self.assertIn("textureFileName 'dot.png' not found", got[0])


class CommandLineTest(AssetTreeTest):
    def run_main(self, *args):
        manifest = self.root / "manifest.json"
        manifest.write_text(json.dumps(MANIFEST))
        out = io.StringIO()
        with contextlib.redirect_stdout(out), contextlib.redirect_stderr(out):
            code = check_assets.main([*args, "--manifest", str(manifest)])
        return code, out.getvalue()

    def test_exit_status_and_the_list_of_problems(self):
        code, text = self.run_main(str(self.root))
        self.assertEqual(code, 0, f"expected exit 0 on the good tree, got {code}:\n{text}")
        self.assertIn("1 not yet written", text)
        (self.root / "home.png").write_bytes(b"broken")
        (self.root / "sounds/pouring.wav").unlink()
        code, text = self.run_main(str(self.root))
        self.assertEqual(code, 1, f"expected exit 1 on a broken tree, got {code}:\n{text}")
        self.assertIn("FAIL picture 'home.png'", text)
        self.assertIn("FAIL sound 'pouring.wav': not found", text)
        code, _ = self.run_main(str(self.root / "no-such-folder"))
        self.assertEqual(code, 2)


class MpegFrameLengthTest(unittest.TestCase):
    def test_frame_lengths_follow_the_header(self):
        cases = [  # header bytes, expected length (None = not a frame header)
            ((0xFF, 0xFB, 0x90, 0x00), 417),   # MPEG-1 L3 128 kbit/s 44.1 kHz
            ((0xFF, 0xFB, 0x92, 0x00), 418),   # the same with padding
            ((0xFF, 0xF3, 0x40, 0x00), 104),   # MPEG-2 L3 32 kbit/s 22.05 kHz (our sounds)
            ((0xFF, 0xF3, 0x48, 0x00), 144),   # the same at 16 kHz
            ((0xFF, 0xFD, 0x90, 0x00), 522),   # MPEG-1 L2 160 kbit/s 44.1 kHz
            ((0xFF, 0xFF, 0x90, 0x00), 312),   # MPEG-1 L1 288 kbit/s 44.1 kHz
            ((0xFF, 0xEB, 0x90, 0x00), None),  # reserved version
            ((0xFF, 0xF9, 0x90, 0x00), None),  # reserved layer
            ((0xFF, 0xFB, 0xF0, 0x00), None),  # bad bitrate index
            ((0xFF, 0xFB, 0x9C, 0x00), None),  # reserved sample rate
            ((0x52, 0x49, 0x46, 0x46), None),  # "RIFF"
        ]
        for header, expected in cases:
            got = check_assets.mpeg_frame_length(bytes(header))
            self.assertEqual(got, expected,
                             f"{bytes(header).hex()}: expected {expected}, got {got}")


def pngsuite_folder():
    for base in (os.environ.get("TESSALY_SHARED"), REPO.parent / "shared", "/work/shared"):
        if base and (Path(base) / "corpora/pngsuite").is_dir():
            return Path(base) / "corpora/pngsuite"
    return None


@unittest.skipIf(pngsuite_folder() is None, "PngSuite corpus not found beside the repository")
class PngSuiteTest(unittest.TestCase):
    def test_valid_pictures_pass_and_broken_ones_are_rejected(self):
        files = sorted(pngsuite_folder().glob("*.png"))
        self.assertGreater(len(files), 100)
        for path in files:
            problem = check_assets.check_png(path.read_bytes())
            if path.name.startswith("x"):
                self.assertIsNotNone(problem, f"{path.name}: expected a rejection, got none")
            else:
                self.assertIsNone(problem, f"{path.name}: expected valid, got {problem!r}")


if __name__ == "__main__":
    unittest.main()
