"""Placeholder pictures: a flat shape in the game's palette with the picture's name written on it.

Sizes, shapes and colours come from tools/picture_sizes.json (first matching rule wins). Outside
the shape every pixel is fully transparent, so a pixel-accurate hit test sees the shape. Edges are
drawn at four times the size and scaled down, which softens them. Output is byte-for-byte
reproducible: no randomness, and PNGs are written without time or text chunks.
"""
import fnmatch
import io
import re
from pathlib import Path

from PIL import Image, ImageDraw, ImageFont

FONT_DIR = Path("/usr/share/fonts/truetype/dejavu")
FONT_FILE = FONT_DIR / "DejaVuSans-Bold.ttf"
SUPERSAMPLE = 4
MIN_FONT = 9
MAX_FONT = 40
READABLE_FONT = 12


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


# --- shapes -----------------------------------------------------------------------------------

def shape_mask(shape, size, hole=None):
    """An L-mode mask (255 inside the shape) at supersampled size; `hole` for frames."""
    w, h = size[0] * SUPERSAMPLE, size[1] * SUPERSAMPLE
    mask = Image.new("L", (w, h), 0)
    draw = ImageDraw.Draw(mask)
    box = (0, 0, w - 1, h - 1)
    if shape == "rect":
        draw.rectangle(box, fill=255)
    elif shape == "circle":
        draw.ellipse(box, fill=255)
    elif shape == "strip":
        draw.rounded_rectangle(box, radius=min(w, h) // 2, fill=255)
    elif shape in ("rounded", "frame"):
        draw.rounded_rectangle(box, radius=max(4, min(w, h) // 5), fill=255)
        if shape == "frame":
            hw, hh = hole[0] * SUPERSAMPLE, hole[1] * SUPERSAMPLE
            x0, y0 = (w - hw) // 2, (h - hh) // 2
            draw.rounded_rectangle((x0, y0, x0 + hw - 1, y0 + hh - 1),
                                   radius=min(hw, hh) // 2, fill=0)
    else:
        raise ValueError(f"unknown shape {shape!r}")
    return mask


def inset_mask(shape, size, border, hole=None):
    """The shape shrunk by `border` pixels on each side, placed in a mask of the full size."""
    inner = (max(1, size[0] - 2 * border), max(1, size[1] - 2 * border))
    inner_hole = None if hole is None else (hole[0] + 2 * border, hole[1] + 2 * border)
    small = shape_mask(shape, inner, inner_hole)
    full = Image.new("L", (size[0] * SUPERSAMPLE, size[1] * SUPERSAMPLE), 0)
    full.paste(small, (border * SUPERSAMPLE, border * SUPERSAMPLE))
    return full


def draw_shape(rule, colour):
    """RGBA picture of the shape: a darker rim around the fill colour."""
    size = tuple(rule["size"])
    shape = rule.get("shape", "rounded")
    hole = rule.get("hole")
    if shape == "rect":
        return Image.new("RGBA", size, colour + (255,))
    big = (size[0] * SUPERSAMPLE, size[1] * SUPERSAMPLE)
    outer = shape_mask(shape, size, hole)
    border = max(2, min(5, min(size) // 28))
    inner = inset_mask(shape, size, border, hole) if shape != "frame" else outer
    picture = Image.new("RGBA", big, darker(colour) + (0,))
    picture.putalpha(outer)
    fill = Image.new("RGBA", big, colour + (255,))
    picture.paste(fill, (0, 0), inner)
    return picture.resize(size, Image.LANCZOS)


# --- label ------------------------------------------------------------------------------------

_font_cache = {}


def font(size):
    if size not in _font_cache:
        try:
            _font_cache[size] = ImageFont.truetype(str(FONT_FILE), size)
        except OSError:
            _font_cache[size] = ImageFont.load_default()
    return _font_cache[size]


def text_box(draw, lines, fnt, stroke):
    widths, heights = [], []
    for line in lines:
        left, top, right, bottom = draw.textbbox((0, 0), line, font=fnt, stroke_width=stroke)
        widths.append(right - left)
        heights.append(bottom - top)
    return max(widths), sum(heights) + (len(lines) - 1) * 2, heights


def label_writings(name):
    """The texts to try, longest first (the whole name, then without its leading folder, ...),
    each as its ways of breaking into lines: one line, or one line per folder."""
    stem = name[:-4] if name.lower().endswith(".png") else name
    parts = stem.split("/")
    for start in range(len(parts)):
        tail = parts[start:]
        forms = [["/".join(tail)]]
        if len(tail) > 1:
            forms.append([p + "/" for p in tail[:-1]] + [tail[-1]])
        yield forms


def largest_fit(draw, lines, room, top):
    for size in range(top, MIN_FONT - 1, -1):
        stroke = max(1, size // 10)
        w, h, _ = text_box(draw, lines, font(size), stroke)
        if w <= room[0] and h <= room[1]:
            return size
    return 0


def fit_label(draw, name, room):
    """(lines, font, stroke) for writing the name in `room`: the longest text that is still
    readable (READABLE_FONT or more), as large as it fits; failing that, the largest writing."""
    top = min(MAX_FONT, max(MIN_FONT, room[1] // 2))
    largest = (0, None)
    for forms in label_writings(name):
        size, lines = max(((largest_fit(draw, f, room, top), f) for f in forms),
                          key=lambda fit: fit[0])
        if size >= READABLE_FONT:
            return lines, font(size), max(1, size // 10)
        if size > largest[0] or largest[1] is None:
            largest = (size, lines)
    size = max(largest[0], MIN_FONT)
    return largest[1], font(size), max(1, size // 10)


def write_label(picture, name, colour, shape):
    w, h = picture.size
    vertical = h > 2.2 * w
    canvas = Image.new("RGBA", (h, w) if vertical else (w, h), (0, 0, 0, 0))
    draw = ImageDraw.Draw(canvas)
    cw, ch = canvas.size
    inset = 0.78 if shape == "circle" else 0.88
    room = (max(8, int(cw * inset) - 4), max(8, int(ch * inset) - 4))
    lines, fnt, stroke = fit_label(draw, name, room)
    ink, halo = ((255, 255, 255), (0, 0, 0)) if is_dark(colour) else ((58, 49, 83), (255, 255, 255))
    _, total_h, heights = text_box(draw, lines, fnt, stroke)
    y = (ch - total_h) / 2
    for line, lh in zip(lines, heights):
        left, top, right, _ = draw.textbbox((0, 0), line, font=fnt, stroke_width=stroke)
        x = (cw - (right - left)) / 2 - left
        draw.text((x, y - top), line, font=fnt, fill=ink + (255,), stroke_width=stroke,
                  stroke_fill=halo + (255,))
        y += lh + 2
    if vertical:
        canvas = canvas.rotate(90, expand=True)
    # The label never reaches outside the shape: keep its pixels only where the shape is.
    shape_alpha = picture.getchannel("A")
    label_alpha = Image.composite(canvas.getchannel("A"), Image.new("L", picture.size, 0),
                                  shape_alpha.point(lambda a: 255 if a > 0 else 0))
    canvas.putalpha(label_alpha)
    picture.alpha_composite(canvas)


def frame_label_area(rule):
    """Frames are written on their top rim, the only part wide enough for text."""
    w, h = rule["size"]
    return (w, (h - rule["hole"][1]) // 2)


def render(name, rule, table, palette):
    colour = fill_colour(rule, table, palette, name)
    picture = draw_shape(rule, colour)
    if rule.get("label", True):
        if rule.get("shape") == "frame":
            w, rim = frame_label_area(rule)
            band = Image.new("RGBA", (w, rim), colour + (255,))
            write_label(band, name, colour, "rect")
            top = picture.crop((0, 0, w, rim))
            top.alpha_composite(band)
            mask = picture.getchannel("A").crop((0, 0, w, rim))
            top.putalpha(mask)
            picture.paste(top, (0, 0))
        else:
            write_label(picture, name, colour, rule.get("shape", "rounded"))
    return picture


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
