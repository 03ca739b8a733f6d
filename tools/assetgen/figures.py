"""Looks of the children's parts: faces with eyes, cheeks and a smile, hair, separate eyes and
mouths, bodies in clothes, arms with hands, legs with shoes.

Each look fills its picture's box the way the scene files place it (a face's eyes sit where the
blinking eyes picture goes over it); `col` is the picture's colour from the size table, used for
clothes and hair, while skin keeps one tone across the game.
"""
import math

from .canvas import darker, lighter

SKIN = (255, 214, 176)
CHEEK = (255, 160, 160)
INK = (58, 49, 83)
WHITE = (255, 255, 255)


def face(p, col, eyes=True, mouth=True, ears=False, crop=None):
    """A round face filling the box; eyes at 47 % of the height, the smile at 70 %; `crop`, a
    hair colour, adds short hair on top."""
    w, h, lw = p.w, p.h, p.lw
    if ears:
        for x in (lw + w * 0.06, w - lw - w * 0.06):
            p.ellipse(x, h * 0.52, w * 0.07, h * 0.1)
            p.paint(SKIN)
    rx, ry = w / 2 - lw - (w * 0.06 if ears else 0), h / 2 - lw
    p.ellipse(w / 2, h / 2, rx, ry)
    p.paint(SKIN)
    for x in (w * 0.27, w * 0.73):
        p.ellipse(x, h * 0.62, w * 0.08, h * 0.05)
        p.rgb(CHEEK, 0.7)
        p.cr.fill()
    if eyes:
        open_eyes(p, w / 2, h * 0.47, w * 0.2, max(2.5, h * 0.07))
    if mouth:
        smile(p, w / 2, h * 0.7, w * 0.13, h * 0.06)
    if crop is not None:
        cx, cy = w / 2, h / 2
        cr = p.cr
        cr.move_to(cx - rx, cy - ry * 0.1)
        cr.curve_to(cx - rx * 1.05, cy - ry * 1.25, cx + rx * 1.05, cy - ry * 1.25, cx + rx, cy - ry * 0.1)
        cr.curve_to(cx + rx * 0.7, cy - ry * 0.6, cx - rx * 0.2, cy - ry * 0.5, cx - rx, cy - ry * 0.1)
        cr.close_path()
        p.paint(crop)


def open_eyes(p, cx, cy, apart, r):
    for x in (cx - apart, cx + apart):
        p.ellipse(x, cy, r * 0.85, r)
        p.rgb(INK)
        p.cr.fill()
        p.ellipse(x + r * 0.3, cy - r * 0.35, r * 0.3, r * 0.3)
        p.rgb(WHITE)
        p.cr.fill()


def smile(p, cx, cy, half, depth, colour=(214, 74, 90)):
    cr = p.cr
    cr.move_to(cx - half, cy - depth * 0.3)
    cr.curve_to(cx - half * 0.5, cy + depth * 1.3, cx + half * 0.5, cy + depth * 1.3,
                cx + half, cy - depth * 0.3)
    cr.close_path()
    p.paint(colour, lw=max(1.2, p.lw * 0.6), rim_colour=INK)


def eyes_picture(p, col, closed=False):
    """Two eyes across the box: open (dark with a shine) or closed (two lashed arcs)."""
    w, h = p.w, p.h
    if closed:
        lw = max(2.0, min(h * 0.35, w * 0.05))
        for cx in (w * 0.25, w * 0.75):
            r = min(w * 0.2, h * 1.2)
            p.cr.new_path()
            p.cr.save()
            p.cr.translate(cx, lw)
            p.cr.scale(r * 0.8, max(1, h - 2 * lw))
            p.cr.arc_negative(0, 0, 1, math.pi, 0)
            p.cr.restore()
            p.rgb(INK)
            p.cr.set_line_width(lw)
            p.cr.stroke()
        return
    r = min(h / 2 - 1, w * 0.16)
    for cx in (w * 0.25, w * 0.75):
        p.ellipse(cx, h / 2, r * 0.9, r)
        p.paint(WHITE, lw=max(1.0, r * 0.18), rim_colour=INK)
        p.ellipse(cx, h / 2 + r * 0.1, r * 0.55, r * 0.7)
        p.rgb(INK)
        p.cr.fill()
        p.ellipse(cx + r * 0.2, h / 2 - r * 0.2, r * 0.2, r * 0.2)
        p.rgb(WHITE)
        p.cr.fill()


