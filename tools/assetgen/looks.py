"""Which look draws which picture. The first pattern (fnmatch on the picture's name, '*' also
matching '/') that matches wins; a look is called with the picture, the colour the size table
gives and the name. A look returns nothing, or a box where the picture's short name should be
written (the last part of the name: "bed", never "scenes/wakeUp/bed"), because the shape alone
would not tell what it is. Pictures no pattern knows get their table shape and their short name.
"""
import fnmatch
import math
import re
from pathlib import PurePosixPath

from . import figures as fg
from . import furniture as fu
from . import icons as ic
from . import items as it
from . import tools as tl
from .canvas import Pic, darker, lighter, mixed

WHITE = (255, 255, 255)


def short_name(name):
    stem = PurePosixPath(name).stem
    stem = re.sub(r"(?<=[a-z])(?=[A-Z])", " ", stem)
    return re.sub(r"[_\-()]+", " ", stem).strip()


def number(name, index=-1, default=0):
    found = [int(n) for n in re.findall(r"\d+", name)]
    return found[index] if found else default


def labelled(look, where="middle"):
    """Wraps a look so the picture also carries its short name, in `where` of the box."""
    def draw(p, col, name):
        box = look(p, col, name)
        if box is None:
            # the label's band, kept inside what the look drew
            x0, y0, x1, y1 = p.image().getchannel("A").getbbox() or (0, 0, p.w, p.h)
            m = p.lw * 2
            if where == "bottom":
                box = (x0 + m, p.h * 0.6, x1 - x0 - 2 * m, p.h * 0.38 - m)
            else:
                box = (x0 + (x1 - x0) * 0.12, p.h * 0.3, (x1 - x0) * 0.76, p.h * 0.4)
        p.label(short_name(name), box)
    draw.bare = look
    return draw


def plain(f, *args, **kw):
    """A look from a function of (picture, colour, *args)."""
    def draw(p, col, name):
        return f(p, col, *args, **kw)
    return draw


def inside(look):
    """A round button showing a thing: `look` drawn small inside the disc."""
    look = getattr(look, "bare", look)

    def draw(p, col, name):
        def thing(side):
            sub = Pic(int(side), int(side), p.palette)
            look(sub, lighter(col, 0.1) if col != WHITE else (255, 183, 122), name)
            p.cr.set_source_surface(sub.surface, 0, 0)
            p.cr.paint()
        ic.with_picture(p, col, thing)
    return draw


# --- whole pictures that need more than one family's parts ---------------------------------

def title_logo(p, col, name):
    """The game's name on a ribbon banner with stars."""
    w, h, lw = p.w, p.h, p.lw
    for side in (1, -1):
        x0 = w / 2 + side * (w / 2 - lw)
        x1 = w / 2 + side * (w * 0.38)
        p.poly([(x0, h * 0.35), (x1, h * 0.3), (x1, h * 0.85), (x0, h * 0.9), (x0 - side * w * 0.05, h * 0.62)])
        p.paint(darker(col, 0.85))
    p.rrect(w * 0.09, h * 0.12, w * 0.82, h * 0.66, r=h * 0.3)
    p.paint(col, lw=lw * 1.3)
    for x, y, r in ((0.07, 0.15, 0.1), (0.93, 0.12, 0.08), (0.5, 0.93, 0.06)):
        p.star(w * x, h * y, h * r)
        p.paint((255, 220, 90), lw=1.5)
    p.label("Tessaly", (w * 0.14, h * 0.16, w * 0.72, h * 0.58), top=int(h * 0.5),
            ink=(214, 60, 120), halo_colour=WHITE)


def banner_text(text):
    """A rounded banner with a star at each end and `text` between them."""
    def draw(p, col, name):
        w, h, lw = p.w, p.h, p.lw
        p.rrect(lw, lw, w - 2 * lw, h - 2 * lw, r=min(h * 0.45, w * 0.2))
        p.paint(col, lw=lw * 1.2)
        s = min(h, w * 0.2)  # the stars' room at each end
        for x in (s * 0.55, w - s * 0.55):
            p.star(x, h / 2, s * 0.3)
            p.paint((255, 255, 255), lw=1.5)
        p.label(text, (s, h * 0.12, w - 2 * s, h * 0.76), ink=(214, 60, 120))
    return draw


