"""Looks of the remaining props and surfaces: bowls, pans, plates, trays, tins, a cake stand, the
stove's knob and flame, the toaster's lever, the pool and its dirty water, the shop's shelves,
sign and thought bubbles, the menu, speech bubbles, towels, wax, the splash podium.
"""
import math

from .canvas import darker, lighter

WHITE = (255, 255, 255)
INK = (58, 49, 83)
METAL = (190, 195, 210)


def bowl(p, col):
    w, h, lw = p.w, p.h, p.lw
    p.cr.move_to(lw, h * 0.25)
    p.cr.curve_to(lw, h * 0.9, w * 0.25, h - lw, w / 2, h - lw)
    p.cr.curve_to(w * 0.75, h - lw, w - lw, h * 0.9, w - lw, h * 0.25)
    p.cr.close_path()
    p.paint(col)
    p.ellipse(w / 2, h * 0.25, w / 2 - lw, h * 0.12)
    p.paint(lighter(col, 0.4))
    p.shine(w * 0.3, h * 0.55, w * 0.06, h * 0.12, 0.4)


def pan(p, col):
    w, h, lw = p.w, p.h, p.lw
    p.rrect(w * 0.62, h / 2 - h * 0.09, w * 0.38 - lw, h * 0.18, r=h * 0.09)
    p.paint((120, 80, 60))
    r = min(w * 0.32, h / 2 - lw)
    p.ellipse(w * 0.34, h / 2, r, r * 0.9)
    p.paint((80, 80, 95))
    p.ellipse(w * 0.34, h / 2, r * 0.8, r * 0.7)
    p.rgb((110, 110, 125))
    p.cr.fill()


def plate(p, col):
    w, h, lw = p.w, p.h, max(1.0, min(p.lw, p.h / 8))
    p.ellipse(w / 2, h / 2, w / 2 - lw, h / 2 - lw)
    p.paint(WHITE, lw=lw, rim_colour=(190, 190, 215))
    p.ellipse(w / 2, h / 2, w * 0.32, h * 0.3)
    p.rgb((236, 236, 246))
    p.cr.fill()


def tray(p, col):
    w, h, lw = p.w, p.h, p.lw
    p.rrect(lw, h * 0.2, w - 2 * lw, h * 0.7, r=h * 0.3)
    p.paint(METAL)
    for x in (0.04, 0.96):
        p.ellipse(w * x + (lw if x < 0.5 else -lw), h * 0.5, w * 0.03, h * 0.2)
        p.paint(darker(METAL, 0.85))


def tin(p, col):
    w, h, lw = p.w, p.h, p.lw
    p.poly([(lw, h * 0.2), (w - lw, h * 0.2), (w * 0.92, h - lw), (w * 0.08, h - lw)])
    p.paint(col)
    p.rrect(lw, h * 0.12, w - 2 * lw, h * 0.18, r=h * 0.08)
    p.paint(lighter(col, 0.4))


def batter(p, col):
    w, h, lw = p.w, p.h, p.lw
    p.blob([(lw, h * 0.6), (w * 0.25, h * 0.25), (w / 2, h * 0.35), (w * 0.75, h * 0.2),
            (w - lw, h * 0.6), (w / 2, h - lw)])
    p.paint((250, 225, 170), rim_colour=(220, 180, 120))


def stand(p, col):
    w, h, lw = p.w, p.h, p.lw
    p.rrect(lw, lw, w - 2 * lw, h * 0.45, r=h * 0.2)
    p.paint(WHITE, rim_colour=(190, 190, 215))
    p.rrect(w * 0.4, h * 0.4, w * 0.2, h * 0.6 - lw, r=4)
    p.paint(WHITE, rim_colour=(190, 190, 215))


def knob(p, col):
    w, h, lw = p.w, p.h, p.lw
    r = min(w, h) / 2 - lw
    p.ellipse(w / 2, h / 2, r, r)
    p.paint(col)
    p.rrect(w / 2 - r * 0.18, h / 2 - r * 0.85, r * 0.36, r * 1.7, r=r * 0.15)
    p.paint(WHITE, lw=1)


