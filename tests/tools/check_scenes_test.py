"""Tests of the scene-file contents check (tools/check_scenes.py, run by tools/check_assets.py) on a
tiny asset tree in a temporary folder: a room whose "girl" node is an instance of girl.csb.

A good tree passes without a warning; each fault (a missing or broken picture, a bad track path,
a missing animation or listed node, an instance cycle, a typo the engine would only log) is
reported against the file that holds it. Node paths are followed through instances the way the
engine builds them, and the manifest's inferred node lists give warnings, not failures.

    python3 -m unittest discover -s tests/tools -p '*_test.py'
"""
import contextlib
import copy
import io
import json
import sys
import tempfile
import unittest
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(REPO / "tools"))
sys.path.insert(0, str(Path(__file__).resolve().parent))
import check_assets  # noqa: E402
from check_assets_test import make_plist, make_png  # noqa: E402

MANIFEST = {
    "pictures": [], "sounds": [], "particles": [], "shaders": [],
    "runtime_pictures": ["GalleryImageName.png"],
    "scene_files": {
        "room.csb": {"nodes": ["btns", "btns/btn_0", "girl", "girl/center", "girl/center/head",
                               "girl/hat"],
                     "animations": ["inComing", "wave"], "optional_nodes": ["touchLoc"]},
        # listed below "girl" of room.csb as well: an inferred list
        "girl.csb": {"nodes": ["center", "center/head"], "animations": ["breathing"]},
        "later.csb": {"nodes": ["x"], "animations": ["y"]},
    },
}

ROOM = {
    "version": 1, "fps": 60, "size": [960, 640], "comment": "a room",
    "root": {"name": "room", "children": [
        {"type": "sprite", "name": "bg", "picture": "scenes/room/bg.png", "z": -1},
        {"name": "btns", "children": [
            {"type": "sprite", "name": "btn_0", "picture": "scenes/room/btn.png"},
            {"type": "sprite", "name": "frame", "picture": "GalleryImageName.png"}]},
        {"type": "file", "name": "girl", "file": "girl.csb", "scale": 0.8,
         "children": [{"type": "sprite", "name": "hat", "picture": "scenes/room/btn.png"}]},
        {"type": "particle", "name": "sparkle", "plist": "particles/click.plist"}]},
    "animations": {"inComing": {"start": 0, "end": 40}, "wave": {"start": 50, "end": 80}},
    "tracks": [
        {"path": "btns", "property": "position",
         "keys": [{"frame": 0, "value": [0, -150], "ease": "cubicInOut"},
                  {"frame": 40, "value": [0, 0]}]},
        {"path": "btns/btn_0", "property": "picture",
         "keys": [{"frame": 50, "value": "scenes/room/btn.png"},
                  {"frame": 60, "value": "scenes/room/btn_lit.png"}]},
        {"path": "girl/center/head", "property": "rotation",
         "keys": [{"frame": 50, "value": 0}, {"frame": 80, "value": 15}]},
        {"path": "", "property": "opacity", "keys": [{"frame": 0, "value": 255}]}],
}

GIRL = {
    "root": {"name": "girlRoot", "children": [
        {"name": "center", "children": [
            {"type": "sprite", "name": "head", "picture": "scenes/girl/head.png"}]}]},
    "animations": {"breathing": {"start": 0, "end": 60}},
    "tracks": [{"path": "center/head", "property": "scale",
                "keys": [{"frame": 0, "value": 1}, {"frame": 30, "value": [1.05, 1]}]}],
}

PICTURES = ("scenes/room/bg.png", "scenes/room/btn.png", "scenes/room/btn_lit.png",
            "scenes/girl/head.png", "particles/dot.png")


def node_at(doc, path):
    node = doc["root"]
    for name in path.split("/"):
        node = next(c for c in node["children"] if c.get("name") == name)
    return node


def edit(fn):
    """A damage that changes a copy of the file's document."""
    def damage(doc):
        doc = copy.deepcopy(doc)
        fn(doc)
        return doc
    return damage


class SceneTreeTest(unittest.TestCase):
    def setUp(self):
        self._tmp = tempfile.TemporaryDirectory()
        self.root = Path(self._tmp.name)
        for rel in PICTURES:
            self.write(rel, make_png())
        self.write("particles/click.plist", make_plist())
        self.scenes = {"room.csb": ROOM, "girl.csb": GIRL}
        for name, doc in self.scenes.items():
            self.write_scene(name, doc)

    def tearDown(self):
        self._tmp.cleanup()

    def write(self, rel, data):
        path = self.root / rel
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(data)

    def write_scene(self, name, doc):
        self.write(f"scenes/{name}", doc.encode() if isinstance(doc, str) else
                   json.dumps(doc).encode())

    def report(self):
        return check_assets.run_checks(self.root, MANIFEST)

    def failures(self):
        return [(name, reason) for _, name, reason in self.report().failures]


