"""The drawing surface of the generated pictures: a pycairo ARGB surface with the few path helpers
the looks use (rounded boxes, ellipses, smooth blobs, stars), the house outline style and the
label writer.

Every look fills its shapes and strokes them with a darker rim of the same colour, so the pictures
share one cartoon style. Labels are written in DejaVu Sans Bold, ink on a white halo, fitted inside
a box the look gives (never cut: the font shrinks, then the text breaks into two lines); each
written label's box is kept, so the checker can see that no other picture of a scene covers it.
Cairo draws the same pixels for the same calls, so the output is reproducible.
"""
import math

import cairo
from PIL import Image

FONT = "DejaVu Sans"
MIN_FONT = 9
MAX_FONT = 44


def darker(rgb, amount=0.7):
    return tuple(int(c * amount) for c in rgb)


def lighter(rgb, amount=0.45):
    return tuple(int(c + (255 - c) * amount) for c in rgb)


def mixed(a, b, t):
    return tuple(int(x + (y - x) * t) for x, y in zip(a, b))


class Pic:
    """One picture being drawn: `cr` is the cairo context, sizes are in pixels, y grows down."""

    def __init__(self, w, h, palette):
        self.w, self.h = w, h
        self.palette = palette
        self.surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, w, h)
        self.cr = cairo.Context(self.surface)
        self.cr.set_line_join(cairo.LINE_JOIN_ROUND)
        self.cr.set_line_cap(cairo.LINE_CAP_ROUND)
        self.labels = []
        self.lw = max(1.5, min(5.0, min(w, h) / 26))

    def c(self, name):
        return self.palette[name] if isinstance(name, str) else name

    # --- paths ---------------------------------------------------------------------------------

    def rrect(self, x, y, w, h, r=None):
        cr = self.cr
        r = min(w, h) / 4 if r is None else min(r, w / 2, h / 2)
        cr.new_sub_path()
        cr.arc(x + w - r, y + r, r, -math.pi / 2, 0)
        cr.arc(x + w - r, y + h - r, r, 0, math.pi / 2)
        cr.arc(x + r, y + h - r, r, math.pi / 2, math.pi)
        cr.arc(x + r, y + r, r, math.pi, 3 * math.pi / 2)
        cr.close_path()

    def ellipse(self, cx, cy, rx, ry):
        cr = self.cr
        cr.save()
        cr.translate(cx, cy)
        cr.scale(max(rx, 0.01), max(ry, 0.01))
        cr.new_sub_path()
        cr.arc(0, 0, 1, 0, 2 * math.pi)
        cr.restore()

    def poly(self, points, close=True):
        cr = self.cr
        cr.move_to(*points[0])
        for p in points[1:]:
            cr.line_to(*p)
        if close:
            cr.close_path()

    def blob(self, points):
        """A smooth closed curve through the points (Catmull-Rom turned into Bezier pieces)."""
        cr = self.cr
        n = len(points)
        cr.move_to(*points[0])
        for i in range(n):
            p0, p1, p2, p3 = (points[(i + k) % n] for k in (-1, 0, 1, 2))
            c1 = (p1[0] + (p2[0] - p0[0]) / 6, p1[1] + (p2[1] - p0[1]) / 6)
            c2 = (p2[0] - (p3[0] - p1[0]) / 6, p2[1] - (p3[1] - p1[1]) / 6)
            cr.curve_to(*c1, *c2, *p2)
        cr.close_path()

    def star(self, cx, cy, r, inner=0.45, points=5, turn=0.0):
        pts = []
        for i in range(points * 2):
            rr = r if i % 2 == 0 else r * inner
            a = -math.pi / 2 + turn + i * math.pi / points
            pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
        self.poly(pts)

    def heart(self, cx, cy, s):
        cr = self.cr
        cr.move_to(cx, cy + s * 0.9)
        cr.curve_to(cx - s * 1.3, cy + s * 0.1, cx - s * 0.9, cy - s * 0.95, cx, cy - s * 0.35)
        cr.curve_to(cx + s * 0.9, cy - s * 0.95, cx + s * 1.3, cy + s * 0.1, cx, cy + s * 0.9)
        cr.close_path()

    # --- painting ------------------------------------------------------------------------------

    def rgb(self, colour, alpha=1.0):
        r, g, b = self.c(colour)
        self.cr.set_source_rgba(r / 255, g / 255, b / 255, alpha)

    def paint(self, colour, rim=True, lw=None, alpha=1.0, rim_colour=None):
        """Fills the current path in `colour` and strokes it with the darker rim."""
        cr = self.cr
        self.rgb(colour, alpha)
        if rim:
            cr.fill_preserve()
            self.rgb(rim_colour or darker(self.c(colour)), alpha)
            cr.set_line_width(lw or self.lw)
            cr.stroke()
        else:
            cr.fill()

    def line(self, points, colour, lw=None, alpha=1.0):
        self.poly(points, close=False)
        self.rgb(colour, alpha)
        self.cr.set_line_width(lw or self.lw)
        self.cr.stroke()

    def shine(self, x, y, w, h, alpha=0.35):
        """A soft white highlight, the glossy spot of the house style."""
        self.ellipse(x, y, w, h)
        self.rgb((255, 255, 255), alpha)
        self.cr.fill()

    # --- labels --------------------------------------------------------------------------------

    def _extent(self, text, size):
        cr = self.cr
        cr.select_font_face(FONT, cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)
        cr.set_font_size(size)
        ext = cr.text_extents(text)
        asc, desc = cr.font_extents()[:2]
        return ext, asc, desc

    def _fit(self, lines, box, top):
        halo = 0
        for size in range(top, MIN_FONT - 1, -1):
            halo = max(2.0, size / 6)
            widths = [self._extent(t, size)[0].x_advance + 2 * halo for t in lines]
            asc, desc = self._extent(lines[0], size)[1:]
            height = len(lines) * (asc + desc) + 2 * halo
            if max(widths) <= box[2] and height <= box[3]:
                return size, halo, max(widths), height
        return None

    def label(self, text, box, top=None, ink="ink", halo_colour="white"):
        """Writes `text` centred in `box` (x, y, w, h), as large as fits (at most `top` px); tries
        two lines where one does not fit. Records the written box; returns it, or None."""
        top = top or min(MAX_FONT, max(MIN_FONT, int(box[3] * 0.8)))
        forms = [[text]]
        words = text.split()
        if len(words) > 1:
            cut = min(range(1, len(words)),
                      key=lambda k: abs(len(" ".join(words[:k])) - len(" ".join(words[k:]))))
            forms.append([" ".join(words[:cut]), " ".join(words[cut:])])
        best = None
        for lines in forms:
            fit = self._fit(lines, box, top)
            if fit and (best is None or fit[0] > best[1][0]):
                best = (lines, fit)
        if best is None:
            raise ValueError(f"the label {text!r} does not fit in {box} even at {MIN_FONT} px")
        lines, (size, halo, width, height) = best
        cr = self.cr
        asc, desc = self._extent(lines[0], size)[1:]
        y = box[1] + (box[3] - height) / 2 + halo + asc
        for t in lines:
            ext = self._extent(t, size)[0]
            x = box[0] + (box[2] - ext.x_advance) / 2
            cr.move_to(x, y)
            cr.text_path(t)
            self.rgb(halo_colour)
            cr.set_line_width(2 * halo)
            cr.stroke_preserve()
            self.rgb(ink)
            cr.fill()
            y += asc + desc
        written = (box[0] + (box[2] - width) / 2, box[1] + (box[3] - height) / 2, width, height)
        self.labels.append((text, tuple(round(v, 1) for v in written)))
        return written

    # --- output --------------------------------------------------------------------------------

    def image(self):
        """The picture as a straight-alpha RGBA Pillow image."""
        self.surface.flush()
        data = bytes(self.surface.get_data())
        return Image.frombuffer("RGBA", (self.w, self.h), data, "raw", "BGRa",
                                self.surface.get_stride(), 1).copy()