def flame(p, col):
    w, h = p.w, p.h
    for scale, c in ((1.0, (255, 150, 60)), (0.6, (255, 220, 90))):
        p.cr.move_to(w / 2, h * (1 - 0.98 * scale))
        p.cr.curve_to(w * (0.5 + 0.5 * scale), h * 0.5, w * (0.5 + 0.45 * scale), h - 2, w / 2, h - 2)
        p.cr.curve_to(w * (0.5 - 0.45 * scale), h - 2, w * (0.5 - 0.5 * scale), h * 0.5, w / 2,
                      h * (1 - 0.98 * scale))
        p.cr.close_path()
        p.paint(c, rim=scale == 1.0, lw=1.5)


def lever(p, col):
    w, h, lw = p.w, p.h, p.lw
    p.rrect(lw, lw, w - 2 * lw, h - 2 * lw, r=min(w, h) * 0.35)
    p.paint(INK)


def water_patch(p, col, dirty=False):
    """The pool: a tiled rim around water, or the dirty water with floating leaves."""
    w, h, lw = p.w, p.h, p.lw
    p.rrect(lw, lw, w - 2 * lw, h - 2 * lw, r=min(w, h) * 0.18)
    p.paint(col)
    if dirty:
        for i in range(7):
            x, y = w * ((i * 37) % 90 + 5) / 100, h * ((i * 53) % 80 + 10) / 100
            p.ellipse(x, y, w * 0.03, h * 0.05)
            p.paint((120, 160, 60), lw=1)
        return
    tile = max(20, int(min(w, h) / 8))
    for x in range(tile, w, tile):
        p.line([(x, lw), (x, h * 0.08)], darker(col, 0.85), 1.5)
        p.line([(x, h - h * 0.08), (x, h - lw)], darker(col, 0.85), 1.5)


def shelves(p, col):
    w, h, lw = p.w, p.h, p.lw
    p.rrect(lw, lw, w - 2 * lw, h - 2 * lw, r=12)
    p.paint(col)
    p.rrect(lw * 3, lw * 3, w - 6 * lw, h - 6 * lw, r=8)
    p.rgb(lighter(col, 0.45))
    p.cr.fill()


def sign(p, col):
    w, h, lw = p.w, p.h, p.lw
    p.rrect(lw, lw, w - 2 * lw, h - 2 * lw, r=h * 0.35)
    p.paint(col, lw=lw * 1.2)
    return (h * 0.4, h * 0.15, w - h * 0.8, h * 0.7)


def bubble(p, col, thought=False):
    w, h, lw = p.w, p.h, p.lw
    if thought:
        pts = []
        for i in range(10):
            a = i * math.pi / 5
            pts.append((w / 2 + (w / 2 - lw * 3) * 0.82 * math.cos(a), h / 2 + (h / 2 - lw * 3) * 0.82 * math.sin(a)))
        for x, y in pts:
            p.ellipse(x, y, w * 0.16, h * 0.16)
        p.ellipse(w / 2, h / 2, w * 0.38, h * 0.38)
        p.cr.set_fill_rule(0)
        p.rgb(WHITE)
        p.cr.fill()
        return
    p.rrect(lw, lw, w - 2 * lw, h * 0.78, r=h * 0.3)
    p.paint(WHITE, rim_colour=(190, 190, 215))
    p.poly([(w * 0.25, h * 0.76), (w * 0.4, h * 0.76), (w * 0.22, h - lw)])
    p.paint(WHITE, rim_colour=(190, 190, 215))
    for i in range(3):
        p.ellipse(w * (0.35 + 0.15 * i), h * 0.4, h * 0.06, h * 0.06)
        p.rgb((190, 190, 215))
        p.cr.fill()