def mouth_picture(p, col, lips=(214, 74, 90)):
    """A smile filling the box, in `lips` colour with a darker line round it."""
    w, h = p.w, p.h
    lw = max(1.0, h / 8)
    cr = p.cr
    cr.move_to(lw, lw)
    cr.curve_to(w * 0.3, h - lw, w * 0.7, h - lw, w - lw, lw)
    cr.curve_to(w * 0.6, h * 0.45, w * 0.4, h * 0.45, lw, lw)
    cr.close_path()
    p.paint(lips, lw=lw, rim_colour=darker(lips, 0.6))


def brows(p, col, arch=0.5, weight=1.0):
    """Two eyebrows; `arch` 0 (flat) … 1 (high), `weight` scales their thickness."""
    w, h = p.w, p.h
    lw = max(2.0, min(h * 0.45, w * 0.06) * weight)
    top = lw / 2 + (h * 0.75 - lw / 2) * (1 - arch)
    for x0, x1 in ((w * 0.08, w * 0.4), (w * 0.6, w * 0.92)):
        p.cr.move_to(x0, h * 0.75)
        p.cr.curve_to(x0 + (x1 - x0) * 0.3, top, x0 + (x1 - x0) * 0.7, top, x1, h * 0.75)
        p.rgb(col if sum(col) < 300 else (90, 60, 40))
        p.cr.set_line_width(lw)
        p.cr.stroke()


def glasses(p, col, dark=False):
    w, h, lw = p.w, p.h, max(2.0, p.h / 9)
    r = min(h / 2 - lw, w * 0.21)
    for cx in (w * 0.27, w * 0.73):
        p.ellipse(cx, h / 2, r * 1.1, r)
        p.paint((40, 40, 60) if dark else (220, 240, 255), rim=True, lw=lw, rim_colour=col,
                alpha=0.9 if dark else 0.55)
    p.line([(w * 0.27 + r * 1.1, h / 2), (w * 0.73 - r * 1.1, h / 2)], col, lw)
    p.line([(lw, h / 2 - r * 0.3), (w * 0.27 - r * 1.1, h / 2)], col, lw)
    p.line([(w - lw, h / 2 - r * 0.3), (w * 0.73 + r * 1.1, h / 2)], col, lw)


