#!/usr/bin/python3
"""Draws the pictures of the promotion popups (the built-in ones the scene files "exitMenu.csb",
"exitMenuLand.csb" and "mainAd.csb" show) and the three pictures the promotion fixture server hands
out, in the house placeholder look (tools/assetgen/pictures.py): a flat shape in the palette with
its text written on it.

    /usr/bin/python3 tools/promo_pictures.py

Writes assets/promotion/*.png (found through the "promotion" search path) and
tests/fixtures/promotion/*.png. Reproducible; unchanged files are not rewritten. Needs Debian's
python3-pil and fonts-dejavu-core, like the asset generator.
"""
import sys
from pathlib import Path

TOOLS = Path(__file__).resolve().parent
REPO = TOOLS.parent
sys.path.insert(0, str(TOOLS))

from assetgen import pictures  # noqa: E402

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


def draw(size, shape, fill, text, title):
    colour = PALETTE[fill]
    picture = pictures.draw_shape({"size": list(size), "shape": shape}, colour)
    if title:
        box = (60, 20, size[0] - 60, 90)  # inside the rim, clear of the rounded corners
        band = picture.crop(box)
        pictures.write_label(band, text, colour, "rect")
        picture.paste(band, box[:2])
    else:
        pictures.write_label(picture, text, colour, shape)
    return pictures.png_bytes(picture)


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
            written += put(folder / name, draw(*look))
    print(f"promo_pictures: {written} written, {len(BUILT_IN) + len(SERVED) - written} unchanged")


if __name__ == "__main__":
    main()
