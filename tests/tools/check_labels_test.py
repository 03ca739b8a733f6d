"""Tests of the label check (tools/check_labels.py): a label written on a picture must not be
covered by another picture of the same scene file, placed as the file lays it out."""
import sys
import unittest
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(REPO / "tools"))
import check_labels  # noqa: E402

# A 100 x 50 sign with "bed" written in its middle (x 30..70, y 15..35 in pixels, y down), a
# 40 x 40 opaque square, and a 40 x 40 picture whose only opaque pixels are its left quarter.
BOXES = {
    "sign.png": {"size": [100, 50], "opaque": [0, 0, 100, 50], "labels": [["bed", [30, 15, 40, 20]]]},
    "square.png": {"size": [40, 40], "opaque": [0, 0, 40, 40], "labels": []},
    "edge.png": {"size": [40, 40], "opaque": [0, 0, 10, 40], "labels": []},
}


def sprite(name, picture, position, **fields):
    return {"type": "sprite", "name": name, "picture": picture, "position": position, **fields}


def scene(*children):
    return {"root": {"name": "room", "children": list(children)}}


class CoveredLabelsTest(unittest.TestCase):
    def test_a_label_is_covered_only_by_opaque_pixels_drawn_after_it(self):
        sign = sprite("sign", "sign.png", [200, 100])  # spans x 150..250, y 75..125; label x 180..220
        cases = [  # what, document, covered
            ("a square drawn after it, over the label", scene(sign, sprite("box", "square.png", [200, 100])), True),
            ("the same square drawn first", scene(sprite("box", "square.png", [200, 100]), sign), False),
            ("the square after it but with a lower z", scene(sign, sprite("box", "square.png", [200, 100], z=-1)), False),
            ("the square beside the label, over the sign only", scene(sign, sprite("box", "square.png", [160, 100])), False),
            ("a square that starts hidden", scene(sign, sprite("box", "square.png", [200, 100], visible=False)), False),
            ("a square that starts transparent", scene(sign, sprite("box", "square.png", [200, 100], opacity=0)), False),
            ("a picture whose opaque quarter misses the label", scene(sign, sprite("e", "edge.png", [245, 100])), False),
            ("the same picture moved so its opaque quarter hits it", scene(sign, sprite("e", "edge.png", [215, 100])), True),
            ("a square popping in from scale 0", scene(sign, sprite("box", "square.png", [200, 100], scale=0)), True),
            ("a square placed by its corner anchor, clear of the label",
             scene(sign, sprite("box", "square.png", [221, 100], anchor=[0, 0.5])), False),
        ]
        for what, doc, covered in cases:
            with self.subTest(what):
                problems = check_labels.covered_labels(doc, BOXES)
                self.assertEqual(bool(problems), covered, problems)

    def test_children_are_placed_in_their_parent_and_named_by_path(self):
        # The square is a child of a scaled node: local (25, 12.5) * 2 + (150, 75) = (200, 100).
        parent = {"name": "shelf", "position": [150, 75], "scale": 2,
                  "children": [sprite("box", "square.png", [25, 12.5], scale=0.5)]}
        problems = check_labels.covered_labels(scene(sprite("sign", "sign.png", [200, 100]), parent), BOXES)
        self.assertEqual(len(problems), 1)
        self.assertIn("'bed' of sign (sign.png)", problems[0])
        self.assertIn("shelf/box (square.png)", problems[0])
        # A child with a negative z is drawn before its parent sprite: it covers nothing.
        under = sprite("sign", "sign.png", [200, 100], children=[sprite("b", "square.png", [50, 25], z=-1)])
        self.assertEqual(check_labels.covered_labels(scene(under), BOXES), [])


class CutLabelsTest(unittest.TestCase):
    def test_a_label_must_lie_inside_its_pictures_shape(self):
        cases = [  # what, label box, opaque box, cut
            ("inside", [30, 15, 40, 20], [0, 0, 100, 50], False),
            ("touching the shape's edges", [0, 0, 100, 50], [0, 0, 100, 50], False),
            ("past the right edge", [70, 15, 40, 20], [0, 0, 100, 50], True),
            ("above a shape that starts lower", [30, 2, 40, 20], [0, 10, 100, 50], True),
        ]
        for what, label, opaque, cut in cases:
            with self.subTest(what):
                boxes = {"p.png": {"size": [100, 50], "opaque": opaque, "labels": [["bed", label]]}}
                self.assertEqual(bool(check_labels.cut_labels(boxes)), cut)


if __name__ == "__main__":
    unittest.main()
