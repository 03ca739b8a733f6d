"""Looks of the things the child handles: food and drinks, grooming tools, kitchen things,
clothes and jewellery, and small props (phone, clock, bell, key, money, music notes).

Each is a simple silhouette in the family's manner: round foods with a highlight, bottles and
cups with a label band, tools with a handle and a working end. The silhouette fills most of the
box, so a picture dragged by its box still looks right under the finger.
"""
import math

from .canvas import darker, lighter

WHITE = (255, 255, 255)
INK = (58, 49, 83)
CRUST = (196, 130, 70)
BREAD = (250, 222, 170)
YOLK = (255, 196, 40)
GREEN = (120, 190, 80)
METAL = (190, 195, 210)


# --- food -------------------------------------------------------------------------------------

def bread(p, col, toasted=False):
    w, h, lw = p.w, p.h, p.lw
    cr = p.cr
    r = w * 0.27
    cr.new_sub_path()
    cr.arc(w * 0.3, h * 0.3, r, math.pi * 0.9, math.pi * 1.6)
    cr.arc(w * 0.7, h * 0.3, r, math.pi * 1.4, math.pi * 0.1)
    cr.line_to(w * 0.88, h - lw)
    cr.line_to(w * 0.12, h - lw)
    cr.close_path()
    p.paint(CRUST if not toasted else darker(CRUST, 0.8))
    cr.new_sub_path()
    s = 0.82
    cr.arc(w * 0.31, h * 0.33, r * s, math.pi * 0.9, math.pi * 1.6)
    cr.arc(w * 0.69, h * 0.33, r * s, math.pi * 1.4, math.pi * 0.1)
    cr.line_to(w * 0.8, h - lw * 3)
    cr.line_to(w * 0.2, h - lw * 3)
    cr.close_path()
    p.rgb(BREAD if not toasted else (235, 175, 100))
    cr.fill()


def egg(p, col):
    w, h = p.w, p.h
    p.blob([(w / 2, p.lw), (w * 0.85, h * 0.45), (w / 2, h - p.lw), (w * 0.15, h * 0.45)])
    p.paint(WHITE, rim_colour=(200, 190, 180))
    p.shine(w * 0.38, h * 0.32, w * 0.1, h * 0.12, 0.8)


def fried_egg(p, col, yolk_only=False):
    w, h, lw = p.w, p.h, p.lw
    if not yolk_only:
        p.blob([(w * 0.2, h * 0.2), (w * 0.6, lw * 2), (w * 0.95, h * 0.35), (w * 0.8, h * 0.85),
                (w * 0.4, h - lw * 2), (lw * 2, h * 0.6)])
        p.paint(WHITE, rim_colour=(210, 200, 190))
        rx, ry = w * 0.2, h * 0.2
    else:
        rx, ry = w / 2 - lw, h / 2 - lw
    p.ellipse(w / 2, h / 2, rx, ry)
    p.paint(YOLK)
    p.shine(w / 2 - rx * 0.3, h / 2 - ry * 0.35, rx * 0.3, ry * 0.2, 0.7)


