"""The label part of the asset check: a word written on a picture must be readable where a scene
file shows it, so no other picture of the same scene file may be drawn over it.

Each label must also lie inside the box of its picture's opaque pixels (cut_labels). The generator
records, per picture, the box of its opaque pixels and the boxes of the labels it
wrote (tools/picture_boxes.json, picture pixels, y down). For each scene file this places every
sprite as the file lays it out at rest (position, anchor, scale, nested in its parents; a scale of
0, the start of a pop-in, counts as 1; rotation is not applied) and walks them in drawing order
(children by z, the negative ones before their parent, equal z in file order). A label is covered
when a sprite drawn after it has opaque pixels over the label's box. Sprites that start hidden
(visible false or opacity 0) are left out: they are shown on their own later. The contents of
instanced files are checked in their own file. Standard library only.
"""
import json


def load_boxes(path):
    with open(path, encoding="utf-8") as f:
        return json.load(f)["pictures"]


def pair(v, default):
    if isinstance(v, (int, float)) and not isinstance(v, bool):
        return (float(v), float(v))
    if isinstance(v, list) and len(v) == 2 and all(isinstance(x, (int, float)) for x in v):
        return (float(v[0]), float(v[1]))
    return default


class Placed:
    """A sprite at rest: its name path, picture, and the map from its own pixels to the file's."""
    __slots__ = ("path", "picture", "ox", "oy", "sx", "sy", "h")

    def __init__(self, path, picture, ox, oy, sx, sy, h):
        self.path, self.picture = path, picture
        self.ox, self.oy, self.sx, self.sy, self.h = ox, oy, sx, sy, h

    def rect(self, x, y, w, h):
        """A box in picture pixels (y down) as (x0, y0, x1, y1) in the file's space (y up)."""
        xs = (self.ox + x * self.sx, self.ox + (x + w) * self.sx)
        ys = (self.oy + (self.h - y - h) * self.sy, self.oy + (self.h - y) * self.sy)
        return (min(xs), min(ys), max(xs), max(ys))


def overlap(a, b, margin=0.5):
    return a[0] < b[2] - margin and b[0] < a[2] - margin and a[1] < b[3] - margin and b[1] < a[3] - margin


def place(node, boxes, transform, path, out):
    """Appends the sprites under `node` in drawing order; `transform` maps the node's parent's
    content space to the file's space as (ox, oy, sx, sy)."""
    if not isinstance(node, dict):
        return
    if node.get("visible", True) is False or node.get("opacity", 255) == 0:
        return
    picture = node.get("picture") if node.get("type") == "sprite" else None
    size = boxes.get(picture, {}).get("size") if picture else None
    w, h = pair(node.get("size"), tuple(size) if size else (0.0, 0.0))
    default_anchor = (0.5, 0.5) if node.get("type") == "sprite" else (0.0, 0.0)
    ax, ay = pair(node.get("anchor"), default_anchor)
    px, py = pair(node.get("position"), (0.0, 0.0))
    sx, sy = pair(node.get("scale"), (1.0, 1.0))
    sx, sy = sx or 1.0, sy or 1.0
    pox, poy, psx, psy = transform
    # the node's own content space -> its parent's -> the file's
    ox = pox + (px - ax * w * sx) * psx
    oy = poy + (py - ay * h * sy) * psy
    mine = (ox, oy, sx * psx, sy * psy)
    # paths as a script names nodes: from the root's children, the root itself being ""
    name = "" if path is None else f"{path}/{node.get('name', '')}" if path else node.get("name", "")
    children = [c for c in node.get("children", []) if isinstance(c, dict)]
    order = sorted(range(len(children)), key=lambda i: (children[i].get("z", 0), i))
    for i in order:
        if children[i].get("z", 0) < 0:
            place(children[i], boxes, mine, name, out)
    if picture in boxes:
        out.append(Placed(name or "(root)", picture, mine[0], mine[1], mine[2], mine[3], h))
    for i in order:
        if children[i].get("z", 0) >= 0:
            place(children[i], boxes, mine, name, out)


def cut_labels(boxes):
    """Problems of labels that do not sit wholly inside their picture's opaque pixels' box: a
    label running off the picture or off its shape is cut where the picture ends."""
    problems = []
    for name in sorted(boxes):
        x0, y0, x1, y1 = boxes[name]["opaque"]
        for text, (x, y, w, h) in boxes[name].get("labels", []):
            if x < x0 - 0.5 or y < y0 - 0.5 or x + w > x1 + 0.5 or y + h > y1 + 0.5:
                problems.append(f"{name}: the label {text!r} at {[x, y, w, h]} runs outside the"
                                f" picture's shape {[x0, y0, x1, y1]}")
    return problems


def covered_labels(doc, boxes):
    """Problems ("the label ... is covered by ...") of one scene file's document."""
    placed = []
    place(doc.get("root", {}), boxes, (0.0, 0.0, 1.0, 1.0), None, placed)
    problems = []
    for i, sprite in enumerate(placed):
        for text, box in boxes[sprite.picture].get("labels", []):
            label = sprite.rect(*box)
            for above in placed[i + 1:]:
                x0, y0, x1, y1 = boxes[above.picture]["opaque"]
                if x1 <= x0 or y1 <= y0:
                    continue
                if overlap(label, above.rect(x0, y0, x1 - x0, y1 - y0)):
                    problems.append(f"the label {text!r} of {sprite.path} ({sprite.picture}) is "
                                    f"covered by {above.path} ({above.picture})")
                    break
    return problems