LEVEL_PICTURES = {
    1: lambda p, c: tl.clock(p, (255, 140, 122)),
    2: lambda p, c: it.bread(p, c, toasted=True),
    3: lambda p, c: it.pizza(p, c),
    4: lambda p, c: tl.bag(p, (255, 211, 110), basket=True),
    5: lambda p, c: tl.swim_ring(p, (255, 140, 122)),
    6: lambda p, c: it.cake(p, (249, 168, 212)),
    7: lambda p, c: it.bottle(p, (255, 140, 122)),
    8: lambda p, c: fg.mouth_picture(p, c),
    9: lambda p, c: tl.dress(p, (184, 161, 227)),
    10: lambda p, c: tl.balloons(p, c),
}


def hut(p, col, name):
    """A map hut: a roof, walls, a round window showing the level's picture, the level's number
    on a sign by the door."""
    w, h, lw = p.w, p.h, p.lw
    level = number(name, 0, 1)
    p.rrect(w * 0.14, h * 0.42, w * 0.72, h * 0.56, r=8)
    p.paint((255, 241, 207), rim_colour=darker((214, 160, 104)))
    p.poly([(lw, h * 0.48), (w / 2, lw), (w - lw, h * 0.48)])
    p.paint(col, lw=lw * 1.2)
    p.rrect(w * 0.56, h * 0.66, w * 0.2, h * 0.32, r=6)
    p.paint((214, 160, 104))
    side = int(w * 0.38)
    p.ellipse(w * 0.36, h * 0.64, side / 2, side / 2)
    p.paint(WHITE, rim_colour=darker(col))
    sub = Pic(int(side * 0.8), int(side * 0.8), p.palette)
    LEVEL_PICTURES.get(level, LEVEL_PICTURES[1])(sub, col)
    p.cr.set_source_surface(sub.surface, w * 0.36 - side * 0.4, h * 0.64 - side * 0.4)
    p.cr.paint()
    r = h * 0.13
    p.ellipse(w / 2, h * 0.3, r, r)
    p.paint(WHITE, lw=lw, rim_colour=darker(col, 0.6))
    p.label(str(level), (w / 2 - r * 0.8, h * 0.3 - r * 0.8, r * 1.6, r * 1.6), top=int(r * 1.6))


def glow(p, col, name):
    import cairo
    w, h = p.w, p.h
    g = cairo.RadialGradient(w / 2, h / 2, 0, w / 2, h / 2, min(w, h) / 2)
    g.add_color_stop_rgba(0, *(c / 255 for c in lighter(col, 0.4)), 0.8)
    g.add_color_stop_rgba(1, *(c / 255 for c in col), 0.004)
    p.ellipse(w / 2, h / 2, w / 2, h / 2)
    p.cr.set_source(g)
    p.cr.fill()


