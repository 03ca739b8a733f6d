"""The game's pictures: sizes, shapes and colours from tools/picture_sizes.json (first matching
rule wins), drawn by the look the catalogue (catalogue.py) gives, or as the table's plain shape
with the picture's short name where no look is known yet.

Outside the drawing every pixel is fully transparent, so a pixel-accurate hit test sees the shape.
Output is byte-for-byte reproducible: no randomness, and PNGs are written without time or text
chunks. The particle textures (soft_dot) are drawn here too.
"""
import fnmatch
import io
import re
from pathlib import Path

from PIL import Image, ImageDraw

SUPERSAMPLE = 4


def load_table(path):
    import json
    table = json.loads(Path(path).read_text(encoding="utf-8"))
    palette = {k: hex_rgb(v) for k, v in table["palette"].items()}
    return table, palette


def hex_rgb(text):
    text = text.lstrip("#")
    return tuple(int(text[i:i + 2], 16) for i in (0, 2, 4))


def find_rule(table, name):
    for rule in table["rules"]:
        if fnmatch.fnmatchcase(name, rule["match"]):
            return rule
    raise KeyError(f"no picture rule matches {name!r}")


def fill_colour(rule, table, palette, name):
    fill = rule.get("fill", "cream")
    if fill != "cycle":
        return palette[fill]
    numbers = [int(n) for n in re.findall(r"\d+", name)]
    index = rule.get("cycle_by", -1)
    if not numbers or not -len(numbers) <= index < len(numbers):
        return palette["cream"]
    cycle = table["cycle"]
    return palette[cycle[numbers[index] % len(cycle)]]


def darker(rgb, amount=0.72):
    return tuple(int(c * amount) for c in rgb)


def is_dark(rgb):
    r, g, b = rgb
    return 0.299 * r + 0.587 * g + 0.114 * b < 110


# --- drawing --------------------------------------------------------------------------------

def generic(p, rule, colour):
    """The table's plain shape, for pictures no look knows: a filled shape with a darker rim."""
    shape = rule.get("shape", "rounded")
    w, h, lw = p.w, p.h, p.lw
    if shape == "rect":
        p.cr.rectangle(0, 0, w, h)
        p.rgb(colour)
        p.cr.fill()
    elif shape == "circle":
        p.ellipse(w / 2, h / 2, w / 2 - lw / 2, h / 2 - lw / 2)
        p.paint(colour)
    elif shape == "strip":
        p.rrect(lw / 2, lw / 2, w - lw, h - lw, r=min(w, h) / 2)
        p.paint(colour)
    else:
        p.rrect(lw / 2, lw / 2, w - lw, h - lw, r=max(4, min(w, h) / 5))
        p.paint(colour)


def render(name, rule, table, palette):
    """(Pillow RGBA image, [(label text, (x, y, w, h)), ...]) of the picture called `name`."""
    from . import catalogue, looks
    from .canvas import Pic
    colour = fill_colour(rule, table, palette, name)
    w, h = rule["size"]
    p = Pic(w, h, palette)
    p.hole = rule.get("hole")
    p.frame_rounded = name.startswith("scenes/snapShot/")
    p.wallpaper = name.startswith("scenes/")  and not p.frame_rounded
    look = looks.frame if rule.get("shape") == "frame" else catalogue.find(name)
    if look is not None:
        box = look(p, colour, name)
        if box is not None:
            p.label(looks.short_name(name), box)
    else:
        generic(p, rule, colour)
        if rule.get("label", True):
            inset = 0.7 if rule.get("shape") == "circle" else 0.86
            p.label(looks.short_name(name), (w * (1 - inset) / 2, h * (1 - inset) / 2, w * inset, h * inset))
    return p.image(), p.labels


def png_bytes(picture):
    out = io.BytesIO()
    picture.save(out, "PNG", optimize=False, compress_level=9)
    return out.getvalue()


def soft_dot(size=32, kind="dot"):
    """A white particle texture with soft edges: a round dot, a star or a heart."""
    big = size * SUPERSAMPLE
    mask = Image.new("L", (big, big), 0)
    draw = ImageDraw.Draw(mask)
    c = big / 2
    if kind == "star":
        import math
        points = []
        for i in range(10):
            r = c * (0.95 if i % 2 == 0 else 0.42)
            a = math.pi / 2 + i * math.pi / 5
            points.append((c + r * math.cos(a), c - r * math.sin(a)))
        draw.polygon(points, fill=255)
    elif kind == "heart":
        r = big * 0.24
        draw.ellipse((c - 2 * r, c - 1.6 * r, c, c + 0.4 * r), fill=255)
        draw.ellipse((c, c - 1.6 * r, c + 2 * r, c + 0.4 * r), fill=255)
        draw.polygon([(c - 1.93 * r, c - 0.2 * r), (c + 1.93 * r, c - 0.2 * r), (c, c + 2.0 * r)],
                     fill=255)
    else:
        for step in range(16, 0, -1):  # a radial fall-off: brighter towards the centre
            rr = c * step / 16
            draw.ellipse((c - rr, c - rr, c + rr, c + rr), fill=int(255 * (1 - (step / 16) ** 2)))
    dot = Image.new("RGBA", (big, big), (255, 255, 255, 0))
    dot.putalpha(mask)
    return dot.resize((size, size), Image.LANCZOS)
