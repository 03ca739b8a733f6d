#!/usr/bin/python3
"""Draws the pictures of the promotion popups (the built-in ones the scene files "exitMenu.csb",
"exitMenuLand.csb" and "mainAd.csb" show) and the three pictures the promotion fixture server hands
out, in the house look (tools/assetgen/canvas.py): a board or a button in the palette with its
text written on it; the advertising pictures carry an "AD" mark.

    /usr/bin/python3 tools/promo_pictures.py

Writes assets/promotion/*.png (found through the "promotion" search path) and
tests/fixtures/promotion/*.png. Reproducible; unchanged files are not rewritten. Needs what the
asset generator needs (tools/setup.sh assets).
"""
import sys
from pathlib import Path

TOOLS = Path(__file__).resolve().parent
REPO = TOOLS.parent
sys.path.insert(0, str(TOOLS))

from assetgen import canvas, furniture, icons, pictures  # noqa: E402

PALETTE = pictures.load_table(TOOLS / "picture_sizes.json")[1]

# name: (size, shape, fill, text, title) — title pictures carry their text at the top, so the
# buttons laid over them stay readable.
BUILT_IN = {
    "popup_board.png": ((600, 380), "rounded", "cream", "Leave the game?", True),
    "popup_land_board.png": ((780, 500), "rounded", "cream", "Leave the game? Try our other games!", True),
    "popup_yes.png": ((150, 80), "rounded", "mint", "Yes", False),
    "popup_no.png": ((150, 80), "rounded", "coral", "No", False),
    "popup_rateus.png": ((200, 80), "rounded", "sun", "Rate us", False),
    "promo_app_0.png": ((240, 170), "rounded", "sky", "More fun 1", False),
    "promo_app_1.png": ((240, 170), "rounded", "lilac", "More fun 2", False),
    "ad_board.png": ((720, 520), "rounded", "cream", "New from Quorvel Studio", True),
    "ad_cross.png": ((72, 72), "circle", "coral", "X", False),
    "ad_new.png": ((520, 280), "rounded", "sun", "A new game!", False),
    "ad_app_0.png": ((120, 120), "rounded", "pink", "App 1", False),
    "ad_app_1.png": ((120, 120), "rounded", "peach", "App 2", False),
    "ad_app_2.png": ((120, 120), "rounded", "leaf", "App 3", False),
    "privacy_btn.png": ((130, 56), "rounded", "lilac", "Privacy", False),
    "privacy_board.png": ((620, 400), "rounded", "cream", "Privacy policy", True),
    "privacy_link.png": ((380, 80), "rounded", "sky", "Read it on our website", False),
    "privacy_ok.png": ((140, 72), "rounded", "mint", "OK", False),
}

# What the fixture server hands out: sizes close to the built-in pictures they replace.
SERVED = {
    "pro.png": ((520, 280), "rounded", "pink", "Downloaded: big promotion picture", False),
    "thumb.png": ((120, 120), "circle", "sky", "Downloaded thumb", False),
    "exit.png": ((240, 170), "rounded", "peach", "Downloaded exit picture", False),
}


def ad_badge(p, bottom):
    """The "AD" mark every advertising picture carries: in its top-left corner, or bottom-left
    on a board whose title runs along the top."""
    side = max(30, min(p.w, p.h) // (8 if bottom else 5))
    x = p.lw * (8 if bottom else 2)
    y = p.h - side - x if bottom else x
    p.rrect(x, y, side * 1.5, side, r=side * 0.25)
    p.paint((255, 211, 110), rim_colour=(58, 49, 83))
    p.label("AD", (x, y, side * 1.5, side), ink=(58, 49, 83))


def draw(name, size, shape, fill, text, title):
    colour = PALETTE[fill]
    p = canvas.Pic(size[0], size[1], PALETTE)
    w, h, lw = p.w, p.h, p.lw
    if name.endswith("cross.png"):
        cx, cy, r = icons.disc(p, colour)
        for d in (1, -1):
            p.line([(cx - r * 0.4, cy - d * r * 0.4), (cx + r * 0.4, cy + d * r * 0.4)], (58, 49, 83), r * 0.34)
            p.line([(cx - r * 0.4, cy - d * r * 0.4), (cx + r * 0.4, cy + d * r * 0.4)], (255, 255, 255), r * 0.18)
    elif title:
        furniture.board(p, colour)
        p.label(text, (60, 24, w - 120, 70))  # clear of the rounded corners; buttons sit below
    elif shape == "circle":
        icons.disc(p, colour)
        p.label(text, (w * 0.18, h * 0.3, w * 0.64, h * 0.4))
    else:
        p.rrect(lw, lw, w - 2 * lw, h - 2 * lw, r=min(w, h) * 0.3)
        p.paint(colour)
        p.shine(w / 2, h * 0.25, w * 0.35, h * 0.1, 0.3)
        p.label(text, (w * 0.1, h * 0.18, w * 0.8, h * 0.64))
    if name.startswith("ad_") and not name.endswith("cross.png"):
        ad_badge(p, title)
    return pictures.png_bytes(p.image())


def put(path, data):
    if path.is_file() and path.read_bytes() == data:
        return False
    path.parent.mkdir(parents=True, exist_ok=True)
    tmp = path.with_name(path.name + ".tmp")
    tmp.write_bytes(data)
    tmp.replace(path)
    return True


def main():
    written = 0
    for folder, table in ((REPO / "assets" / "promotion", BUILT_IN),
                          (REPO / "tests" / "fixtures" / "promotion", SERVED)):
        for name, look in table.items():
            written += put(folder / name, draw(name, *look))
    print(f"promo_pictures: {written} written, {len(BUILT_IN) + len(SERVED) - written} unchanged")


if __name__ == "__main__":
    main()