def hair(p, col, kind="full"):
    """Hair as a soft blob with a few strands: "back" (behind the face, long), "fringe" (a band
    of bangs), "rough" (messy spikes), "full" (a cap with side locks and an open face)."""
    w, h, lw = p.w, p.h, p.lw
    shade = darker(col, 0.8)
    if kind == "fringe":
        pts = [(lw, h * 0.65), (w * 0.1, h * 0.2), (w * 0.5, lw), (w * 0.9, h * 0.2),
               (w - lw, h * 0.65), (w * 0.8, h * 0.55), (w * 0.7, h - lw), (w * 0.55, h * 0.6),
               (w * 0.4, h - lw), (w * 0.3, h * 0.6), (w * 0.2, h * 0.95)]
        p.poly(pts)
        p.paint(col)
        return
    if kind == "rough":  # bed-head: a tousled mop of round tufts, a few loose strands
        tufts = 9
        for i in range(tufts):
            a = math.pi * (1.0 + i / (tufts - 1))
            cx = w / 2 + (w / 2 - w * 0.12) * math.cos(a)
            cy = h * 0.95 + (h * 0.95 - h * 0.2) * math.sin(a)
            r = min(w, h) * (0.17 if i % 2 else 0.2)
            p.ellipse(cx, min(cy, h - r - lw), r, r)
            p.paint(col)
        p.rrect(w * 0.1, h * 0.4, w * 0.8, h * 0.6 - lw, r=h * 0.2)
        p.paint(col, rim=False)
        for i in range(4):
            x = w * (0.3 + 0.13 * i)
            p.cr.move_to(x, h * 0.35)
            p.cr.curve_to(x + w * 0.05, h * 0.5, x - w * 0.04, h * 0.65, x + w * 0.03, h * 0.85)
            p.rgb(shade)
            p.cr.set_line_width(lw * 0.7)
            p.cr.stroke()
        return
    if kind == "back":
        p.rrect(lw, lw, w - 2 * lw, h - 2 * lw, r=min(w, h) * 0.45)
        p.paint(col)
        for x in (w * 0.2, w * 0.8):
            p.line([(x, h * 0.45), (x, h * 0.9)], shade, lw * 0.7)
        return
    # full: a cap over the head with side locks; the face shows through the middle
    cr = p.cr
    cr.move_to(w * 0.08, h - lw)
    cr.curve_to(lw, h * 0.4, w * 0.2, lw, w / 2, lw)
    cr.curve_to(w * 0.8, lw, w - lw, h * 0.4, w * 0.92, h - lw)
    cr.line_to(w * 0.78, h - lw)
    cr.curve_to(w * 0.8, h * 0.6, w * 0.75, h * 0.45, w * 0.62, h * 0.4)
    cr.curve_to(w * 0.55, h * 0.5, w * 0.4, h * 0.5, w * 0.3, h * 0.42)
    cr.curve_to(w * 0.24, h * 0.5, w * 0.2, h * 0.7, w * 0.22, h - lw)
    cr.close_path()
    p.paint(col)
    p.shine(w * 0.35, h * 0.18, w * 0.12, h * 0.05, 0.3)


def body(p, col, kind="dress"):
    """A child's clothed body from the neck (top centre) down: a neck, a dress or a shirt with
    sleeves, and a collar."""
    w, h, lw = p.w, p.h, p.lw
    neck = w * 0.12
    p.rrect(w / 2 - neck, lw, 2 * neck, h * 0.2, r=neck * 0.6)
    p.paint(SKIN)
    cr = p.cr
    top = h * 0.14
    if kind == "dress":
        cr.move_to(w * 0.3, top)
        cr.line_to(w * 0.7, top)
        cr.curve_to(w * 0.8, h * 0.3, w * 0.78, h * 0.5, w * 0.7, h * 0.55)
        cr.line_to(w - lw, h - lw)
        cr.line_to(lw, h - lw)
        cr.line_to(w * 0.3, h * 0.55)
        cr.curve_to(w * 0.22, h * 0.5, w * 0.2, h * 0.3, w * 0.3, top)
        cr.close_path()
        p.paint(col)
        p.line([(w * 0.3, h * 0.56), (w * 0.7, h * 0.56)], darker(col, 0.8), p.lw)
        for i in range(4):
            p.ellipse(w * (0.25 + 0.17 * i), h * 0.82, w * 0.035, w * 0.035)
            p.rgb(lighter(col, 0.7))
            p.cr.fill()
    else:  # shirt and trousers
        p.rrect(w * 0.18, top, w * 0.64, h * 0.5, r=w * 0.15)
        p.paint(col)
        p.rrect(w * 0.24, h * 0.58, w * 0.52, h * 0.42 - lw, r=w * 0.06)
        p.paint((90, 110, 170))
        p.line([(w / 2, h * 0.66), (w / 2, h - lw)], darker((90, 110, 170)), p.lw)
    cr.move_to(w * 0.38, top)
    cr.line_to(w / 2, top + h * 0.07)
    cr.line_to(w * 0.62, top)
    p.rgb(WHITE)
    cr.set_line_width(p.lw * 1.4)
    cr.stroke()