class GoodSceneTest(SceneTreeTest):
    def test_good_scenes_pass_without_warnings(self):
        report = self.report()
        self.assertEqual(report.failures, [], f"expected no failures, got {report.failures}")
        self.assertEqual(report.warnings, [], f"expected no warnings, got {report.warnings}")
        self.assertEqual(report.ok.get("scene file"), 2)
        self.assertEqual(report.pending, {"scene file": ["later.csb"]})

    def test_the_command_line_stays_short_on_a_good_tree(self):
        manifest = self.root / "manifest.json"
        manifest.write_text(json.dumps(MANIFEST))
        out = io.StringIO()
        with contextlib.redirect_stdout(out):
            code = check_assets.main([str(self.root), "--manifest", str(manifest)])
        text = out.getvalue()
        self.assertEqual(code, 0, f"expected exit 0, got {code}:\n{text}")
        self.assertNotIn("FAIL", text)
        self.assertNotIn("warning", text)
        self.assertIn("scene files     2 of    3 valid, 1 not yet written", text)


class SceneFaultsAreReportedTest(SceneTreeTest):
    # (what, the file damaged, the damage, [(file reported, a phrase of the reason), ...])
    CASES = [
        ("missing picture of a sprite", "room.csb",
         edit(lambda d: node_at(d, "bg").update(picture="scenes/room/gone.png")),
         [("room.csb", "root/bg: picture 'scenes/room/gone.png' not found")]),
        ("missing picture in a picture track", "room.csb",
         edit(lambda d: d["tracks"][1]["keys"][1].update(value="scenes/room/gone.png")),
         [("room.csb", 'tracks[1] ("btns/btn_0").keys[1]: picture \'scenes/room/gone.png\'')]),
        ("missing particle file", "room.csb",
         edit(lambda d: node_at(d, "sparkle").update(plist="particles/gone.plist")),
         [("room.csb", "particle file 'particles/gone.plist' not found")]),
        ("bad track path", "room.csb",
         edit(lambda d: d["tracks"][0].update(path="btns/btn_9")),
         [("room.csb", "tracks[0] (\"btns/btn_9\"): no node 'btn_9' under 'btns'")]),
        ("track path that the instanced file lacks", "room.csb",
         edit(lambda d: d["tracks"][2].update(path="girl/center/nose")),
         [("room.csb", "no node 'nose' under 'girl/center'")]),
        ("picture track on a plain node", "room.csb",
         edit(lambda d: d["tracks"][1].update(path="btns")),
         [("room.csb", "a picture track on a 'node' node")]),
        ("missing animation", "room.csb",
         edit(lambda d: d["animations"].pop("wave")),
         [("room.csb", "animation 'wave' not found (the file has inComing)")]),
        ("missing listed node", "room.csb",
         edit(lambda d: node_at(d, "btns")["children"].pop(0)),
         [("room.csb", "node 'btns/btn_0' (in the manifest) not found"),
          ("room.csb", "tracks[1] (\"btns/btn_0\"): no node 'btn_0' under 'btns'")]),
        ("node renamed in the instanced file", "girl.csb",
         edit(lambda d: node_at(d, "center/head").update(name="face")),
         [("girl.csb", "tracks[0] (\"center/head\"): no node 'head'"),
          ("room.csb", "tracks[2] (\"girl/center/head\"): no node 'head' under 'girl/center'"),
          ("room.csb", "node 'girl/center/head' (in the manifest) not found")]),
        ("instance of a missing file", "room.csb",
         edit(lambda d: node_at(d, "girl").update(file="gone.csb")),
         [("room.csb", "root/girl: instance of scene file 'gone.csb': not found")]),
        ("instance cycle through another file", "girl.csb",
         edit(lambda d: d["root"]["children"].append({"type": "file", "file": "room.csb"})),
         [("room.csb", "instantiates itself: room.csb → girl.csb → room.csb"),
          ("girl.csb", "instantiates itself: girl.csb → room.csb → girl.csb")]),
        ("file that instantiates itself", "girl.csb",
         edit(lambda d: node_at(d, "center")["children"].append({"type": "file",
                                                                  "file": "girl.csb"})),
         [("girl.csb", "instantiates itself: girl.csb → girl.csb")]),
        ("misspelt children key", "girl.csb",
         edit(lambda d: d["root"].update(chidren=d["root"].pop("children"))),
         [("girl.csb", "root.chidren: unknown key"),
          ("girl.csb", "tracks[0] (\"center/head\"): no node 'center' at the root"),
          ("room.csb", "tracks[2] (\"girl/center/head\"): no node 'center' under 'girl'"),
          ("room.csb", "node 'girl/center' (in the manifest) not found"),
          ("room.csb", "node 'girl/center/head' (in the manifest) not found")]),
        ("unknown node type", "room.csb",
         edit(lambda d: node_at(d, "bg").update(type="image")),
         [("room.csb", "root/bg.type: unknown node type 'image'"),
          ("room.csb", "root/bg.picture: 'picture' applies to 'sprite' nodes only")]),
        ("particle node without a particle file", "room.csb",
         edit(lambda d: node_at(d, "sparkle").pop("plist")),
         [("room.csb", "root/sparkle: a 'particle' node needs 'plist'")]),
        ("field of the wrong type", "room.csb",
         edit(lambda d: node_at(d, "girl").update(scale="big")),
         [("room.csb", "root/girl.scale: expected a number or [sx, sy]")]),
        ("unknown track property and ease", "girl.csb",
         edit(lambda d: d["tracks"].extend([
             {"path": "center", "property": "skew", "keys": [{"frame": 0, "value": 1}]},
             {"path": "center", "property": "rotation",
              "keys": [{"frame": 0, "value": 1, "ease": "cubicIn"}]}])),
         [("girl.csb", "tracks[1] (\"center\").property: unknown property 'skew'"),
          ("girl.csb", "tracks[2] (\"center\").keys[0].ease: unknown ease 'cubicIn'")]),
        ("key without a frame", "girl.csb",
         edit(lambda d: d["tracks"][0]["keys"][0].pop("frame")),
         [("girl.csb", 'tracks[0] ("center/head").keys[0]: a key needs "frame" and "value"')]),
        ("animation range with a note the engine does not read", "girl.csb",
         edit(lambda d: d["animations"]["breathing"].update(loop=True)),
         [("girl.csb", 'animations.breathing: only "start" and "end" are read')]),
        ("a key twice in one object", "girl.csb",
         lambda d: json.dumps(d).replace('"name": "center"', '"name": "center", "name": "c"'),
         [("girl.csb", "not valid JSON: key 'name' appears twice"),
          ("room.csb", "root/girl: instance of scene file 'girl.csb': not valid JSON")]),
        ("top level that is not an object", "girl.csb", lambda d: "[]",
         [("girl.csb", "the top level must be an object, got an array"),
          ("room.csb", "instance of scene file 'girl.csb': the top level must be an object")]),
    ]

    def test_each_fault_is_reported_against_the_file_that_holds_it(self):
        for what, name, damage, expected in self.CASES:
            with self.subTest(what):
                self.write_scene(name, damage(self.scenes[name]))
                got = self.failures()
                self.write_scene(name, self.scenes[name])
                self.assertEqual(len(got), len(expected),
                                 f"expected {len(expected)} failure(s), got {got}")
                for file, phrase in expected:
                    self.assertTrue(any(n == file and phrase in r for n, r in got),
                                    f"expected {file}: ...{phrase}..., got {got}")

    def test_a_broken_picture_is_reported_once_per_file(self):
        self.write("scenes/room/btn.png", b"not a picture")
        got = self.failures()
        self.assertEqual(len(got), 1, f"expected one failure, got {got}")
        self.assertIn("picture 'scenes/room/btn.png' is broken: not a PNG", got[0][1])

    def test_instances_nested_deeper_than_the_engine_builds_are_reported(self):
        chain = [f"f{i}.csb" for i in range(10)]
        for name, inner in zip(chain, chain[1:]):
            self.write_scene(name, {"root": {"children": [{"type": "file", "file": inner}]}})
        self.write_scene(chain[-1], {})
        got = [r for n, r in self.failures() if n == "f0.csb"]
        self.assertEqual(len(got), 1, f"expected one failure for f0.csb, got {got}")
        self.assertIn("nests instances too deep: f0.csb → f1.csb → ", got[0])
        self.assertTrue(got[0].endswith("f7.csb → f8.csb (built as a placeholder)"), got[0])

    def test_scene_files_the_manifest_does_not_list_are_checked_too(self):
        self.write_scene("extra.csb", {"root": {"type": "sprite", "picture": "gone.png"}})
        self.assertEqual(self.failures(), [("extra.csb", "root: picture 'gone.png' not found")])


