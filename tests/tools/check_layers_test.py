"""Tests of the layer check (tools/check_layers.py) on a tiny source tree in a temporary folder,
with a graph of the same shape as the build's: base <- scene <- input, and a game whose services/
may use the engine but not shell/.

    python3 -m unittest discover -s tests/tools -p '*_test.py'
"""
import contextlib
import io
import sys
import tempfile
import unittest
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(REPO / "tools"))
import check_layers  # noqa: E402

LAYERS = """engine/base
engine/scene engine/base
engine/input engine/scene engine/base
services engine
shell engine services
"""


class LayerCheckTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.root = Path(self.tmp.name)
        (self.root / "layers.txt").write_text(LAYERS)

    def tearDown(self):
        self.tmp.cleanup()

    def write(self, rel, includes):
        path = self.root / rel
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text("// a file\n" + "".join(f'#include "{i}"\n' for i in includes) + "int x;\n")

    def run_check(self):
        err = io.StringIO()
        with contextlib.redirect_stderr(err):
            status = check_layers.main(["check_layers.py", str(self.root / "layers.txt"), str(self.root)])
        return status, err.getvalue()

    def test_includes_down_the_graph_and_beside_pass(self):
        self.write("engine/base/Ref.hpp", [])
        self.write("engine/scene/Node.cpp", ["engine/scene/Node.hpp", "engine/base/Ref.hpp", "Local.hpp"])
        self.write("engine/input/Menu.cpp", ["engine/base/Ref.hpp", "engine/scene/Node.hpp"])
        self.write("services/Level.cpp", ["engine/input/Menu.hpp", "services/Level.hpp"])
        self.write("shell/Map.cpp", ["services/Level.hpp", "engine/scene/Node.hpp"])
        self.assertEqual(self.run_check(), (0, ""))

    def test_each_include_that_runs_up_is_reported_with_its_line(self):
        cases = [
            ("engine/scene/Node.cpp", "engine/input/Menu.hpp", "engine/scene/Node.cpp:2: engine/scene"),
            ("engine/base/Ref.cpp", "engine/scene/Node.hpp", "engine/base/Ref.cpp:2: engine/base"),
            ("engine/scene/Director.hpp", "services/Level.hpp", "engine/scene/Director.hpp:2: engine/scene"),
            ("services/Level.cpp", "shell/Map.hpp", "services/Level.cpp:2: services"),
            ("services/Host.cpp", "proj.linux/Options.hpp", "services/Host.cpp:2: services"),
        ]
        for rel, include, where in cases:
            with self.subTest(rel=rel, include=include):
                self.tearDown()
                self.setUp()
                self.write(rel, [include])
                status, err = self.run_check()
                self.assertEqual(status, 1)
                self.assertIn(where, err)
                self.assertIn(f'"{include}"', err)

    def test_every_offending_include_of_a_tree_is_listed(self):
        self.write("engine/base/Ref.cpp", ["engine/scene/Node.hpp", "engine/input/Menu.hpp"])
        self.write("services/Level.cpp", ["shell/Map.hpp"])
        status, err = self.run_check()
        self.assertEqual(status, 1)
        self.assertEqual(err.count("error: "), 3)
        self.assertIn("3 include(s) run back up", err)

    def test_a_folder_the_graph_does_not_name_is_not_checked(self):
        self.write("proj.linux/Main.cpp", ["shell/Map.hpp", "engine/input/Menu.hpp"])
        self.assertEqual(self.run_check(), (0, ""))


if __name__ == "__main__":
    unittest.main()