def menu(p, col, page=False):
    w, h, lw = p.w, p.h, p.lw
    p.rrect(lw, lw, w - 2 * lw, h - 2 * lw, r=10)
    p.paint(WHITE if page else col, rim_colour=darker(col, 0.7))
    if page:
        return
    p.rrect(w * 0.12, h * 0.1, w * 0.76, h * 0.8, r=6)
    p.paint(WHITE, lw=1)
    return (w * 0.15, h * 0.12, w * 0.7, h * 0.25)


def note_line(p, col):
    p.line([(2, p.h / 2), (p.w - 2, p.h / 2)], INK, max(1.5, p.h / 3))


def towel(p, col):
    w, h, lw = p.w, p.h, p.lw
    p.rrect(lw, lw, w - 2 * lw, h - 2 * lw, r=min(w, h) * 0.2)
    p.paint(col)
    for y in (0.2, 0.8):
        p.line([(w * 0.08, h * y), (w * 0.92, h * y)], WHITE, lw * 1.4)


def wax(p, col):
    w, h, lw = p.w, p.h, p.lw
    r = min(w, h) / 2 - lw
    p.ellipse(w / 2, h / 2, r, r)
    p.paint(METAL)
    p.ellipse(w / 2, h / 2, r * 0.78, r * 0.78)
    p.paint(col, lw=1.5)
    p.shine(w * 0.4, h * 0.4, r * 0.2, r * 0.12, 0.6)


def podium(p, col):
    w, h, lw = p.w, p.h, p.lw
    p.rrect(lw, lw, w - 2 * lw, h - 2 * lw, r=h * 0.45)
    p.paint(col)
    p.rrect(w * 0.1, h * 0.2, w * 0.8, h * 0.2, r=h * 0.1)
    p.rgb(lighter(col, 0.4))
    p.cr.fill()


def idea(p, col):
    """A light bulb: the girls' idea."""
    w, h, lw = p.w, p.h, p.lw
    r = min(w * 0.4, h * 0.32)
    p.ellipse(w / 2, r + lw, r, r)
    p.paint((255, 230, 110))
    p.rrect(w / 2 - r * 0.45, r * 1.8, r * 0.9, h - r * 1.8 - lw, r=4)
    p.paint(METAL)
    for i in range(3):
        a = math.pi * (1.15 + 0.35 * i)
        p.line([(w / 2 + r * 1.15 * math.cos(a), r + lw + r * 1.15 * math.sin(a)),
                (w / 2 + r * 1.4 * math.cos(a), r + lw + r * 1.4 * math.sin(a))], (255, 200, 60), 2)


def machine(p, col):
    """The ice-cream machine: a box with a nozzle and a cone holder."""
    w, h, lw = p.w, p.h, p.lw
    p.rrect(lw, lw, w - 2 * lw, h * 0.7, r=min(w, h) * 0.12)
    p.paint(col)
    p.rrect(w * 0.4, h * 0.7, w * 0.2, h * 0.12, r=4)
    p.paint(METAL)
    p.rrect(w * 0.1, h * 0.9, w * 0.8, h * 0.1 - lw, r=4)
    p.paint(METAL)
    for i in range(3):
        p.ellipse(w * (0.3 + 0.2 * i), h * 0.2, min(w, h) * 0.07, min(w, h) * 0.07)
        p.paint(((255, 140, 122), (255, 211, 110), (143, 211, 244))[i])


def notepad(p, col):
    """The waiter's order pad: a white page with ruled lines under a spiral top."""
    w, h, lw = p.w, p.h, p.lw
    p.rrect(lw, lw * 2, w - 2 * lw, h - 3 * lw, r=6)
    p.paint(WHITE, rim_colour=(190, 190, 215))
    for i in range(1, 6):
        y = h * (0.15 + 0.15 * i)
        p.line([(w * 0.12, y), (w * 0.88, y)], (200, 215, 240), 1.5)
    for i in range(5):
        p.ellipse(w * (0.2 + 0.15 * i), lw * 2.5, max(2, w * 0.03), max(2, w * 0.03))
        p.paint((160, 160, 175), lw=1)