class InstanceLookupTest(SceneTreeTest):
    def test_paths_follow_instances_as_the_engine_builds_them(self):
        checker = check_assets.SceneChecker(MANIFEST, lambda n: check_assets.resolve(self.root, n),
                                            lambda kind, path: None)
        cases = [  # path from room.csb's root, the built node's type (None = not found)
            ("", "node"), ("btns/btn_0", "sprite"), ("girl", "node"),
            ("girl/center/head", "sprite"), ("girl/hat", "sprite"), ("girl//center", "node"),
            ("girlRoot", None), ("girl/btn_0", None), ("btns/btn_0/x", None),
        ]
        for path, kind in cases:
            found = checker.lookup("room.csb", path)
            got = None if found.missing else found.kind
            self.assertEqual(got, kind, f"{path!r}: expected {kind}, got {got}")

    def test_an_instance_of_a_file_being_built_is_a_placeholder_not_followed(self):
        girl = copy.deepcopy(GIRL)
        girl["root"]["children"].append({"type": "file", "name": "back", "file": "room.csb"})
        self.write_scene("girl.csb", girl)
        checker = check_assets.SceneChecker(MANIFEST, lambda n: check_assets.resolve(self.root, n),
                                            lambda kind, path: None)
        for path in ("girl/back", "girl/back/btns"):
            found = checker.lookup("room.csb", path)
            self.assertTrue(found.placeholder and not found.missing,
                            f"{path!r}: expected the placeholder, got {vars(found)}")
        self.assertEqual(checker.lookup("girl.csb", "back/btns").kind, "node")


