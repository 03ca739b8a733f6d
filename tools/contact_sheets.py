#!/usr/bin/python3
"""Draws one contact sheet per family of pictures (tools/sheets/<family>.png): every picture of
the family scaled into a cell on a checkered ground (so the transparent outside shows), with its
short name under it. tools/README.md shows them.

    /usr/bin/python3 tools/contact_sheets.py [--assets assets] [--out tools/sheets]

Run it after tools/gen_assets.py. Reproducible, like the generator; unchanged sheets are not
rewritten. Needs what the generator needs (tools/setup.sh assets).
"""
import argparse
import fnmatch
import json
import sys
from pathlib import Path

import cairo

TOOLS = Path(__file__).resolve().parent
REPO = TOOLS.parent
sys.path.insert(0, str(TOOLS))
from assetgen import looks, placement, pictures  # noqa: E402

CELL = 132
CAPTION = 26
COLUMNS = 10

# family file name, title, name patterns (first family that matches takes the picture)
FAMILIES = [
    ("buttons", "Buttons", ["home.png", "next_btn.png", "replay.png", "capture.png", "sound*.png", "*tick.png",
                            "scenes/title/play.png", "scenes/title/more fun.png", "*/btn *.png", "*/btn/*.png",
                            "*btn_*.png", "*/step *.png", "*/set *.png", "scenes/makeUp/room/next.png",
                            "scenes/makeUp/room/back.png", "scenes/dressUp/room/up.png",
                            "scenes/dressUp/room/down.png", "scenes/wakeUp/tools/*", "*clothC/*", "*neckC/*",
                            "scenes/selection/pointer.png", "scenes/indication/hand.png"]),
    ("title-map-panels", "Title, map, end panel, splash, ads",
     ["scenes/title/*", "scenes/selection/*", "scenes/sceneEnd/*", "scenes/splash/*", "Adloading/*",
      "scenes/popUp/*", "scenes/snapShot/*", "selfie.png", "black.png"]),
    ("children", "Children", ["scenes/characters/*", "*/girl/*", "*girl *", "*waiter *", "scenes/party/guest.png"]),
    ("clothes", "Clothes and jewellery", ["wakeUp/dress/*", "wakeUp/naclace/*", "dressUp/item_*", "scenes/wakeUp/clothes.png",
                                         "scenes/wakeUp/locket/*"]),
    ("make-up-and-cake", "Make-up and cake designs", ["makeUp/item_*", "cakeDesign/*"]),
    ("rooms", "Rooms and furniture", ["*/sky.png", "*/wall.png", "*floor.png", "*/bg.png", "*/hill.png", "*/yard.png",
                                      "*bed.png", "*blanket.png", "*pillow.png", "*window.png", "*curtain.png",
                                      "*table.png", "*counter.png", "*shelf.png", "*shelves.png", "*plank.png",
                                      "*cupBoard*", "*door*", "*wardrobe.png", "*chair.png", "*color/*", "*toaster.png",
                                      "*stove.png", "*oven*", "*till.png", "*scanner.png", "*bin*", "*strip.png",
                                      "*bar.png", "*panel.png", "*pool*", "*water*", "*deck.png", "*night.png",
                                      "*/sun.png", "*moon.png", "*cloud.png", "*wave.png", "*checkout.png"]),
    ("food", "Food and drink", ["shopItem/*", "payItem/*", "scenes/eating/*", "scenes/cake/*", "scenes/meeting/*",
                                "scenes/inauguration/*", "scenes/party/*"]),
    ("props", "Tools and props", ["*"]),
]


def family_of(name):
    for key, _, patterns in FAMILIES:
        if any(fnmatch.fnmatchcase(name, p) for p in patterns):
            return key
    return FAMILIES[-1][0]


def checker(cr, x, y, w, h):
    cr.rectangle(x, y, w, h)
    cr.set_source_rgb(0.93, 0.93, 0.95)
    cr.fill()
    step = 12
    cr.set_source_rgb(0.86, 0.86, 0.9)
    for j in range(0, h, step):
        for i in range((j // step) % 2 * step, w, 2 * step):
            cr.rectangle(x + i, y + j, min(step, w - i), min(step, h - j))
    cr.fill()


def sheet(title, names, assets):
    rows = (len(names) + COLUMNS - 1) // COLUMNS
    width, height = COLUMNS * CELL, 44 + rows * (CELL + CAPTION)
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, width, height)
    cr = cairo.Context(surface)
    cr.set_source_rgb(1, 1, 1)
    cr.paint()
    cr.select_font_face("DejaVu Sans", cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)
    cr.set_font_size(22)
    cr.set_source_rgb(58 / 255, 49 / 255, 83 / 255)
    cr.move_to(12, 30)
    cr.show_text(f"{title} ({len(names)})")
    for i, name in enumerate(names):
        x, y = (i % COLUMNS) * CELL, 44 + (i // COLUMNS) * (CELL + CAPTION)
        checker(cr, x + 3, y + 3, CELL - 6, CELL - 6)
        picture = cairo.ImageSurface.create_from_png(str(assets / placement.place(name, "picture")))
        pw, ph = picture.get_width(), picture.get_height()
        k = min((CELL - 12) / pw, (CELL - 12) / ph, 1.0)
        cr.save()
        cr.translate(x + (CELL - pw * k) / 2, y + (CELL - ph * k) / 2)
        cr.scale(k, k)
        cr.set_source_surface(picture, 0, 0)
        cr.paint()
        cr.restore()
        caption = looks.short_name(name)
        cr.set_font_size(11)
        while cr.text_extents(caption).x_advance > CELL - 6 and len(caption) > 3:
            caption = caption[:-2] + "…"
        cr.set_source_rgb(58 / 255, 49 / 255, 83 / 255)
        cr.move_to(x + (CELL - cr.text_extents(caption).x_advance) / 2, y + CELL + 14)
        cr.show_text(caption)
    surface.flush()
    from PIL import Image
    data = bytes(surface.get_data())
    image = Image.frombuffer("RGBA", (width, height), data, "raw", "BGRa", surface.get_stride(), 1)
    return pictures.png_bytes(image.convert("RGB"))


def main(argv):
    parser = argparse.ArgumentParser(description="Draw the contact sheets of the pictures.")
    parser.add_argument("--assets", type=Path, default=REPO / "assets")
    parser.add_argument("--out", type=Path, default=TOOLS / "sheets")
    args = parser.parse_args(argv)
    manifest = json.loads((TOOLS / "asset-list.json").read_text(encoding="utf-8"))
    table = json.loads((TOOLS / "picture_sizes.json").read_text(encoding="utf-8"))
    names = sorted(set(manifest["pictures"]) | set(table.get("extra_pictures", [])))
    args.out.mkdir(parents=True, exist_ok=True)
    written = 0
    for key, title, _ in FAMILIES:
        members = [n for n in names if family_of(n) == key]
        data = sheet(title, members, args.assets)
        path = args.out / f"{key}.png"
        if not path.is_file() or path.read_bytes() != data:
            path.write_bytes(data)
            written += 1
    print(f"contact_sheets: {len(FAMILIES)} sheets, {written} written, under {args.out}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
