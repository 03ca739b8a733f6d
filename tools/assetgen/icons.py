"""Round buttons with an icon: home, next, replay, camera, sound on and off, tick, play, and the
buttons that show the thing they bring (a tool, a food, a garment drawn small inside the disc).

A button is a disc in its colour with a darker rim and a glossy top; the icon is white with an
ink outline, so it reads on every colour of the palette.
"""
import math

from .canvas import darker, lighter

WHITE = (255, 255, 255)
INK = (58, 49, 83)


def disc(p, col):
    """The button's disc; returns (cx, cy, r) of its face."""
    w, h, lw = p.w, p.h, p.lw
    cx, cy, r = w / 2, h / 2, min(w, h) / 2 - lw
    p.ellipse(cx, cy + lw * 0.6, r, r)
    p.rgb(darker(col, 0.6))
    p.cr.fill()
    p.ellipse(cx, cy, r, r - lw * 0.3)
    p.paint(col, lw=lw)
    p.shine(cx, cy - r * 0.55, r * 0.55, r * 0.22, 0.35)
    return cx, cy, r


def _icon(p, colour=WHITE):
    p.paint(colour, lw=max(1.5, p.lw * 0.8), rim_colour=INK)


def home(p, col):
    cx, cy, r = disc(p, col)
    s = r * 0.55
    p.poly([(cx - s * 1.05, cy - s * 0.05), (cx, cy - s * 0.95), (cx + s * 1.05, cy - s * 0.05),
            (cx + s * 0.72, cy - s * 0.05), (cx + s * 0.72, cy + s * 0.85),
            (cx - s * 0.72, cy + s * 0.85), (cx - s * 0.72, cy - s * 0.05)])
    _icon(p)
    p.rrect(cx - s * 0.22, cy + s * 0.3, s * 0.44, s * 0.55, r=s * 0.08)
    _icon(p, darker(col, 0.85))


def arrow(p, col, direction=1):
    """A fat arrow to the right (direction 1) or the left (-1)."""
    cx, cy, r = disc(p, col)
    s = r * 0.55
    d = direction
    p.poly([(cx - d * s * 0.9, cy - s * 0.3), (cx + d * s * 0.05, cy - s * 0.3),
            (cx + d * s * 0.05, cy - s * 0.75), (cx + d * s * 0.95, cy),
            (cx + d * s * 0.05, cy + s * 0.75), (cx + d * s * 0.05, cy + s * 0.3),
            (cx - d * s * 0.9, cy + s * 0.3)])
    _icon(p)


def up_down(p, col, direction=1):
    cx, cy, r = disc(p, col)
    s = r * 0.55 * direction
    p.poly([(cx, cy - s * 0.9), (cx + s * 0.8, cy + s * 0.1), (cx + s * 0.3, cy + s * 0.1),
            (cx + s * 0.3, cy + s * 0.85), (cx - s * 0.3, cy + s * 0.85),
            (cx - s * 0.3, cy + s * 0.1), (cx - s * 0.8, cy + s * 0.1)])
    _icon(p)


def replay(p, col):
    cx, cy, r = disc(p, col)
    s = r * 0.5
    cr = p.cr
    cr.new_path()
    cr.arc(cx, cy, s, math.radians(-60), math.radians(220))
    cr.arc_negative(cx, cy, s * 0.5, math.radians(220), math.radians(-60))
    cr.close_path()
    _icon(p)
    tip = (cx + s * 0.75 * math.cos(math.radians(-60)), cy + s * 0.75 * math.sin(math.radians(-60)))
    p.poly([(tip[0] - s * 0.55, tip[1] - s * 0.5), (tip[0] + s * 0.6, tip[1] - s * 0.25),
            (tip[0] + s * 0.05, tip[1] + s * 0.65)])
    _icon(p)


def camera(p, col):
    cx, cy, r = disc(p, col)
    s = r * 0.6
    p.rrect(cx - s * 0.35, cy - s * 0.68, s * 0.7, s * 0.3, r=s * 0.1)
    _icon(p)
    p.rrect(cx - s, cy - s * 0.5, 2 * s, s * 1.3, r=s * 0.25)
    _icon(p)
    p.ellipse(cx, cy + s * 0.12, s * 0.46, s * 0.46)
    _icon(p, (120, 130, 160))
    p.ellipse(cx, cy + s * 0.12, s * 0.22, s * 0.22)
    _icon(p, INK)