class UncertainManifestEntriesTest(SceneTreeTest):
    """An inferred node list (girl.csb's, also listed below "girl" of room.csb) may be held by
    the host instead of the file; a node listed at the root may sit deeper."""

    def embed_girl_in_room(self):
        room = copy.deepcopy(ROOM)
        node_at(room, "girl").update(type="node", children=[
            {"name": "center", "children": [{"type": "sprite", "name": "head"}]},
            {"type": "sprite", "name": "hat"}])
        node_at(room, "girl").pop("file")
        self.write_scene("room.csb", room)
        self.write_scene("girl.csb", {"animations": {"breathing": {"start": 0, "end": 9}}})

    def test_an_inferred_node_the_host_holds_is_not_reported(self):
        self.embed_girl_in_room()
        report = self.report()
        self.assertEqual((report.failures, report.warnings), ([], []))

    def test_an_inferred_node_nobody_holds_yet_is_a_warning(self):
        self.embed_girl_in_room()
        (self.root / "scenes/room.csb").unlink()
        report = self.report()
        self.assertEqual(report.failures, [])
        got = [(n, m) for _, n, m in report.warnings]
        self.assertEqual(len(got), 1, f"expected one warning, got {got}")
        self.assertEqual(got[0][0], "girl.csb")
        self.assertIn("center, center/head not found here nor in a written host", got[0][1])
        self.assertIn("room.csb:girl", got[0][1])

    def test_a_node_listed_at_the_root_but_held_deeper_is_a_warning(self):
        room = copy.deepcopy(ROOM)
        room["root"]["children"].append({"name": "panel", "children": [{"name": "touchLoc"}]})
        self.write_scene("room.csb", room)
        manifest = copy.deepcopy(MANIFEST)
        manifest["scene_files"]["room.csb"]["nodes"].append("touchLoc")
        report = check_assets.run_checks(self.root, manifest)
        self.assertEqual(report.failures, [])
        self.assertEqual([m for _, _, m in report.warnings],
                         ["manifest node(s) listed at the root are deeper: "
                          "'touchLoc' is at 'panel/touchLoc'"])

    def test_siblings_of_one_name_on_a_path_are_a_warning(self):
        room = copy.deepcopy(ROOM)
        room["root"]["children"].append({"name": "btns"})
        self.write_scene("room.csb", room)
        report = self.report()
        self.assertEqual(report.failures, [])
        self.assertEqual(len(report.warnings), 1, f"expected one warning, got {report.warnings}")
        self.assertIn("siblings share the name of btns", report.warnings[0][2])


if __name__ == "__main__":
    unittest.main()