def round_fruit(p, col, kind):
    w, h, lw = p.w, p.h, p.lw
    if kind == "strawberry":
        p.cr.move_to(w / 2, h - lw)
        p.cr.curve_to(lw, h * 0.6, lw, h * 0.2, w / 2, h * 0.28)
        p.cr.curve_to(w - lw, h * 0.2, w - lw, h * 0.6, w / 2, h - lw)
        p.cr.close_path()
        p.paint((235, 70, 80))
        for i in range(7):
            p.ellipse(w * (0.3 + 0.2 * (i % 3)), h * (0.4 + 0.15 * (i // 3)), 1.5, 2.2)
            p.rgb((255, 230, 140))
            p.cr.fill()
        p.star(w / 2, h * 0.22, w * 0.25, inner=0.4, points=5)
        p.paint(GREEN)
        return
    if kind == "cherry":
        for x in (0.3, 0.68):
            p.ellipse(w * x, h * 0.7, w * 0.22, w * 0.22)
            p.paint((210, 40, 60))
            p.shine(w * x - 4, h * 0.65, 3, 2, 0.7)
        p.line([(w * 0.3, h * 0.52), (w * 0.55, lw * 2), (w * 0.68, h * 0.52)], (90, 140, 50), lw)
        return
    colours = {"kiwi": ((140, 100, 60), (150, 210, 80)), "orange": ((245, 150, 40), (255, 190, 90)),
               "blueberry": ((70, 90, 180), (110, 130, 210))}
    skin, flesh = colours.get(kind, (col, lighter(col)))
    r = min(w, h) / 2 - lw
    p.ellipse(w / 2, h / 2, r, r)
    p.paint(skin)
    if kind in ("kiwi", "orange"):
        p.ellipse(w / 2, h / 2, r * 0.8, r * 0.8)
        p.rgb(flesh)
        p.cr.fill()
        for i in range(8):
            a = i * math.pi / 4
            if kind == "kiwi":
                p.ellipse(w / 2 + r * 0.45 * math.cos(a), h / 2 + r * 0.45 * math.sin(a), 1.6, 2.4)
                p.rgb(INK)
                p.cr.fill()
            else:
                p.line([(w / 2, h / 2), (w / 2 + r * 0.8 * math.cos(a), h / 2 + r * 0.8 * math.sin(a))],
                       lighter(flesh, 0.6), 1.5)
    else:
        p.star(w / 2, h * 0.3, r * 0.3, inner=0.5, points=5)
        p.rgb(darker(skin, 0.6))
        p.cr.fill()


def pizza(p, col, slice_=False):
    w, h, lw = p.w, p.h, p.lw
    if slice_:
        p.poly([(lw, lw * 2), (w - lw, lw * 2), (w / 2, h - lw)])
        p.paint((250, 200, 90))
        p.rrect(lw, lw, w - 2 * lw, h * 0.18, r=h * 0.09)
        p.paint(CRUST)
        spots = [(0.35, 0.38), (0.62, 0.4), (0.5, 0.62)]
        rr = min(w, h) * 0.08
    else:
        r = min(w, h) / 2 - lw
        p.ellipse(w / 2, h / 2, r, r)
        p.paint(CRUST)
        p.ellipse(w / 2, h / 2, r * 0.85, r * 0.85)
        p.paint((250, 200, 90), lw=lw * 0.6)
        spots = [(0.5 + 0.25 * math.cos(a), 0.5 + 0.25 * math.sin(a)) for a in
                 [i * 2 * math.pi / 7 for i in range(7)]] + [(0.5, 0.5)]
        rr = r * 0.1
        for i in range(4):
            a = i * math.pi / 4
            p.line([(w / 2 - r * 0.85 * math.cos(a), h / 2 - r * 0.85 * math.sin(a)),
                    (w / 2 + r * 0.85 * math.cos(a), h / 2 + r * 0.85 * math.sin(a))], CRUST, 1.5)
    for x, y in spots:
        p.ellipse(w * x, h * y, rr, rr)
        p.paint((210, 60, 60), lw=1)


def burger_part(p, col, kind):
    w, h, lw = p.w, p.h, p.lw
    if kind == "bun top":
        p.cr.move_to(lw, h - lw)
        p.cr.curve_to(lw, lw, w - lw, lw, w - lw, h - lw)
        p.cr.close_path()
        p.paint((230, 160, 80))
        for i in range(6):
            p.ellipse(w * (0.25 + 0.1 * i), h * (0.4 + 0.1 * (i % 2)), 3, 1.8)
            p.rgb((255, 245, 220))
            p.cr.fill()
    elif kind == "bun bottom":
        p.rrect(lw, lw, w - 2 * lw, h - 2 * lw, r=h * 0.4)
        p.paint((230, 160, 80))
    elif kind == "patty":
        p.rrect(lw, lw, w - 2 * lw, h - 2 * lw, r=h * 0.45)
        p.paint((130, 75, 50))
    elif kind == "cheese":
        p.poly([(lw, lw), (w - lw, lw), (w - lw, h * 0.5), (w * 0.7, h - lw), (w * 0.6, h * 0.5),
                (lw, h * 0.5)])
        p.paint((255, 205, 60))
    else:  # salad
        pts = []
        for i in range(13):
            pts.append((lw + (w - 2 * lw) * i / 12, lw if i % 2 == 0 else h - lw))
        p.poly([(lw, h / 2)] + pts + [(w - lw, h / 2)])
        p.paint((110, 190, 70))


def tier(p, col):
    """A cake layer: sponge with cream dripping from the top."""
    w, h, lw = p.w, p.h, p.lw
    p.rrect(lw, lw, w - 2 * lw, h - 2 * lw, r=h * 0.2)
    p.paint(col)
    cr = p.cr
    cr.move_to(lw, h * 0.35)
    n = 8
    for i in range(n):
        x0 = lw + (w - 2 * lw) * i / n
        x1 = lw + (w - 2 * lw) * (i + 1) / n
        cr.curve_to(x0, h * 0.55, x1, h * 0.55, x1, h * 0.35)
    cr.line_to(w - lw, h * 0.2)
    cr.curve_to(w - lw, lw, w - lw, lw, w - h * 0.2, lw)
    cr.line_to(h * 0.2, lw)
    cr.curve_to(lw, lw, lw, lw, lw, h * 0.2)
    cr.close_path()
    p.paint(WHITE, lw=lw * 0.6, rim_colour=(230, 210, 220))


def cake(p, col):
    w, h, lw = p.w, p.h, p.lw
    p.rrect(w * 0.1, h * 0.35, w * 0.8, h * 0.6, r=12)
    p.paint(col)
    p.rrect(w * 0.1, h * 0.35, w * 0.8, h * 0.16, r=8)
    p.paint(WHITE)
    for x in (0.35, 0.5, 0.65):
        p.rrect(w * x - 3, h * 0.12, 6, h * 0.23, r=3)
        p.paint((143, 211, 244), lw=1)
        p.ellipse(w * x, h * 0.09, 4, 6)
        p.paint((255, 180, 60), lw=1)


def sandwich(p, col):
    w, h, lw = p.w, p.h, p.lw
    p.poly([(lw, h * 0.7), (w - lw, h * 0.7), (w / 2, lw)])
    p.paint(BREAD, rim_colour=CRUST)
    p.rrect(lw, h * 0.62, w - 2 * lw, h * 0.12, r=4)
    p.paint((120, 190, 70))
    p.rrect(lw, h * 0.72, w - 2 * lw, h * 0.26 - lw, r=6)
    p.paint(BREAD, rim_colour=CRUST)


def ice_cream(p, col):
    w, h, lw = p.w, p.h, p.lw
    p.poly([(w * 0.22, h * 0.45), (w * 0.78, h * 0.45), (w / 2, h - lw)])
    p.paint((230, 170, 100))
    for k in (0.6, 0.75):
        p.line([(w * 0.3, h * k - 10), (w * 0.65, h * k)], darker((230, 170, 100)), 1.5)
    p.ellipse(w / 2, h * 0.32, w * 0.32, h * 0.22)
    p.paint(col)
    p.ellipse(w * 0.62, h * 0.12, w * 0.08, w * 0.08)
    p.paint((210, 40, 60))


def crumbs(p, col):
    for i in range(9):
        x = p.w * ((i * 37) % 100) / 100
        y = p.h * ((i * 53) % 100) / 100
        p.ellipse(min(p.w - 4, max(4, x)), min(p.h - 4, max(4, y)), 3, 2.5)
        p.paint(CRUST, lw=1)


def bite(p, col):
    """A bitten-off piece of food with its bite mark."""
    w, h, lw = p.w, p.h, p.lw
    p.rrect(lw, lw, w - 2 * lw, h - 2 * lw, r=min(w, h) * 0.3)
    p.paint(BREAD, rim_colour=CRUST)
    p.ellipse(w - lw, lw, w * 0.3, h * 0.3)
    p.cr.set_operator(0)
    p.cr.fill()
    p.cr.set_operator(2)


# --- drinks -----------------------------------------------------------------------------------

def cup(p, col, kind="mug", full=True):
    """Mugs and cups have a handle; glasses are tall and see-through; a jug has a spout."""
    w, h, lw = p.w, p.h, p.lw
    if kind == "glass":
        p.poly([(w * 0.1, lw), (w * 0.9, lw), (w * 0.8, h - lw), (w * 0.2, h - lw)])
        p.paint((225, 245, 255), alpha=0.85, rim_colour=(150, 190, 220))
        if full:
            p.poly([(w * 0.16, h * 0.35), (w * 0.84, h * 0.35), (w * 0.78, h - lw * 2),
                    (w * 0.22, h - lw * 2)])
            p.paint(col, rim=False, alpha=0.9)
        p.line([(w * 0.25, h * 0.15), (w * 0.28, h * 0.8)], WHITE, lw)
        return
    body_w = w * 0.72
    p.cr.new_path()
    p.cr.arc(body_w - lw, h * 0.5, h * 0.22, -math.pi / 2, math.pi / 2)
    p.rgb(darker(col, 0.8))
    p.cr.set_line_width(max(3, h * 0.1))
    p.cr.stroke()
    p.rrect(lw, h * 0.15, body_w, h * 0.85 - lw, r=min(w, h) * 0.18)
    p.paint(col)
    if full:
        p.ellipse(lw + body_w / 2, h * 0.2, body_w / 2 - lw, h * 0.07)
        p.rgb((140, 90, 60))
        p.cr.fill()
    p.heart(lw + body_w / 2, h * 0.58, min(w, h) * 0.12)
    p.rgb(WHITE, 0.8)
    p.cr.fill()


def teapot(p, col):
    w, h, lw = p.w, p.h, p.lw
    p.line([(w * 0.72, h * 0.55), (w - lw * 2, h * 0.25)], col, max(6, h * 0.12))
    p.cr.new_path()
    p.cr.arc(w * 0.22, h * 0.55, h * 0.18, math.pi / 2, 3 * math.pi / 2)
    p.rgb(darker(col))
    p.cr.set_line_width(max(4, h * 0.08))
    p.cr.stroke()
    p.ellipse(w * 0.47, h * 0.6, w * 0.3, h * 0.36)
    p.paint(col)
    p.ellipse(w * 0.47, h * 0.22, w * 0.05, h * 0.05)
    p.paint(darker(col, 0.8))
    p.shine(w * 0.38, h * 0.48, w * 0.08, h * 0.07)


def jug(p, col):
    w, h, lw = p.w, p.h, p.lw
    p.cr.new_path()
    p.cr.arc(w * 0.75, h * 0.5, h * 0.2, -math.pi / 2, math.pi / 2)
    p.rgb(darker(col, 0.8))
    p.cr.set_line_width(max(3, w * 0.08))
    p.cr.stroke()
    p.poly([(w * 0.1, lw), (w * 0.78, lw), (w * 0.72, h - lw), (w * 0.18, h - lw)])
    p.paint((230, 245, 255), alpha=0.9, rim_colour=(150, 190, 220))
    p.poly([(w * 0.17, h * 0.3), (w * 0.72, h * 0.3), (w * 0.7, h - lw * 2), (w * 0.2, h - lw * 2)])
    p.paint(col, rim=False)


def bottle(p, col, kind="bottle"):
    """A bottle (oil, milk carton, polish, tube): a body with a label band and a cap."""
    w, h, lw = p.w, p.h, p.lw
    if kind == "carton":
        p.poly([(w * 0.2, h * 0.08), (w * 0.8, h * 0.08), (w * 0.9, h * 0.25), (w * 0.1, h * 0.25)])
        p.paint(WHITE)
        p.rrect(w * 0.1, h * 0.25, w * 0.8, h * 0.75 - lw, r=4)
        p.paint(WHITE)
        p.rrect(w * 0.1, h * 0.45, w * 0.8, h * 0.3, r=2)
        p.paint(col)
        return
    if kind == "tube":
        p.poly([(w * 0.15, lw), (w * 0.85, lw), (w * 0.8, h * 0.82), (w * 0.2, h * 0.82)])
        p.paint(WHITE)
        p.rrect(w * 0.15, h * 0.3, w * 0.7, h * 0.3, r=3)
        p.paint(col)
        p.rrect(w * 0.3, h * 0.82, w * 0.4, h * 0.18 - lw, r=3)
        p.paint(col)
        return
    neck = w * 0.18
    p.rrect(w / 2 - neck, lw, 2 * neck, h * 0.18, r=3)
    p.paint(darker(col, 0.7))
    p.rrect(w / 2 - neck * 0.8, h * 0.15, neck * 1.6, h * 0.15, r=2)
    p.paint(lighter(col, 0.3))
    p.rrect(lw, h * 0.28, w - 2 * lw, h * 0.72 - lw, r=min(w, h) * 0.3)
    p.paint(col)
    p.rrect(w * 0.15, h * 0.5, w * 0.7, h * 0.25, r=4)
    p.paint(WHITE, lw=1)
    p.shine(w * 0.3, h * 0.4, w * 0.08, h * 0.06)


def stream(p, col):
    w, h = p.w, p.h
    p.rrect(w * 0.25, 0, w * 0.5, h, r=w * 0.25)
    p.rgb(col, 0.9)
    p.cr.fill()
    p.line([(w * 0.42, h * 0.1), (w * 0.42, h * 0.9)], WHITE, max(1.5, w * 0.08), alpha=0.6)


def straw(p, col):
    w, h = p.w, p.h
    p.line([(w * 0.5, h - 2), (w * 0.5, h * 0.2), (w * 0.8, 2)], (255, 110, 140), max(3, w * 0.4))


def ice(p, col):
    w, h, lw = p.w, p.h, p.lw
    p.rrect(lw, lw, w - 2 * lw, h - 2 * lw, r=min(w, h) * 0.2)
    p.paint((220, 245, 255), alpha=0.9, rim_colour=(150, 200, 230))
    p.shine(w * 0.35, h * 0.35, w * 0.12, h * 0.1, 0.8)


def burger(p, col):
    """A whole burger: bun, salad, cheese, patty, bun."""
    w, h = p.w, p.h
    layers = (("bun top", 0.0, 0.42), ("salad", 0.38, 0.14), ("cheese", 0.48, 0.12),
              ("patty", 0.56, 0.18), ("bun bottom", 0.72, 0.22))
    from .canvas import Pic
    for kind, top, height in layers:
        sub = Pic(int(w * 0.9), max(8, int(h * height)), p.palette)
        burger_part(sub, col, kind)
        p.cr.set_source_surface(sub.surface, w * 0.05, h * top + h * 0.04)
        p.cr.paint()