def arm(p, col, sleeve=None, hand_at="bottom"):
    """An arm: a sleeve at the shoulder end, skin below, a round hand at the far end."""
    w, h, lw = p.w, p.h, p.lw
    vertical = h >= w
    r = (w if vertical else h) / 2 - lw
    if vertical:
        hand_y = h - r - lw if hand_at == "bottom" else r + lw
        p.rrect(w / 2 - r * 0.7, lw, r * 1.4, h - 2 * lw, r=r * 0.7)
        p.paint(SKIN)
        p.ellipse(w / 2, hand_y, r, r)
        p.paint(SKIN)
        if sleeve is not None:
            sy = lw if hand_at == "bottom" else h - lw - h * 0.4
            p.rrect(w / 2 - r * 0.85, sy, r * 1.7, h * 0.4, r=r * 0.6)
            p.paint(sleeve)
    else:
        p.rrect(lw, h / 2 - r * 0.7, w - 2 * lw, r * 1.4, r=r * 0.7)
        p.paint(SKIN)
        p.ellipse(w - r - lw, h / 2, r, r)
        p.paint(SKIN)


def hand(p, col, open_hand=False):
    """A hand: a palm and four fingers with a thumb (spread when open)."""
    w, h, lw = p.w, p.h, p.lw
    p.rrect(w * 0.2, h * 0.4, w * 0.6, h * 0.6 - lw, r=w * 0.25)
    p.paint(SKIN)
    spread = 0.08 if open_hand else 0.0
    for i in range(4):
        x = w * (0.27 + 0.15 * i) + (i - 1.5) * w * spread
        p.rrect(x - w * 0.065, lw + (0 if 0 < i < 3 else h * 0.08), w * 0.13, h * 0.55, r=w * 0.065)
        p.paint(SKIN)
    p.rrect(lw, h * (0.45 if open_hand else 0.55), w * 0.3, h * 0.17, r=h * 0.08)
    p.paint(SKIN)


def leg(p, col, trouser=None, shoe=True):
    """A leg from the hip (top) down, in trousers of `trouser` colour if given, with a shoe."""
    w, h, lw = p.w, p.h, p.lw
    r = w / 2 - lw
    p.rrect(w / 2 - r * 0.6, lw, r * 1.2, h - 2 * lw, r=r * 0.5)
    p.paint(SKIN if trouser is None else trouser)
    if shoe:
        p.rrect(lw, h - h * 0.14 - lw, w - 2 * lw, h * 0.14, r=h * 0.07)
        p.paint((214, 74, 90))


def trouser_leg(p, col):
    w, h, lw = p.w, p.h, p.lw
    p.cr.move_to(w * 0.15, lw)
    p.cr.line_to(w * 0.85, lw)
    p.cr.line_to(w - lw, h - lw)
    p.cr.line_to(lw, h - lw)
    p.cr.close_path()
    p.paint(col)
    p.line([(w * 0.5, h * 0.1), (w * 0.5, h * 0.9)], darker(col, 0.85), p.lw * 0.6)


def waiter_lids(p, col):
    w, h = p.w, p.h
    for cx in (w * 0.25, w * 0.75):
        p.ellipse(cx, h / 2, w * 0.2, h / 2 - 1)
        p.paint(SKIN, lw=max(1.0, h / 8), rim_colour=INK)


