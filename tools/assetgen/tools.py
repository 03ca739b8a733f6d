"""Looks of tools, clothes, jewellery and small props: comb, brushes, powder puff, spoon, pencil,
wiper, hose, phone, clock, bell, key, money, bag, hat, shoes, dresses, necklaces, glasses, the
hint hand, balloons, bunting, music notes, the bird.
"""
import math

from .canvas import darker, lighter

WHITE = (255, 255, 255)
INK = (58, 49, 83)
SKIN = (255, 214, 176)
GOLD = (255, 200, 70)
WOOD = (214, 160, 104)


def comb(p, col):
    w, h, lw = p.w, p.h, p.lw
    p.rrect(lw, lw, w - 2 * lw, h * 0.38, r=h * 0.16)
    p.paint(col)
    teeth = max(6, int(w // 12))
    step = (w - 4 * lw) / teeth
    for i in range(teeth):
        x = 2 * lw + i * step + step * 0.2
        p.rrect(x, h * 0.3, step * 0.55, h * 0.7 - lw, r=step * 0.25)
        p.paint(col, lw=max(1.0, lw * 0.5))


def brush(p, col, kind="tooth"):
    """A brush standing up: a handle and a head of bristles at the top."""
    w, h, lw = p.w, p.h, p.lw
    if kind == "tooth":
        p.rrect(w * 0.3, h * 0.22, w * 0.4, h * 0.78 - lw, r=w * 0.2)
        p.paint(col)
        p.rrect(w * 0.12, lw, w * 0.76, h * 0.22, r=w * 0.1)
        p.paint(WHITE, rim_colour=(150, 190, 220))
        return
    p.rrect(w * 0.35, h * 0.35, w * 0.3, h * 0.65 - lw, r=w * 0.15)
    p.paint(WOOD)
    p.rrect(w * 0.28, h * 0.3, w * 0.44, h * 0.1, r=3)
    p.paint((190, 195, 210))
    p.cr.move_to(w * 0.28, h * 0.32)
    p.cr.curve_to(lw, h * 0.1, w * 0.4, lw, w * 0.5, lw)
    p.cr.curve_to(w * 0.6, lw, w - lw, h * 0.1, w * 0.72, h * 0.32)
    p.cr.close_path()
    p.paint(col)


def powder(p, col):
    w, h, lw = p.w, p.h, p.lw
    r = min(w, h) / 2 - lw
    p.ellipse(w / 2, h / 2, r, r)
    p.paint(col)
    p.ellipse(w / 2, h / 2, r * 0.7, r * 0.7)
    p.rgb(lighter(col, 0.5))
    p.cr.fill()
    p.rrect(w / 2 - r * 0.45, h / 2 - r * 0.12, r * 0.9, r * 0.24, r=r * 0.12)
    p.paint(WHITE, lw=1.5)


def spoon(p, col):
    w, h, lw = p.w, p.h, p.lw
    p.rrect(w / 2 - w * 0.14, h * 0.3, w * 0.28, h * 0.7 - lw, r=w * 0.14)
    p.paint(col)
    p.ellipse(w / 2, h * 0.17, w / 2 - lw, h * 0.16)
    p.paint(col)
    p.shine(w * 0.42, h * 0.13, w * 0.12, h * 0.06)


def pencil(p, col):
    w, h, lw = p.w, p.h, p.lw
    if w >= h:
        p.poly([(lw, h / 2), (w * 0.2, lw), (w - lw, lw), (w - lw, h - lw), (w * 0.2, h - lw)])
        p.paint(col)
        p.poly([(lw, h / 2), (w * 0.2, lw), (w * 0.2, h - lw)])
        p.paint((250, 220, 170))
        return
    p.poly([(w / 2, h - lw), (lw, h * 0.8), (lw, lw), (w - lw, lw), (w - lw, h * 0.8)])
    p.paint(col)
    p.poly([(w / 2, h - lw), (lw, h * 0.8), (w - lw, h * 0.8)])
    p.paint((250, 220, 170))
    p.rrect(lw, lw, w - 2 * lw, h * 0.1, r=3)
    p.paint((255, 160, 180))


def wiper(p, col):
    w, h, lw = p.w, p.h, p.lw
    p.rrect(w / 2 - w * 0.08, lw, w * 0.16, h * 0.8, r=w * 0.08)
    p.paint(WOOD)
    p.rrect(lw, h * 0.78, w - 2 * lw, h * 0.22 - lw, r=h * 0.05)
    p.paint(col)
    p.rrect(lw, h * 0.93, w - 2 * lw, h * 0.07 - lw, r=3)
    p.paint(INK)


def hose(p, col):
    w, h, lw = p.w, p.h, p.lw
    p.cr.new_path()
    p.ellipse(w * 0.42, h * 0.55, w * 0.33, h * 0.38)
    p.rgb(col)
    p.cr.set_line_width(h * 0.14)
    p.cr.stroke()
    p.ellipse(w * 0.42, h * 0.55, w * 0.18, h * 0.2)
    p.rgb(darker(col, 0.85))
    p.cr.set_line_width(h * 0.12)
    p.cr.stroke()
    p.rrect(w * 0.72, h * 0.1, w * 0.26, h * 0.2, r=h * 0.06)
    p.paint((190, 195, 210))


def phone(p, col, screen=None):
    w, h, lw = p.w, p.h, p.lw
    p.rrect(lw, lw, w - 2 * lw, h - 2 * lw, r=min(w, h) * 0.18)
    p.paint(INK if screen is None else col)
    p.rrect(w * 0.12, h * 0.1, w * 0.76, h * 0.74, r=4)
    p.paint(screen or (143, 211, 244), lw=1)
    p.ellipse(w / 2, h * 0.92, min(w, h) * 0.05, min(w, h) * 0.05)
    p.paint(WHITE, lw=1)


def clock(p, col):
    """A clock face: the coloured case, a white dial with twelve marks; the hands are their own
    picture, drawn over the centre."""
    w, h, lw = p.w, p.h, p.lw
    r = min(w, h) / 2 - lw
    for x in (0.22, 0.78):
        p.ellipse(w * x, h * 0.15, r * 0.25, r * 0.22)
        p.paint(col)
    p.ellipse(w / 2, h / 2, r, r)
    p.paint(col)
    p.ellipse(w / 2, h / 2, r * 0.78, r * 0.78)
    p.paint(WHITE, lw=lw * 0.6)
    for i in range(12):
        a = i * math.pi / 6
        k = 0.6 if i % 3 else 0.52
        p.line([(w / 2 + r * k * math.cos(a), h / 2 + r * k * math.sin(a)),
                (w / 2 + r * 0.7 * math.cos(a), h / 2 + r * 0.7 * math.sin(a))], INK, max(1.5, r / 20))
    p.ellipse(w / 2, h / 2, r * 0.08, r * 0.08)
    p.paint(INK, rim=False)


def clock_hand(p, col):
    w, h = p.w, p.h
    p.rrect(w * 0.15, 0.5, w * 0.7, h - 1, r=w * 0.35)
    p.paint(col, rim=False)


def ring_marks(p, col):
    """The ringing marks: short curved strokes on both sides."""
    w, h = p.w, p.h
    lw = max(2.5, h / 8)
    for side in (-1, 1):
        for k in (0.18, 0.32):
            p.cr.new_path()
            cx = w / 2 + side * w * 0.05
            a0, a1 = (-0.6, 0.6) if side > 0 else (math.pi - 0.6, math.pi + 0.6)
            p.cr.arc(cx, h / 2, w * k, a0, a1)
            p.rgb(darker(col, 0.75))
            p.cr.set_line_width(lw)
            p.cr.stroke()


def zzz(p, col):
    w, h = p.w, p.h
    for i, s in enumerate((0.5, 0.38, 0.28)):
        x = w * (0.12 + 0.3 * i)
        y = h * (0.9 - 0.3 * i)
        sz = h * s
        p.line([(x, y - sz), (x + sz, y - sz), (x, y), (x + sz, y)], INK, max(2, sz / 5))


def bell(p, col):
    w, h, lw = p.w, p.h, p.lw
    p.cr.move_to(w * 0.1, h * 0.78)
    p.cr.curve_to(w * 0.2, h * 0.7, w * 0.15, h * 0.2, w / 2, h * 0.18)
    p.cr.curve_to(w * 0.85, h * 0.2, w * 0.8, h * 0.7, w * 0.9, h * 0.78)
    p.cr.close_path()
    p.paint(GOLD)
    p.ellipse(w / 2, h * 0.85, w * 0.1, h * 0.08)
    p.paint(GOLD)
    p.ellipse(w / 2, h * 0.12, w * 0.06, h * 0.06)
    p.paint(GOLD)


def key(p, col):
    """A key: a round bow with a hole, the shaft and its bit, along the longer side."""
    w, h, lw = p.w, p.h, p.lw
    upright = h > w
    long_, short = (h, w) if upright else (w, h)
    r = short * 0.42

    def at(along, across):  # along the key from the bow, across from its middle line
        return (w / 2 + across, along) if upright else (along, h / 2 + across)
    p.ellipse(*at(r + lw, 0), r, r)
    p.paint(GOLD)
    p.ellipse(*at(r + lw, 0), r * 0.4, r * 0.4)
    p.cr.set_operator(0)
    p.cr.fill()
    p.cr.set_operator(2)
    x0, y0 = at(r * 1.9, -short * 0.1)
    x1, y1 = at(long_ - lw, short * 0.1)
    p.rrect(min(x0, x1), min(y0, y1), abs(x1 - x0), abs(y1 - y0), r=2)
    p.paint(GOLD)
    x0, y0 = at(long_ * 0.72, 0)
    x1, y1 = at(long_ * 0.86, short * 0.35)
    p.rrect(min(x0, x1), min(y0, y1), abs(x1 - x0), abs(y1 - y0), r=2)
    p.paint(GOLD)


def money(p, col):
    w, h, lw = p.w, p.h, p.lw
    p.rrect(lw, lw, w - 2 * lw, h - 2 * lw, r=6)
    p.paint(col)
    p.ellipse(w / 2, h / 2, h * 0.28, h * 0.28)
    p.paint(lighter(col, 0.5))
    for x in (0.15, 0.85):
        p.ellipse(w * x, h / 2, h * 0.1, h * 0.1)
        p.paint(lighter(col, 0.5), lw=1)


def price_tag(p, col):
    w, h, lw = p.w, p.h, p.lw
    p.poly([(lw, h / 2), (h * 0.45, lw), (w - lw, lw), (w - lw, h - lw), (h * 0.45, h - lw)])
    p.paint(col)
    p.ellipse(h * 0.45, h / 2, h * 0.08, h * 0.08)
    p.paint(WHITE, lw=1)
    return (h * 0.6, lw * 2, w - h * 0.6 - lw * 3, h - lw * 4)


def bag(p, col, basket=False):
    w, h, lw = p.w, p.h, p.lw
    top = h * (0.35 if basket else 0.3)
    p.cr.new_path()
    p.cr.arc(w / 2, top, min(w * 0.3, top - lw), math.pi, 2 * math.pi)
    p.rgb(darker(col, 0.75))
    p.cr.set_line_width(max(3, lw * 1.3))
    p.cr.stroke()
    if basket:
        p.poly([(lw, top), (w - lw, top), (w * 0.88, h - lw), (w * 0.12, h - lw)])
        p.paint(col)
        for i in range(1, 5):
            x = w * i / 5
            p.line([(x, top + 4), (x, h - lw * 2)], darker(col, 0.8), lw * 0.7)
        return
    p.rrect(lw, top, w - 2 * lw, h - top - lw, r=min(w, h) * 0.14)
    p.paint(col)
    p.ellipse(w / 2, top + (h - top) * 0.4, min(w, h) * 0.1, min(w, h) * 0.1)
    p.paint(GOLD, lw=1)


def hat(p, col):
    w, h, lw = p.w, p.h, p.lw
    p.ellipse(w / 2, h * 0.75, w / 2 - lw, h * 0.2)
    p.paint(col)
    p.cr.move_to(w * 0.22, h * 0.75)
    p.cr.curve_to(w * 0.22, lw, w * 0.78, lw, w * 0.78, h * 0.75)
    p.cr.close_path()
    p.paint(col)
    p.rrect(w * 0.22, h * 0.55, w * 0.56, h * 0.14, r=3)
    p.paint(lighter(col, 0.5))


def cap(p, col):
    w, h, lw = p.w, p.h, p.lw
    p.poly([(w / 2, lw), (w - lw * 2, h * 0.85), (lw * 2, h * 0.85)])
    p.paint(col)
    p.ellipse(w / 2, lw * 2, min(w, h) * 0.08, min(w, h) * 0.08)
    p.paint((255, 211, 110))
    p.rrect(lw, h * 0.8, w - 2 * lw, h * 0.2 - lw, r=h * 0.08)
    p.paint(WHITE)


def shoe(p, col):
    w, h, lw = p.w, p.h, p.lw
    p.cr.move_to(lw, h * 0.2)
    p.cr.line_to(w * 0.4, h * 0.2)
    p.cr.curve_to(w * 0.55, h * 0.45, w - lw, h * 0.45, w - lw, h * 0.75)
    p.cr.line_to(w - lw, h - lw)
    p.cr.line_to(lw, h - lw)
    p.cr.close_path()
    p.paint(col)
    p.rrect(lw, h * 0.82, w - 2 * lw, h * 0.18 - lw, r=3)
    p.paint(darker(col, 0.6))


def dress(p, col):
    """A dress on its own: straps, a fitted top, a flared skirt with a hem band."""
    w, h, lw = p.w, p.h, p.lw
    cr = p.cr
    cr.move_to(w * 0.3, lw)
    cr.line_to(w * 0.38, lw)
    cr.line_to(w * 0.42, h * 0.12)
    cr.line_to(w * 0.58, h * 0.12)
    cr.line_to(w * 0.62, lw)
    cr.line_to(w * 0.7, lw)
    cr.line_to(w * 0.7, h * 0.4)
    cr.line_to(w - lw, h - lw)
    cr.line_to(lw, h - lw)
    cr.line_to(w * 0.3, h * 0.4)
    cr.close_path()
    p.paint(col)
    p.rrect(w * 0.28, h * 0.36, w * 0.44, h * 0.07, r=3)
    p.paint(lighter(col, 0.5), lw=1)
    p.line([(w * 0.08, h * 0.9), (w * 0.92, h * 0.9)], lighter(col, 0.55), max(2, lw))


def top_piece(p, col):
    """The upper part of an outfit: a shirt with short sleeves."""
    w, h, lw = p.w, p.h, p.lw
    p.poly([(w * 0.3, lw), (w * 0.42, lw), (w / 2, h * 0.18), (w * 0.58, lw), (w * 0.7, lw),
            (w - lw, h * 0.3), (w * 0.85, h * 0.5), (w * 0.78, h * 0.42), (w * 0.78, h - lw),
            (w * 0.22, h - lw), (w * 0.22, h * 0.42), (w * 0.15, h * 0.5), (lw, h * 0.3)])
    p.paint(col)
    for y in (0.5, 0.7):
        p.ellipse(w / 2, h * y, 3, 3)
        p.paint(WHITE, lw=1)


def necklace(p, col, big=False):
    w, h, lw = p.w, p.h, p.lw
    p.cr.new_path()
    p.cr.save()
    p.cr.translate(w / 2, lw * 2)
    p.cr.scale(w / 2 - lw * 2, h * 0.55)
    p.cr.arc(0, 0, 1, 0.1, math.pi - 0.1)
    p.cr.restore()
    p.rgb(GOLD)
    p.cr.set_line_width(max(2, lw * 0.8))
    p.cr.stroke()
    n = 9
    for i in range(n):
        a = 0.2 + (math.pi - 0.4) * i / (n - 1)
        p.ellipse(w / 2 + (w / 2 - lw * 2) * math.cos(a), lw * 2 + h * 0.55 * math.sin(a),
                  max(2, w * 0.03), max(2, w * 0.03))
        p.paint(WHITE, lw=1, rim_colour=darker(col, 0.6))
    r = min(w, h) * 0.17
    p.heart(w / 2, h - r * 1.1 - lw, r)
    p.paint(col)


def hint_hand(p, col):
    """The hint hand: a fist with the index finger pointing up-left, so its tip (at a quarter
    of the width, near the top) marks the spot and the hand stays below and to the right."""
    w, h, lw = p.w, p.h, max(1.5, p.lw * 0.8)
    tip_x = w * 0.25
    p.rrect(tip_x - w * 0.12, lw, w * 0.24, h * 0.55, r=w * 0.12)
    p.paint(SKIN, lw=lw, rim_colour=INK)
    p.rrect(w * 0.12, h * 0.4, w * 0.8, h * 0.58 - lw, r=w * 0.22)
    p.paint(SKIN, lw=lw, rim_colour=INK)
    for i in range(3):
        y = h * (0.5 + 0.14 * i)
        p.line([(w * 0.62, y), (w * 0.86, y)], darker(SKIN, 0.75), lw)
    p.rrect(w * 0.05, h * 0.55, w * 0.28, h * 0.16, r=h * 0.08)
    p.paint(SKIN, lw=lw, rim_colour=INK)
    p.rrect(tip_x - w * 0.08, lw * 2, w * 0.16, h * 0.1, r=w * 0.06)
    p.rgb((255, 240, 230))
    p.cr.fill()


def balloons(p, col):
    w, h, lw = p.w, p.h, p.lw
    colours = ((255, 140, 122), (143, 211, 244), (255, 211, 110))
    for i, c in enumerate(colours):
        x = w * (0.25 + 0.25 * i)
        y = h * (0.3 if i == 1 else 0.38)
        p.line([(x, y + h * 0.2), (w / 2, h - lw)], INK, 1.5)
        p.ellipse(x, y, w * 0.17, h * 0.22)
        p.paint(c)
        p.shine(x - w * 0.05, y - h * 0.08, w * 0.04, h * 0.05, 0.6)


def bunting(p, col):
    """A line of little flags: the garland and the opening's flags."""
    w, h = p.w, p.h
    p.cr.move_to(2, 3)
    p.cr.curve_to(w / 3, h * 0.35, 2 * w / 3, h * 0.35, w - 2, 3)
    p.rgb(INK)
    p.cr.set_line_width(2)
    p.cr.stroke()
    colours = ((255, 140, 122), (255, 211, 110), (127, 219, 182), (143, 211, 244), (184, 161, 227))
    n = max(4, int(w // 36))
    for i in range(n):
        t = (i + 0.5) / n
        x = w * t
        y = 3 + 4 * (h * 0.35 - 3) * t * (1 - t) * 0.75
        fw = w / n * 0.38
        p.poly([(x - fw, y), (x + fw, y), (x, min(h - 2, y + h * 0.62))])
        p.paint(colours[i % len(colours)], lw=1.2)


def note(p, col):
    w, h = p.w, p.h
    p.ellipse(w * 0.35, h * 0.78, w * 0.28, h * 0.17)
    p.paint(col, rim=False)
    p.rrect(w * 0.55, h * 0.05, w * 0.12, h * 0.75, r=2)
    p.paint(col, rim=False)
    p.poly([(w * 0.6, h * 0.05), (w * 0.95, h * 0.2), (w * 0.95, h * 0.35), (w * 0.6, h * 0.22)])
    p.paint(col, rim=False)


def bird(p, col):
    w, h = p.w, p.h
    p.cr.move_to(1, h * 0.3)
    p.cr.curve_to(w * 0.25, 1, w * 0.4, h * 0.2, w / 2, h * 0.6)
    p.cr.curve_to(w * 0.6, h * 0.2, w * 0.75, 1, w - 1, h * 0.3)
    p.rgb(col)
    p.cr.set_line_width(max(2, h / 5))
    p.cr.stroke()


def disc_record(p, col):
    w, h = p.w, p.h
    p.ellipse(w / 2, h / 2, w / 2 - 1, h / 2 - 1)
    p.paint(col, rim=False)
    p.ellipse(w / 2, h / 2, w * 0.15, h * 0.15)
    p.paint((255, 140, 122), rim=False)


def horn(p, col):
    w, h, lw = p.w, p.h, p.lw
    p.poly([(w * 0.1, h * 0.1), (w - lw, h * 0.3), (w - lw, h * 0.7), (w * 0.1, h * 0.9)])
    p.cr.new_path()
    p.cr.move_to(lw, h * 0.45)
    p.cr.curve_to(w * 0.5, h * 0.4, w * 0.7, lw, w - lw, lw)
    p.cr.line_to(w - lw, h - lw)
    p.cr.curve_to(w * 0.7, h - lw, w * 0.5, h * 0.6, lw, h * 0.55)
    p.cr.close_path()
    p.paint(col)
    p.ellipse(w - lw * 3, h / 2, lw * 2, h / 2 - lw * 2)
    p.paint(darker(col, 0.8), lw=1)


def swim_ring(p, col):
    w, h, lw = p.w, p.h, p.lw
    p.ellipse(w / 2, h / 2, w / 2 - lw, h / 2 - lw)
    p.paint(col)
    for i in range(4):
        a0 = i * math.pi / 2
        p.cr.move_to(w / 2, h / 2)
        p.cr.save()
        p.cr.translate(w / 2, h / 2)
        p.cr.scale(w / 2 - lw * 1.5, h / 2 - lw * 1.5)
        p.cr.arc(0, 0, 1, a0, a0 + math.pi / 4)
        p.cr.restore()
        p.cr.close_path()
        p.rgb(WHITE)
        p.cr.fill()
    p.ellipse(w / 2, h / 2, w * 0.22, h * 0.22)
    p.cr.set_operator(0)
    p.cr.fill()
    p.cr.set_operator(2)
    p.ellipse(w / 2, h / 2, w * 0.22, h * 0.22)
    p.rgb(darker(col))
    p.cr.set_line_width(lw)
    p.cr.stroke()


def jewel_box(p, col):
    """The jewellery box: a chest with a gold band and a heart lock."""
    w, h, lw = p.w, p.h, p.lw
    p.rrect(lw, h * 0.1, w - 2 * lw, h * 0.9 - lw, r=min(w, h) * 0.15)
    p.paint(col)
    p.rrect(lw, h * 0.1, w - 2 * lw, h * 0.14, r=6)
    p.paint(GOLD)
    p.heart(w / 2, h * 0.32, min(w, h) * 0.1)
    p.paint(GOLD, lw=1.5)


def jewel_lid(p, col):
    w, h, lw = p.w, p.h, p.lw
    p.cr.move_to(lw, h - lw)
    p.cr.curve_to(lw, lw, w - lw, lw, w - lw, h - lw)
    p.cr.close_path()
    p.paint(col)
    p.star(w / 2, h * 0.55, h * 0.3)
    p.paint(GOLD, lw=1.5)


def phone_call(p, col):
    """The phone ringing with a call: a green screen with a white handset and a caller's face."""
    import math as m
    phone(p, col, (127, 219, 182))
    w, h = p.w, p.h
    r = min(w, h) * 0.22
    p.ellipse(w / 2, h * 0.32, r, r)
    p.paint(SKIN, lw=1.5, rim_colour=INK)
    p.cr.new_path()
    p.cr.arc(w / 2, h * 0.58, r * 1.1, m.radians(200), m.radians(340))
    p.rgb(WHITE)
    p.cr.set_line_width(max(3, r * 0.5))
    p.cr.stroke()


def gramophone(p, col):
    """The gramophone's box: a wooden case with a turntable and a crank."""
    w, h, lw = p.w, p.h, p.lw
    p.rrect(lw, h * 0.35, w - 2 * lw, h * 0.65 - lw, r=min(w, h) * 0.12)
    p.paint(col)
    p.ellipse(w / 2, h * 0.33, w * 0.38, h * 0.14)
    p.paint((70, 60, 80))
    p.ellipse(w / 2, h * 0.33, w * 0.08, h * 0.04)
    p.paint((255, 140, 122), lw=1)
    p.line([(w * 0.9, h * 0.65), (w - lw, h * 0.45)], darker(col, 0.6), lw * 1.2)
