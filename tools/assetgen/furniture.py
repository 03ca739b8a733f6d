"""Looks of the rooms and what stands in them: backgrounds (sky, walls, floors, grass, water,
night), furniture (beds, tables, shelves, wardrobes and their doors, windows, counters, chairs)
and appliances (stove, oven, toaster, till, scanner, bin), plus the flat panels and strips the
buttons sit on. Wide pictures keep their whole box opaque where the scene needs a backdrop.
"""
import math

from .canvas import darker, lighter, mixed

WOOD = (214, 160, 104)
WHITE = (255, 255, 255)
INK = (58, 49, 83)
GLASS = (205, 236, 250)


def sky(p, col):
    cr = p.cr
    import cairo
    g = cairo.LinearGradient(0, 0, 0, p.h)
    top, bottom = darker(col, 0.85), lighter(col, 0.55)
    g.add_color_stop_rgb(0, *(c / 255 for c in top))
    g.add_color_stop_rgb(1, *(c / 255 for c in bottom))
    cr.rectangle(0, 0, p.w, p.h)
    cr.set_source(g)
    cr.fill()


def flat(p, col):
    p.cr.rectangle(0, 0, p.w, p.h)
    p.rgb(col)
    p.cr.fill()


def wall(p, col):
    """Wallpaper: the colour with soft vertical stripes and a skirting band at the bottom."""
    flat(p, col)
    step = max(24, p.w // 16)
    for x in range(0, p.w, step * 2):
        p.cr.rectangle(x, 0, step, p.h)
        p.rgb(lighter(col, 0.25))
        p.cr.fill()
    for x in range(step // 2, p.w, step):
        for y in range(step // 2, p.h, step * 2):
            p.ellipse(x, y + (step if (x // step) % 2 else 0), 3, 3)
            p.rgb(darker(col, 0.9))
            p.cr.fill()


def floor(p, col):
    """Floor boards: planks with seams, lighter towards the top edge."""
    flat(p, col)
    rows = max(2, p.h // 40)
    bh = p.h / rows
    for i in range(rows):
        y = i * bh
        p.line([(0, y + 1), (p.w, y + 1)], darker(col, 0.8), 2)
        off = (i % 2) * 70
        for x in range(off, p.w, 140):
            p.line([(x, y), (x, y + bh)], darker(col, 0.85), 2)
    p.cr.rectangle(0, 0, p.w, min(8, p.h / 6))
    p.rgb(darker(col, 0.75))
    p.cr.fill()


def night(p, col):
    flat(p, col)
    for i in range(40):
        x = (i * 173) % p.w
        y = (i * 97) % max(1, int(p.h * 0.6))
        p.star(x, y, 3 + (i % 3), inner=0.4)
        p.rgb((255, 240, 170), 0.8)
        p.cr.fill()


def hill(p, col):
    """Rolling grass with a soft top edge, tufts and flowers; opaque below the crest."""
    w, h, lw = p.w, p.h, p.lw
    pts = [(0, h), (0, h * 0.35)]
    for i in range(1, 9):
        x = w * i / 8
        pts.append((x, h * (0.12 + 0.18 * (i % 2))))
    pts += [(w, h * 0.35), (w, h)]
    cr = p.cr
    cr.move_to(*pts[0])
    cr.line_to(*pts[1])
    for a, b in zip(pts[1:-2], pts[2:-1]):
        mx = (a[0] + b[0]) / 2
        cr.curve_to(mx, a[1], mx, b[1], b[0], b[1])
    cr.line_to(*pts[-1])
    cr.close_path()
    p.paint(col, lw=lw)
    for i in range(18):
        x = (i * 61 + 20) % w
        y = h * (0.55 + 0.3 * ((i * 7) % 5) / 5)
        if i % 3 == 0:
            for k in range(5):
                a = k * 2 * math.pi / 5
                p.ellipse(x + 5 * math.cos(a), y + 5 * math.sin(a), 4, 4)
                p.rgb((255, 255, 255) if i % 2 else (255, 170, 200))
                p.cr.fill()
            p.ellipse(x, y, 3, 3)
            p.rgb((255, 211, 110))
            p.cr.fill()
        else:
            p.line([(x - 5, y), (x, y - 9), (x + 2, y), (x + 7, y - 8)], darker(col, 0.8), 2)


def water(p, col, opaque=True):
    """Water: a band of colour with light ripples."""
    if opaque:
        flat(p, col)
    else:
        p.rrect(p.lw, p.lw, p.w - 2 * p.lw, p.h - 2 * p.lw, r=min(p.w, p.h) * 0.45)
        p.paint(col)
    rows = max(2, p.h // 50)
    for i in range(rows):
        y = p.h * (i + 0.5) / rows
        for x in range((i % 2) * 60 + 30, p.w - 40, 150):
            p.cr.move_to(x, y)
            p.cr.curve_to(x + 12, y - 8, x + 24, y - 8, x + 36, y)
            p.rgb(WHITE, 0.6)
            p.cr.set_line_width(3)
            p.cr.stroke()


def pond(p, col):
    p.ellipse(p.w / 2, p.h / 2, p.w / 2 - p.lw, p.h / 2 - p.lw)
    p.paint(col)
    p.ellipse(p.w / 2, p.h * 0.56, p.w * 0.42, p.h * 0.3)
    p.rgb(lighter(col, 0.3))
    p.cr.fill()
    for x, y in ((0.3, 0.4), (0.62, 0.62)):
        p.ellipse(p.w * x, p.h * y, p.w * 0.06, p.h * 0.05)
        p.rgb(WHITE, 0.7)
        p.cr.fill()


def cloud(p, col):
    w, h = p.w, p.h
    cr = p.cr
    bumps = [(0.22, 0.62, 0.2), (0.42, 0.45, 0.28), (0.64, 0.42, 0.24), (0.8, 0.62, 0.18)]
    p.rrect(w * 0.05, h * 0.5, w * 0.9, h * 0.45, r=h * 0.22)
    for x, y, r in bumps:
        p.ellipse(w * x, h * y, w * r * 0.9, min(h * y - 1, w * r * 0.9))
    cr.set_fill_rule(0)
    p.rgb(col)
    cr.fill()
    p.rrect(w * 0.08, h * 0.75, w * 0.84, h * 0.2, r=h * 0.1)
    p.rgb(darker(col, 0.93))
    cr.fill()


def ripple(p, col):
    w, h = p.w, p.h
    p.cr.move_to(h / 2, h / 2)
    for i in range(4):
        x0 = h / 2 + (w - h) * i / 4
        x1 = h / 2 + (w - h) * (i + 1) / 4
        p.cr.curve_to(x0 + (x1 - x0) / 3, 1, x0 + 2 * (x1 - x0) / 3, 1, x1, h / 2)
    p.rgb(col, 0.9)
    p.cr.set_line_width(max(2, h / 3))
    p.cr.stroke()


def sun(p, col):
    w, h = p.w, p.h
    r = min(w, h) / 2
    p.star(w / 2, h / 2, r - 1, inner=0.78, points=12)
    p.rgb(lighter(col, 0.2))
    p.cr.fill()
    p.ellipse(w / 2, h / 2, r * 0.68, r * 0.68)
    p.paint(col, lw=max(1.5, r / 20), rim_colour=darker(col, 0.85))
    p.shine(w / 2 - r * 0.2, h / 2 - r * 0.25, r * 0.22, r * 0.14, 0.45)


def moon(p, col):
    """A crescent moon: a disc with an offset disc cut out of it."""
    w, h = p.w, p.h
    r = min(w, h) / 2 - p.lw
    p.ellipse(w / 2, h / 2, r, r)
    p.paint(col)
    p.ellipse(w / 2 + r * 0.45, h / 2 - r * 0.3, r * 0.8, r * 0.8)
    p.cr.set_operator(0)
    p.cr.fill()
    p.cr.set_operator(2)


def bed(p, col):
    """A bed seen from the side: a headboard on the left, the mattress and a blanket edge."""
    w, h, lw = p.w, p.h, p.lw
    p.rrect(lw, lw, w * 0.12, h - 2 * lw, r=w * 0.05)
    p.paint(WOOD)
    p.rrect(w - w * 0.08 - lw, h * 0.35, w * 0.08, h * 0.65 - lw, r=w * 0.03)
    p.paint(WOOD)
    p.rrect(w * 0.1, h * 0.4, w * 0.84, h * 0.38, r=h * 0.1)
    p.paint(WHITE)
    p.rrect(w * 0.1, h * 0.55, w * 0.84, h * 0.3, r=h * 0.1)
    p.paint(col)
    for x in (w * 0.14, w * 0.9):
        p.rrect(x, h * 0.82, w * 0.04, h * 0.18 - lw, r=3)
        p.paint(darker(WOOD, 0.85))


def blanket(p, col):
    w, h, lw = p.w, p.h, p.lw
    p.rrect(lw, lw, w - 2 * lw, h - 2 * lw, r=h * 0.3)
    p.paint(col)
    p.rrect(lw, lw, w - 2 * lw, h * 0.22, r=h * 0.11)
    p.paint(lighter(col, 0.5))
    for i in range(1, 4):
        for j in range(1, 3):
            p.heart(w * i / 4, h * (0.3 + 0.3 * j), min(w, h) * 0.07)
            p.rgb(lighter(col, 0.45))
            p.cr.fill()


def pillow(p, col):
    w, h, lw = p.w, p.h, p.lw
    p.blob([(lw * 2, lw * 2), (w / 2, h * 0.12), (w - lw * 2, lw * 2), (w * 0.9, h / 2),
            (w - lw * 2, h - lw * 2), (w / 2, h * 0.88), (lw * 2, h - lw * 2), (w * 0.1, h / 2)])
    p.paint(col, rim_colour=(180, 180, 210))


def table(p, col, cloth=None):
    """A table: the top as a thick board (or a cloth) and legs down to the bottom edge."""
    w, h, lw = p.w, p.h, p.lw
    top_h = max(h * 0.22, 12)
    for x in (w * 0.1, w * 0.85):
        p.rrect(x, top_h, w * 0.05, h - top_h - lw, r=4)
        p.paint(darker(col, 0.85))
    p.rrect(lw, lw, w - 2 * lw, top_h, r=top_h * 0.3)
    p.paint(col)
    if cloth:
        p.rrect(w * 0.05, lw, w * 0.9, top_h * 1.8, r=top_h * 0.3)
        p.paint(cloth)


def counter(p, col):
    """A counter or worktop: a light top, a body with cupboard doors."""
    w, h, lw = p.w, p.h, p.lw
    p.rrect(lw, lw, w - 2 * lw, h - 2 * lw, r=min(w, h) * 0.08)
    p.paint(col)
    p.rrect(lw, lw, w - 2 * lw, h * 0.16, r=h * 0.06)
    p.paint(lighter(col, 0.55))
    doors = max(2, int(w // 160))
    dw = (w - 4 * lw) / doors
    for i in range(doors):
        x = 2 * lw + i * dw
        p.rrect(x + 6, h * 0.26, dw - 12, h * 0.66, r=8)
        p.paint(lighter(col, 0.2), lw=lw * 0.7)
        p.ellipse(x + dw / 2, h * 0.34, 5, 5)
        p.paint(darker(col, 0.7), lw=1)


def shelf(p, col):
    w, h, lw = p.w, p.h, max(1.0, min(p.lw, p.h / 6))
    p.rrect(lw / 2, lw / 2, w - lw, h - lw, r=min(h / 3, 6))
    p.paint(col, lw=lw)


def cupboard(p, col):
    w, h, lw = p.w, p.h, p.lw
    p.rrect(lw, lw, w - 2 * lw, h - 2 * lw, r=14)
    p.paint(col)
    p.rrect(lw, lw, w - 2 * lw, h * 0.08, r=8)
    p.paint(darker(col, 0.85))
    for x in (w * 0.2, w * 0.8):
        p.rrect(x - 8, h - 22, 16, 20, r=4)
        p.paint(darker(col, 0.7))


def cupboard_inside(p, col):
    w, h, lw = p.w, p.h, p.lw
    p.rrect(lw, lw, w - 2 * lw, h - 2 * lw, r=10)
    p.paint(darker(col, 0.75))
    p.line([(w * 0.08, h * 0.15), (w * 0.92, h * 0.15)], (160, 160, 170), lw * 1.4)


def door(p, col, knob_right=True):
    w, h, lw = p.w, p.h, p.lw
    p.rrect(lw, lw, w - 2 * lw, h - 2 * lw, r=10)
    p.paint(col)
    for y0, y1 in ((0.08, 0.45), (0.52, 0.92)):
        p.rrect(w * 0.18, h * y0, w * 0.64, h * (y1 - y0), r=8)
        p.paint(lighter(col, 0.2), lw=lw * 0.7)
    kx = w * (0.88 if knob_right else 0.12)
    p.ellipse(kx, h / 2, max(4, w * 0.06), max(4, w * 0.06))
    p.paint((255, 211, 110))


def window(p, col):
    """A window: a wooden frame, sky panes with a cross bar, curtains' ties at the sides."""
    w, h, lw = p.w, p.h, p.lw
    p.rrect(lw, lw, w - 2 * lw, h - 2 * lw, r=12)
    p.paint(WHITE, rim_colour=darker(WOOD, 0.8))
    inset = max(8, min(w, h) * 0.08)
    p.rrect(inset, inset, w - 2 * inset, h - 2 * inset, r=6)
    p.paint(col, lw=lw * 0.8)
    p.line([(w / 2, inset), (w / 2, h - inset)], WHITE, inset * 0.7)
    p.line([(inset, h / 2), (w - inset, h / 2)], WHITE, inset * 0.7)
    p.shine(w * 0.3, h * 0.3, w * 0.08, h * 0.05, 0.5)


def curtain(p, col):
    w, h, lw = p.w, p.h, p.lw
    cr = p.cr
    cr.move_to(lw, lw)
    cr.line_to(w - lw, lw)
    cr.curve_to(w * 0.7, h * 0.4, w * 0.6, h * 0.7, w - lw, h - lw)
    cr.line_to(lw, h - lw)
    cr.close_path()
    p.paint(col)
    for x in (0.25, 0.5):
        p.line([(w * x, lw * 2), (w * x * 0.8, h - lw * 2)], darker(col, 0.85), lw)


def chair(p, col):
    """A lounge chair: a back rest, a seat and legs."""
    w, h, lw = p.w, p.h, p.lw
    p.rrect(w * 0.12, lw, w * 0.76, h * 0.5, r=w * 0.18)
    p.paint(col)
    for i in range(3):
        p.line([(w * 0.2, h * (0.13 + 0.12 * i)), (w * 0.8, h * (0.13 + 0.12 * i))],
               lighter(col, 0.4), lw)
    p.rrect(lw, h * 0.5, w - 2 * lw, h * 0.18, r=h * 0.08)
    p.paint(col)
    for x in (w * 0.12, w * 0.8):
        p.rrect(x, h * 0.66, w * 0.08, h * 0.34 - lw, r=4)
        p.paint(darker(col, 0.75))


def appliance(p, col, kind):
    """Kitchen machines as a box with their telling parts: a toaster's slots, a stove's rings,
    an oven's window, a till's keys."""
    w, h, lw = p.w, p.h, p.lw
    if kind == "toaster":
        p.rrect(lw, h * 0.2, w - 2 * lw, h * 0.8 - lw, r=min(w, h) * 0.25)
        p.paint(col)
        for x in (0.3, 0.62):  # the slots: a thin shadow line, the toasts stand in them
            p.line([(w * x, h * 0.2 + lw * 1.5), (w * (x + 0.12), h * 0.2 + lw * 1.5)], darker(col, 0.75), lw)
        p.shine(w * 0.3, h * 0.45, w * 0.12, h * 0.06)
        return
    p.rrect(lw, lw, w - 2 * lw, h - 2 * lw, r=min(w, h) * 0.12)
    p.paint(col)
    if kind == "stove":
        for x in (0.3, 0.7):
            p.ellipse(w * x, h * 0.3, w * 0.16, h * 0.12)
            p.paint((80, 80, 90))
        for x in (0.25, 0.5, 0.75):
            p.ellipse(w * x, h * 0.75, min(w, h) * 0.06, min(w, h) * 0.06)
            p.paint(WHITE)
    elif kind == "oven":
        p.rrect(w * 0.12, h * 0.28, w * 0.76, h * 0.6, r=16)
        p.paint((70, 60, 80))
        for x in (0.25, 0.4, 0.6, 0.75):
            p.ellipse(w * x, h * 0.14, min(w, h) * 0.04, min(w, h) * 0.04)
            p.paint(WHITE)
    elif kind == "till":
        for i in range(3):
            for j in range(4):
                p.rrect(w * (0.15 + 0.19 * j), h * (0.5 + 0.14 * i), w * 0.14, h * 0.1, r=3)
                p.paint(lighter(col, 0.5), lw=1)
    elif kind == "scanner":
        p.rrect(w * 0.1, h * 0.15, w * 0.8, h * 0.3, r=8)
        p.paint((60, 60, 80))
        p.line([(w * 0.15, h * 0.3), (w * 0.85, h * 0.3)], (255, 90, 90), lw)


def bin_(p, col):
    w, h, lw = p.w, p.h, p.lw
    p.poly([(w * 0.08, lw), (w * 0.92, lw), (w * 0.8, h - lw), (w * 0.2, h - lw)])
    p.paint(col)
    for x in (0.35, 0.5, 0.65):
        p.line([(w * x, h * 0.15), (w * x, h * 0.85)], darker(col, 0.8), lw)


def strip(p, col):
    """A pill-shaped bar the buttons sit on: light, with a soft inner edge."""
    w, h, lw = p.w, p.h, p.lw
    r = min(w, h) / 2 - lw
    p.rrect(lw, lw, w - 2 * lw, h - 2 * lw, r=r)
    p.paint(col, alpha=1.0, rim_colour=(200, 190, 230))
    p.rrect(lw * 3, lw * 3, w - 6 * lw, h - 6 * lw, r=r - 2 * lw)
    p.rgb(mixed(col, (230, 225, 250), 0.5))
    p.cr.fill()


def board(p, col):
    """A panel: a rounded board with a darker rim and an inner line."""
    w, h, lw = p.w, p.h, max(3, p.lw)
    r = min(w, h) * 0.12
    p.rrect(lw, lw, w - 2 * lw, h - 2 * lw, r=r)
    p.paint(col, lw=lw * 1.6, rim_colour=darker((255, 183, 122), 0.8))
    p.rrect(lw * 5, lw * 5, w - 10 * lw, h - 10 * lw, r=r * 0.8)
    p.rgb(darker(col, 0.92))
    p.cr.set_line_width(lw)
    p.cr.set_dash([lw * 3, lw * 2])
    p.cr.stroke()
    p.cr.set_dash([])