def speaker(p, col, on=True):
    cx, cy, r = disc(p, col)
    s = r * 0.5
    x0 = cx - s * 0.55
    p.poly([(x0 - s * 0.5, cy - s * 0.35), (x0, cy - s * 0.35), (x0 + s * 0.6, cy - s * 0.85),
            (x0 + s * 0.6, cy + s * 0.85), (x0, cy + s * 0.35), (x0 - s * 0.5, cy + s * 0.35)])
    _icon(p)
    cr = p.cr
    if on:
        for k in (0.55, 0.95):
            cr.new_path()
            cr.arc(x0 + s * 0.6, cy, s * k + s * 0.2, math.radians(-45), math.radians(45))
            p.rgb(INK)
            cr.set_line_width(p.lw * 2.2)
            cr.stroke_preserve()
            p.rgb(WHITE)
            cr.set_line_width(p.lw * 1.1)
            cr.stroke()
    else:
        a = x0 + s * 0.95
        for (x1, y1, x2, y2) in ((a, cy - s * 0.4, a + s * 0.8, cy + s * 0.4),
                                 (a, cy + s * 0.4, a + s * 0.8, cy - s * 0.4)):
            cr.move_to(x1, y1)
            cr.line_to(x2, y2)
            p.rgb(INK)
            cr.set_line_width(p.lw * 2.4)
            cr.stroke_preserve()
            p.rgb((255, 110, 110))
            cr.set_line_width(p.lw * 1.2)
            cr.stroke()


def tick(p, col):
    cx, cy, r = disc(p, col)
    s = r * 0.55
    cr = p.cr
    cr.move_to(cx - s * 0.8, cy + s * 0.02)
    cr.line_to(cx - s * 0.2, cy + s * 0.6)
    cr.line_to(cx + s * 0.85, cy - s * 0.6)
    p.rgb(INK)
    cr.set_line_width(s * 0.55)
    cr.stroke_preserve()
    p.rgb(WHITE)
    cr.set_line_width(s * 0.32)
    cr.stroke()


def play(p, col):
    cx, cy, r = disc(p, col)
    s = r * 0.5
    p.poly([(cx - s * 0.55, cy - s * 0.85), (cx + s * 0.9, cy), (cx - s * 0.55, cy + s * 0.85)])
    _icon(p)


def more_fun(p, col):
    """The maker's other apps: a grid of four little app tiles."""
    cx, cy, r = disc(p, col)
    s = r * 0.3
    colours = ((255, 140, 122), (255, 211, 110), (143, 211, 244), (184, 161, 227))
    for i, c in enumerate(colours):
        x = cx + (-1.05 if i % 2 == 0 else 0.05) * s
        y = cy + (-1.05 if i < 2 else 0.05) * s
        p.rrect(x, y, s, s, r=s * 0.3)
        _icon(p, c)


def pointer(p, col):
    """The map's marker: a big drop-shaped pin pointing down at the hut."""
    w, h, lw = p.w, p.h, p.lw
    cr = p.cr
    r = w * 0.36
    cx, cy = w / 2, r + lw
    cr.move_to(cx, h - lw)
    cr.curve_to(cx - r * 0.4, h * 0.7, cx - r * 1.2, cy + r * 0.6, cx - r, cy)
    cr.arc(cx, cy, r, math.pi, 2 * math.pi)
    cr.curve_to(cx + r * 1.2, cy + r * 0.6, cx + r * 0.4, h * 0.7, cx, h - lw)
    cr.close_path()
    p.paint(col)
    p.star(cx, cy, r * 0.6, inner=0.45)
    _icon(p, (255, 236, 140))


def with_picture(p, col, draw_inside):
    """A button that shows a thing: the disc, then `draw_inside(p2)` drawn into its middle."""
    cx, cy, r = disc(p, col)
    p.ellipse(cx, cy, r * 0.78, r * 0.78)
    p.rgb(lighter(col, 0.6))
    p.cr.fill()
    side = r * 1.25
    p.cr.save()
    p.cr.translate(cx - side / 2, cy - side / 2)
    draw_inside(side)
    p.cr.restore()