def child_head(p, col, style):
    """A title child's head with hair: "long" (hair down behind, a fringe), "bunches" (two
    side bunches), "short" (a boy's crop). The eyes sit where the blink picture goes (46 % down,
    a quarter of the width either side of the middle's quarter)."""
    w, h, lw = p.w, p.h, p.lw
    cx, cy, r = w / 2, h * 0.54, min(w, h) * 0.4
    if style == "long":
        p.rrect(cx - r * 1.15, cy - r * 1.1, r * 2.3, r * 2.0, r=r * 0.9)
        p.paint(col)
    elif style == "bunches":
        for side in (-1, 1):
            p.ellipse(cx + side * r * 1.05, cy + r * 0.1, r * 0.35, r * 0.5)
            p.paint(col)
    p.ellipse(cx, cy, r, r)
    p.paint(SKIN)
    for x in (cx - r * 0.55, cx + r * 0.55):
        p.ellipse(x, cy + r * 0.3, r * 0.17, r * 0.11)
        p.rgb(CHEEK, 0.7)
        p.cr.fill()
    open_eyes(p, cx, h * 0.47, w * 0.14, max(2.5, h * 0.05))
    smile(p, cx, cy + r * 0.42, r * 0.3, r * 0.12)
    cr = p.cr
    if style == "short":
        cr.move_to(cx - r * 1.02, cy - r * 0.05)
        cr.curve_to(cx - r * 1.1, cy - r * 1.25, cx + r * 1.1, cy - r * 1.25, cx + r * 1.02, cy - r * 0.05)
        cr.curve_to(cx + r * 0.7, cy - r * 0.6, cx - r * 0.2, cy - r * 0.45, cx - r * 1.02, cy - r * 0.05)
        cr.close_path()
    else:
        cr.move_to(cx - r * 1.05, cy + r * 0.1)
        cr.curve_to(cx - r * 1.15, cy - r * 1.3, cx + r * 1.15, cy - r * 1.3, cx + r * 1.05, cy + r * 0.1)
        cr.curve_to(cx + r * 0.8, cy - r * 0.45, cx + r * 0.3, cy - r * 0.55, cx, cy - r * 0.45)
        cr.curve_to(cx - r * 0.3, cy - r * 0.55, cx - r * 0.8, cy - r * 0.45, cx - r * 1.05, cy + r * 0.1)
        cr.close_path()
    p.paint(col)
    p.shine(cx - r * 0.3, cy - r * 0.8, r * 0.25, r * 0.08, 0.3)
    if style == "bunches":
        for side in (-1, 1):
            p.ellipse(cx + side * r * 0.9, cy - r * 0.45, r * 0.12, r * 0.12)
            p.paint((255, 140, 122), lw=1)


def sleepy_face(p, col):
    """The sleepy look over the girl's eyes: skin a little grey, heavy half-shut eyes and dark
    rings under them; the powder rubs it away."""
    w, h = p.w, p.h
    p.blob([(w * 0.1, h / 2), (w / 2, h * 0.1), (w * 0.9, h / 2), (w / 2, h * 0.9)])
    p.rgb(darker(SKIN, 0.88), 0.92)
    p.cr.fill()
    for cx in (w * 0.3, w * 0.7):
        p.ellipse(cx, h * 0.62, w * 0.13, h * 0.1)
        p.rgb(col, 0.6)
        p.cr.fill()
        p.cr.new_path()
        p.cr.save()
        p.cr.translate(cx, h * 0.45)
        p.cr.scale(w * 0.12, h * 0.12)
        p.cr.arc(0, 0, 1, 0, math.pi)
        p.cr.restore()
        p.rgb(INK)
        p.cr.set_line_width(max(2, h / 16))
        p.cr.stroke()


def pyjama(p, col, stripes=(143, 211, 244)):
    """Pyjamas: a loose top as wide as the shoulders (the arms hang at its edges), striped, with
    buttons, down to the hips."""
    w, h, lw = p.w, p.h, p.lw
    cr = p.cr
    cr.move_to(w * 0.38, lw)
    cr.line_to(w * 0.62, lw)
    cr.curve_to(w * 0.8, lw, w - lw, h * 0.04, w - lw, h * 0.15)
    cr.line_to(w * 0.9, h - lw)
    cr.line_to(w * 0.1, h - lw)
    cr.line_to(lw, h * 0.15)
    cr.curve_to(lw, h * 0.04, w * 0.2, lw, w * 0.38, lw)
    cr.close_path()
    p.paint(col, rim_colour=(170, 190, 220))
    for i in range(1, 6):
        x = w * i / 6
        p.line([(x, h * 0.08), (x - w * 0.02 * (i - 3) / 3, h - lw * 2)], stripes, lw * 1.2, alpha=0.7)
    for y in (0.3, 0.5, 0.7):
        p.ellipse(w / 2, h * y, 4, 4)
        p.paint(WHITE, lw=1.2, rim_colour=(170, 190, 220))


def features(p, col):
    """Eyes and a smile on their own (the face picture that turns over a bare head)."""
    w, h = p.w, p.h
    open_eyes(p, w / 2, h * 0.3, w * 0.25, max(2.5, h * 0.13))
    smile(p, w / 2, h * 0.72, w * 0.18, h * 0.12)
