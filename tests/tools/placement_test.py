"""Tests of where the generator stores each asset name (tools/assetgen/placement.py) and of the
manifest derivation (tools/make_asset_list.py): every name must load the file written for it, and
the manifest keeps names only."""
import json
import sys
import tempfile
import unittest
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(REPO / "tools"))
from assetgen import placement  # noqa: E402
import make_asset_list  # noqa: E402


class PlacementTest(unittest.TestCase):
    def test_names_are_stored_where_the_lookup_finds_them(self):
        cases = [  # name, kind, stored at
            ("welcome.mp3", "sound", "sounds/welcome.mp3"),
            ("sounds/welcome.mp3", "sound", "sounds/welcome.mp3"),
            ("popups/popups_0.mp3", "sound", "popups/popups_0.mp3"),
            ("pouring-sounds_2.wav", "sound", "sounds/pouring-sounds_2.wav"),
            ("home.png", "picture", "home.png"),
            ("Adloading/bar.png", "picture", "Adloading/bar.png"),
            ("wakeUp/dress/1/dress (5).png", "picture", "scenes/wakeUp/dress/1/dress (5).png"),
            ("scenes/wakeUp/comb.png", "picture", "scenes/wakeUp/comb.png"),
            ("makeUp/item_0/small/3.png", "picture", "scenes/makeUp/item_0/small/3.png"),
            ("particles/click.plist", "particle", "particles/click.plist"),
        ]
        with tempfile.TemporaryDirectory() as tmp:
            root = Path(tmp)
            placed = {}
            for name, kind, expected in cases:
                got = placement.place(name, kind)
                self.assertEqual(got, expected, f"{name}: expected {expected}, got {got}")
                (root / got).parent.mkdir(parents=True, exist_ok=True)
                (root / got).write_bytes(b"x")
                placed[name] = got
            self.assertEqual(placement.verify(root, placed), [])

    def test_a_copy_that_shadows_the_placed_file_is_reported(self):
        with tempfile.TemporaryDirectory() as tmp:
            root = Path(tmp)
            for rel in ("sounds/welcome.mp3", "scenes/welcome.mp3"):
                (root / rel).parent.mkdir(parents=True, exist_ok=True)
                (root / rel).write_bytes(b"x")
            problems = placement.verify(root, {"welcome.mp3": "sounds/welcome.mp3",
                                               "lost.png": "lost.png"})
            self.assertEqual(problems, [
                "lost.png: written to lost.png but not found by the lookup",
                "welcome.mp3: lookup finds scenes/welcome.mp3 before sounds/welcome.mp3"])


INVENTORY = {
    "pictures": {"home.png": {"origin": ["skeleton"], "notes": "home button"},
                 "adImage.png": {"notes": "NOT a packaged asset: downloaded"}},
    "sounds": {"bg.mp3": {"origin": ["title"], "notes": "music"}},
    "particles": {"particles/click.plist": {"origin": ["skeleton"]}},
    "shaders": {"shader/S.fsh": {"uniforms": ["u"]}},
    "scene_files": {
        "eating.csb": {"origin": ["level 2"], "nodes": ["btns", "touchLoc", "dumy"],
                       "animations": ["inComing"],
                       "notes": '"touchLoc" and "dumy" are looked up - flagged as uncertain.'},
        "wakeUp.csb": {"nodes": ["touchLoc"], "animations": [], "notes": "main scene"},
    },
    "families": [{"kind": "sound", "pattern": "nEx_{0..1}.mp3",
                  "expanded": ["nEx_0.mp3", "nEx_1.mp3"], "origin": ["skeleton"]}],
}


class ManifestTest(unittest.TestCase):
    def test_manifest_keeps_names_and_drops_attribution(self):
        manifest = make_asset_list.build_manifest(INVENTORY)
        self.assertEqual(manifest["pictures"], ["home.png"])
        self.assertEqual(manifest["runtime_pictures"], ["adImage.png"])
        self.assertEqual(manifest["sounds"], ["bg.mp3", "nEx_0.mp3", "nEx_1.mp3"])
        self.assertEqual(manifest["scene_files"]["eating.csb"],
                         {"nodes": ["btns"], "animations": ["inComing"],
                          "optional_nodes": ["touchLoc", "dumy"]})
        self.assertEqual(manifest["scene_files"]["wakeUp.csb"],
                         {"nodes": ["touchLoc"], "animations": []})
        text = json.dumps(manifest)
        for word in ("origin", "notes", "uniforms", "skeleton"):
            self.assertNotIn(word, text, f"expected no {word!r} in the manifest")


if __name__ == "__main__":
    unittest.main()