def photo(p, col, name):
    """The stand-in for a screen capture: a little drawn scene (sky, hill, sun, a smiling face)."""
    fu.sky(p, (143, 211, 244))
    sub = Pic(p.w, p.h // 3, p.palette)
    fu.hill(sub, (158, 213, 107))
    p.cr.set_source_surface(sub.surface, 0, p.h - p.h // 3)
    p.cr.paint()
    p.ellipse(p.w * 0.8, p.h * 0.2, 60, 60)
    p.paint((255, 211, 110))
    face = Pic(220, 220, p.palette)
    fg.face(face, None)
    p.cr.set_source_surface(face.surface, p.w / 2 - 110, p.h * 0.35)
    p.cr.paint()


def frame(p, col, name):
    """A wide frame with a transparent hole (the kitchen wall around the window, the photo
    frame): the wall colour, and a window rim round the hole."""
    w, h = p.w, p.h
    hole = p.hole
    x0, y0 = (w - hole[0]) / 2, (h - hole[1]) / 2
    if p.frame_rounded:
        p.rrect(0, 0, w, h, r=min(w, h) * 0.05)
    else:
        p.cr.rectangle(0, 0, w, h)
    p.rgb(col)
    p.cr.fill()
    if p.wallpaper:
        for x in range(0, w, 60):
            p.cr.rectangle(x, 0, 30, h)
            p.rgb(lighter(col, 0.2))
            p.cr.fill()
    rim = 14
    p.rrect(x0 - rim, y0 - rim, hole[0] + 2 * rim, hole[1] + 2 * rim, r=min(hole) / 2 + rim)
    p.rgb(WHITE)
    p.cr.fill()
    p.rrect(x0, y0, hole[0], hole[1], r=min(hole) / 2)
    p.cr.set_operator(0)
    p.cr.fill()
    p.cr.set_operator(2)


def makeup_item(kind):
    """Make-up item of category `kind` (brows, shades, lenses, lashes, shadow, lips); item n varies
    its shape a little besides taking its colour."""
    def draw(p, col, name):
        n = number(name) if "/item_" in name else 0
        if kind == 0:
            fg.brows(p, darker(col, 0.55), arch=0.3 + 0.6 * (n % 4) / 3, weight=0.7 + 0.2 * (n % 3))
        elif kind == 1:
            fg.glasses(p, darker(col, 0.7), dark=True)
        elif kind == 2:
            r = min(p.w, p.h) / 2 - p.lw
            p.ellipse(p.w / 2, p.h / 2, r, r)
            p.paint(col)
            p.ellipse(p.w / 2, p.h / 2, r * 0.45, r * 0.45)
            p.paint((58, 49, 83), rim=False)
            p.shine(p.w * 0.42, p.h * 0.4, r * 0.15, r * 0.15, 0.8)
        elif kind == 3:
            for cx in (p.w * 0.25, p.w * 0.75):
                for i in range(5):
                    a = math.pi * (1.15 + 0.7 * i / 4)
                    p.line([(cx + p.w * 0.14 * math.cos(a), p.h * 0.8 + p.h * 0.5 * math.sin(a) * 0.6),
                            (cx + p.w * 0.2 * math.cos(a), p.h * 0.8 + p.h * 0.5 * math.sin(a))],
                           (58, 49, 83), max(1.5, p.h / 14))
                p.cr.new_path()
                p.cr.save()
                p.cr.translate(cx, p.h * 0.8)
                p.cr.scale(p.w * 0.18, p.h * 0.45)
                p.cr.arc(0, 0, 1, math.pi, 2 * math.pi)
                p.cr.restore()
                p.rgb((58, 49, 83))
                p.cr.set_line_width(max(2, p.h / 10))
                p.cr.stroke()
        elif kind == 4:
            for cx in (p.w * 0.25, p.w * 0.75):
                p.ellipse(cx, p.h / 2, p.w * 0.22, p.h / 2 - p.lw)
                p.paint(col, alpha=0.85, rim=False)
        else:
            fg.mouth_picture(p, col, lips=mixed((214, 60, 90), col, 0.45))
    return draw


def small_tile(look):
    """A grid picture: a white rounded tile with the item drawn in its middle."""
    def draw(p, col, name):
        lw = p.lw
        p.rrect(lw, lw, p.w - 2 * lw, p.h - 2 * lw, r=p.w * 0.2)
        p.paint(WHITE, rim_colour=darker(col, 0.8))
        side = int(p.w * 0.72)
        sub = Pic(side, int(side * 0.75) if look is not None else side, p.palette)
        look(sub, col, name)
        p.cr.set_source_surface(sub.surface, (p.w - sub.w) / 2, (p.h - sub.h) / 2)
        p.cr.paint()
    return draw


def cake_design(p, col, name):
    """A decoration band for a cake tier: pattern `n` (dots, stripes, hearts, stars, waves,
    zigzag) in the colour of its number."""
    w, h, lw = p.w, p.h, p.lw
    n = number(name)
    p.rrect(lw, lw, w - 2 * lw, h - 2 * lw, r=h * 0.25)
    p.paint(col)
    light = lighter(col, 0.6)
    count = max(4, int(w // (h * 0.6)))
    for i in range(count):
        x = w * (i + 0.5) / count
        kind = n % 6
        s = h * 0.2
        if kind == 0:
            p.ellipse(x, h / 2, s, s)
        elif kind == 1:
            p.rrect(x - s * 0.4, lw * 2, s * 0.8, h - lw * 4, r=s * 0.3)
        elif kind == 2:
            p.heart(x, h / 2, s)
        elif kind == 3:
            p.star(x, h / 2, s * 1.2)
        elif kind == 4:
            p.ellipse(x, h * 0.3, s * 1.2, s * 0.6)
        else:
            p.poly([(x - s, h * 0.65), (x, h * 0.3), (x + s, h * 0.65)])
        p.rgb(light)
        p.cr.fill()


SHOP_LOOKS = [
    lambda p, c: it.bottle(p, c, "carton"),
    lambda p, c: it.round_fruit(p, c, "orange"),
    lambda p, c: it.bread(p, c),
    lambda p, c: it.bottle(p, c),
    lambda p, c: it.egg(p, c),
    lambda p, c: it.round_fruit(p, c, "strawberry"),
    lambda p, c: it.cup(p, c, "mug"),
    lambda p, c: it.round_fruit(p, c, "cherry"),
]


def shop_item(p, col, name):
    """Shop item g_i (shopper g's item i) or payItem n: each its own grocery."""
    found = [int(n) for n in re.findall(r"\d+", name)]
    index = found[0] * 4 + found[1] if len(found) == 2 else (found[0] if found else 0)
    SHOP_LOOKS[index % len(SHOP_LOOKS)](p, col)


def dirt(p, col, name):
    """A piece of rubbish: a crumpled paper ball, a leaf, a can."""
    w, h = p.w, p.h
    n = number(name)
    if n % 2 == 0:
        p.blob([(w * 0.2, h * 0.3), (w * 0.5, h * 0.08), (w * 0.82, h * 0.25), (w * 0.9, h * 0.7),
                (w * 0.55, h * 0.92), (w * 0.15, h * 0.75)])
        p.paint(lighter(col, 0.4))
        p.line([(w * 0.3, h * 0.4), (w * 0.5, h * 0.55), (w * 0.7, h * 0.35)], darker(col), p.lw * 0.7)
    else:
        p.blob([(w * 0.1, h / 2), (w / 2, h * 0.1), (w * 0.9, h / 2), (w / 2, h * 0.9)])
        p.paint((140, 180, 80))
        p.line([(w * 0.15, h / 2), (w * 0.85, h / 2)], (90, 130, 50), p.lw * 0.7)


def loading_card(p, col):
    """The card shown while an ad loads: the sky, an hourglass with sand running and three dots
    under it, so it reads as waiting without a word."""
    fu.sky(p, col)
    w, h = p.w, p.h
    cx, cy, s = w / 2, h * 0.36, h * 0.16
    cr = p.cr
    for dy in (-1, 1):
        p.rrect(cx - s * 0.8, cy + dy * s - s * 0.08, s * 1.6, s * 0.16, r=s * 0.08)
        p.paint((214, 160, 104))
    p.poly([(cx - s * 0.6, cy - s * 0.92), (cx + s * 0.6, cy - s * 0.92), (cx + s * 0.08, cy),
            (cx + s * 0.6, cy + s * 0.92), (cx - s * 0.6, cy + s * 0.92), (cx - s * 0.08, cy)])
    p.paint((235, 248, 255), rim_colour=(120, 150, 190))
    p.poly([(cx - s * 0.3, cy - s * 0.5), (cx + s * 0.3, cy - s * 0.5), (cx, cy - s * 0.05)])
    p.paint((255, 211, 110), rim=False)
    p.poly([(cx, cy + s * 0.45), (cx + s * 0.5, cy + s * 0.9), (cx - s * 0.5, cy + s * 0.9)])
    p.paint((255, 211, 110), rim=False)
    cr.move_to(cx, cy)
    cr.line_to(cx, cy + s * 0.5)
    p.rgb((255, 211, 110))
    cr.set_line_width(2)
    cr.stroke()
    for i in range(3):
        p.ellipse(cx + (i - 1) * s * 0.6, cy + s * 1.45, s * 0.12, s * 0.12)
        p.paint(WHITE, lw=1.5, rim_colour=(120, 150, 190))
