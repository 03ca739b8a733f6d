"""The catalogue: for each picture name pattern, the look that draws it (see looks.py). Ordered
from the particular to the general; the first match wins.
"""
from . import figures as fg
from . import furniture as fu
from . import icons as ic
from . import items as it
from . import looks as lk
from . import props as pr
from . import tools as tl

P = lk.plain
L = lk.labelled
IN = lk.inside

HAIR = (140, 90, 60)

CATALOGUE = [
    # buttons and controls
    ("home.png", P(ic.home)),
    ("next_btn.png", P(ic.arrow, 1)),
    ("scenes/makeUp/room/next.png", P(ic.arrow, 1)),
    ("scenes/makeUp/room/back.png", P(ic.arrow, -1)),
    ("scenes/dressUp/room/up.png", P(ic.up_down, 1)),
    ("scenes/dressUp/room/down.png", P(ic.up_down, -1)),
    ("replay.png", P(ic.replay)),
    ("capture.png", P(ic.camera)),
    ("soundOn.png", P(ic.speaker, True)),
    ("soundOff.png", P(ic.speaker, False)),
    ("*tick.png", P(ic.tick)),
    ("scenes/title/play.png", P(ic.play)),
    ("scenes/title/more fun.png", P(ic.more_fun)),
    ("scenes/selection/pointer.png", P(ic.pointer)),
    ("scenes/indication/hand.png", P(tl.hint_hand)),
    ("scenes/wakeUp/tools/comb.png", IN(P(tl.comb))),
    ("scenes/wakeUp/tools/toothbrush.png", IN(P(tl.brush, "tooth"))),
    ("scenes/wakeUp/tools/powder.png", IN(P(tl.powder))),
    ("scenes/wakeUp/tools/wardrobe.png", IN(lambda p, c, n: fu.cupboard(p, (255, 183, 122)))),
    ("scenes/wakeUp/tools/jewelBox.png", IN(P(tl.jewel_box))),
    ("scenes/dressUp/btn/bag.png", IN(P(tl.bag))),
    # title, map, end panel, splash
    ("scenes/title/Tessaly.png", lk.title_logo),
    ("scenes/title/sky.png", P(fu.sky)),
    ("scenes/title/hill.png", P(fu.hill)),
    ("scenes/title/pond.png", P(fu.pond)),
    ("*/cloud.png", P(fu.cloud)),
    ("*wave.png", P(fu.ripple)),
    ("scenes/selection/sea.png", P(fu.water)),
    ("scenes/selection/hut *.png", lk.hut),
    ("scenes/sceneEnd/well done.png", lk.banner_text("Well done!")),
    ("scenes/sceneEnd/day done.png", lk.banner_text("Day done!")),
    ("scenes/sceneEnd/board.png", P(fu.board)),
    ("scenes/popUp/board.png", P(fu.board)),
    ("scenes/splash/Quorvel Studio.png", lk.banner_text("Quorvel Studio")),
    ("scenes/splash/bg.png", P(fu.sky)),
    ("scenes/splash/star.png", lambda p, c, n: (p.star(p.w / 2, p.h / 2, p.w / 2 - 1), p.paint(c, lw=2)) and None),
    ("selfie.png", lk.photo),
    # children
    ("scenes/characters/girl_0 head.png", lambda p, c, n: fg.child_head(p, (244, 201, 93), "long")),
    ("scenes/characters/girl_1 head.png", lambda p, c, n: fg.child_head(p, HAIR, "bunches")),
    ("scenes/characters/boy_0 head.png", lambda p, c, n: fg.child_head(p, (70, 50, 40), "short")),
    ("scenes/characters/girl_* body.png", P(fg.body, "dress")),
    ("scenes/characters/boy_* body.png", P(fg.body, "shirt")),
    ("scenes/characters/eyes.png", P(fg.eyes_picture, True)),
    ("scenes/characters/eyeBrow.png", P(fg.brows)),
    ("scenes/characters/glasses.png", P(fg.glasses)),
    ("scenes/wakeUp/girl/face.png", P(fg.face, eyes=False, mouth=False)),
    ("scenes/wakeUp/girl/hairBack.png", P(fg.hair, "back")),
    ("scenes/wakeUp/girl/fringe.png", P(fg.hair, "fringe")),
    ("scenes/wakeUp/girl/roughHair.png", P(fg.hair, "rough")),
    ("*eyesClosed.png", P(fg.eyes_picture, True)),
    ("*eyesOpen.png", P(fg.eyes_picture)),
    ("*girl eyes.png", P(fg.eyes_picture)),
    ("*waiter eyes.png", P(fg.eyes_picture)),
    ("scenes/makeUp/girl/eyes.png", P(fg.eyes_picture)),
    ("*waiter lids.png", P(fg.waiter_lids)),
    ("*mouth.png", P(fg.mouth_picture)),
    ("*girl head.png", P(fg.face, eyes=False, mouth=False)),
    ("*waiter head.png", P(fg.face, eyes=False, mouth=False, ears=True, crop=(70, 50, 40))),
    ("scenes/makeUp/girl/head.png", P(fg.face, eyes=False, mouth=False)),
    ("scenes/dressUp/girl/head.png", P(fg.face, eyes=False, mouth=False)),
    ("scenes/dressUp/girl/face.png", P(fg.features)),
    ("*girl hair.png", P(fg.hair, "full")),
    ("*girl ? hair.png", P(fg.hair, "full")),
    ("scenes/makeUp/girl/hair.png", P(fg.hair, "back")),
    ("scenes/dressUp/girl/hair.png", P(fg.hair, "back")),
    ("*girl body.png", P(fg.body, "dress")),
    ("*girl ? body.png", P(fg.body, "dress")),
    ("*waiter body.png", P(fg.body, "shirt")),
    ("scenes/makeUp/girl/body.png", P(fg.body, "dress")),
    ("scenes/dressUp/girl/torso.png", P(tl.top_piece)),
    ("scenes/makeUp/girl/neck.png", lambda p, c, n: (p.rrect(p.lw, p.lw, p.w - 2 * p.lw, p.h - 2 * p.lw, r=p.w * 0.3), p.paint(fg.SKIN)) and None),
    ("scenes/wakeUp/girl/arm.png", P(fg.arm, sleeve=(143, 211, 244))),
    ("*arm.png", P(fg.arm)),
    ("scenes/dressUp/girl/hand open.png", P(fg.hand, True)),
    ("scenes/dressUp/girl/hand.png", P(fg.hand)),
    ("scenes/spa/hand.png", P(fg.hand, True)),
    ("scenes/dressUp/girl/thigh.png", P(fg.leg, shoe=False)),
    ("scenes/dressUp/girl/shin.png", P(fg.leg)),
    ("scenes/wakeUp/girl/pyjamaLeg.png", P(fg.trouser_leg)),
    ("scenes/wakeUp/girl/pyjama.png", P(fg.pyjama)),
    ("scenes/wakeUp/girl/pyjamaTop.png", P(tl.top_piece)),
    ("scenes/wakeUp/girl/glow.png", lk.glow),
    ("scenes/eating/glow.png", lk.glow),
    ("scenes/wakeUp/girl/brushInHand.png", P(tl.brush, "tooth")),
    ("scenes/wakeUp/faceOverlay.png", P(fg.sleepy_face)),
    # clothes and jewellery
    ("wakeUp/dress/*/dress (5).png", P(tl.dress)),
    ("wakeUp/dress/*/dress (1).png", P(tl.top_piece)),
    ("wakeUp/dress/*/dress (2).png", P(fg.trouser_leg)),
    ("wakeUp/naclace/*.png", P(tl.necklace)),
    ("scenes/wakeUp/clothC/dress_*.png", IN(P(tl.dress))),
    ("scenes/wakeUp/neckC/naclace_*.png", IN(P(tl.necklace))),
    ("scenes/wakeUp/locket/necklace.png", P(tl.necklace)),
    ("scenes/wakeUp/locket/btn_*.png", lambda p, c, n: ic.disc(p, c) and None),
    ("scenes/wakeUp/clothes.png", lambda p, c, n: _clothes(p, c)),
    ("dressUp/item_4/*/pent-(1).png", P(tl.top_piece)),
    ("dressUp/item_4/*/pent-(*).png", P(fg.trouser_leg)),
    ("dressUp/item_*/small/*.png", None),  # filled in below, per item kind
    ("dressUp/item_0/*.png", P(tl.bag)),
    ("dressUp/item_1/*.png", P(tl.necklace)),
    ("dressUp/item_2/*.png", P(tl.hat)),
    ("dressUp/item_3/*.png", P(tl.shoe)),
    ("dressUp/item_4/*.png", P(tl.dress)),
    ("makeUp/item_?/*.png", None),
    ("cakeDesign/item_*/small/*.png", lk.small_tile(lk.cake_design)),
    ("cakeDesign/item_*/*.png", lk.cake_design),
    ("shopItem/*.png", lk.shop_item),
    ("payItem/price/*.png", lambda p, c, n: p.label("$" + str(lk.number(n) + 1), tl.price_tag(p, c)) and None),
    ("payItem/*.png", lk.shop_item),
    ("dItem/*.png", lk.dirt),
    # backgrounds
    ("*/sky.png", P(fu.sky)),
    ("scenes/wakeUp/bg.png", P(fu.wall)),
    ("*/wall.png", P(fu.wall)),
    ("scenes/shopping/checkout.png", P(fu.wall)),
    ("*floor.png", P(fu.floor)),
    ("scenes/wakeUp/night.png", P(fu.night)),
    ("scenes/inauguration/yard.png", P(fu.hill)),
    ("scenes/BGB/hill.png", P(fu.hill)),
    ("*/sun.png", P(fu.sun)),
    ("scenes/party/moon.png", P(fu.moon)),
    ("scenes/water/pool.png", P(fu.water, False)),
    ("scenes/party/deck.png", P(fu.floor)),
    # furniture
    ("scenes/wakeUp/bed.png", P(fu.bed)),
    ("scenes/wakeUp/locket/box.png", P(tl.jewel_box)),
    ("scenes/wakeUp/locket/lid.png", P(tl.jewel_lid)),
    ("*/tea.png", P(it.cup, "mug")),
    ("scenes/eating/btn tea.png", IN(P(it.teapot))),
    ("scenes/wakeUp/blanket.png", P(fu.blanket)),
    ("scenes/wakeUp/pillow.png", P(fu.pillow)),
    ("*window.png", P(fu.window)),
    ("*curtain.png", P(fu.curtain)),
    ("*table.png", P(fu.table)),
    ("*counter.png", P(fu.counter)),
    ("*shelf.png", P(fu.shelf)),
    ("*plank.png", P(fu.shelf)),
    ("scenes/wakeUp/cupBoard.png", P(fu.cupboard)),
    ("*wardrobe.png", P(fu.cupboard)),
    ("scenes/wakeUp/cupBoardInside.png", P(fu.cupboard_inside)),
    ("scenes/wakeUp/doorL.png", P(fu.door, True)),
    ("scenes/wakeUp/doorR.png", P(fu.door, False)),
    ("scenes/inauguration/chair.png", P(fu.chair)),
    ("scenes/inauguration/color/*.png", P(fu.chair)),
    ("scenes/eating/toaster.png", P(fu.appliance, "toaster")),
    ("scenes/eating/stove.png", P(fu.appliance, "stove")),
    ("scenes/cake/oven.png", P(fu.appliance, "oven")),
    ("scenes/shopping/till.png", P(fu.appliance, "till")),
    ("scenes/shopping/scanner.png", P(fu.appliance, "scanner")),
    ("scenes/inauguration/bin.png", P(fu.bin_)),
    ("*strip.png", P(fu.strip)),
    ("*bar.png", P(fu.strip)),
    ("*panel.png", P(fu.board)),
    ("scenes/cake/grid.png", P(fu.board)),
    # food and drinks
    ("*bread.png", P(it.bread)),
    ("*toast.png", P(it.bread, True)),
    ("*fried egg.png", P(it.fried_egg)),
    ("*yolk.png", P(it.fried_egg, True)),
    ("*egg.png", P(it.egg)),
    ("*eggs.png", P(it.egg)),
    ("*strawberry.png", P(it.round_fruit, "strawberry")),
    ("*cherry.png", P(it.round_fruit, "cherry")),
    ("*kiwi.png", P(it.round_fruit, "kiwi")),
    ("*orange.png", P(it.round_fruit, "orange")),
    ("*blueberry.png", P(it.round_fruit, "blueberry")),
    ("*menu pizza.png", P(it.pizza)),
    ("*pizza.png", P(it.pizza)),
    ("*slice.png", P(it.pizza, True)),
    ("*bun top.png", P(it.burger_part, "bun top")),
    ("*bun bottom.png", P(it.burger_part, "bun bottom")),
    ("*patty.png", P(it.burger_part, "patty")),
    ("*cheese.png", P(it.burger_part, "cheese")),
    ("*salad.png", P(it.burger_part, "salad")),
    ("scenes/cake/tier *.png", P(it.tier)),
    ("scenes/party/cake.png", P(it.cake)),
    ("*sandwich.png", P(it.sandwich)),
    ("*ice cream.png", P(it.ice_cream)),
    ("*crumbs.png", P(it.crumbs)),
    ("*bite.png", P(it.bite)),
    ("*mug empty.png", P(it.cup, "mug", False)),
    ("*mug.png", P(it.cup)),
    ("*/cup.png", P(it.cup)),
    ("scenes/meeting/glass.png", P(it.cup, "glass", False)),
    ("scenes/inauguration/glass.png", P(it.cup, "glass", False)),
    ("*glass.png", P(it.cup, "glass")),
    ("*menu juice.png", P(it.cup, "glass")),
    ("scenes/inauguration/j_*.png", P(it.cup, "glass")),
    ("scenes/inauguration/juice *.png", P(it.cup, "glass")),
    ("*teapot.png", P(it.teapot)),
    ("*jug.png", P(it.jug)),
    ("*milk.png", L(P(it.bottle, "carton"), "bottom")),
    ("*oil bottle.png", P(it.bottle)),
    ("scenes/cake/oil.png", L(P(it.bottle), "bottom")),
    ("scenes/cake/flour.png", L(P(it.bottle, "carton"), "bottom")),
    ("scenes/cake/sugar.png", L(P(it.bottle, "carton"), "bottom")),
    ("scenes/cake/cream.png", L(P(it.bottle, "tube"), "bottom")),
    ("scenes/spa/nailP.png", P(it.bottle)),
    ("*tube.png", P(it.bottle, "tube")),
    ("*stream.png", P(it.stream)),
    ("scenes/inauguration/l_*.png", P(it.stream)),
    ("*straw.png", P(it.straw)),
    ("*ice.png", P(it.ice)),
    # tools and props
    ("*comb.png", P(tl.comb)),
    ("scenes/wakeUp/teeth/brush.png", P(tl.brush, "tooth")),
    ("scenes/spa/brush.png", P(tl.brush, "paint")),
    ("*powder.png", P(tl.powder)),
    ("*spoon.png", P(tl.spoon)),
    ("*pencil.png", P(tl.pencil)),
    ("*wiper.png", P(tl.wiper)),
    ("*hose.png", P(tl.hose)),
    ("*gramophone.png", P(tl.gramophone)),
    ("*phone screen.png", P(tl.phone, (143, 211, 244))),
    ("*phone.png", P(tl.phone)),
    ("*clockHand.png", P(tl.clock_hand)),
    ("*clock hand.png", P(tl.clock_hand)),
    ("*clock*.png", P(tl.clock)),
    ("scenes/inauguration/ring.png", P(tl.swim_ring)),
    ("*/ring.png", P(tl.ring_marks)),
    ("*zzz.png", P(tl.zzz)),
    ("*bell.png", P(tl.bell)),
    ("*key.png", P(tl.key)),
    ("*money.png", P(tl.money)),
    ("scenes/shopping/basket.png", P(tl.bag, True)),
    ("*bag.png", P(tl.bag)),
    ("scenes/party/cap.png", P(tl.cap)),
    ("*balloons.png", P(tl.balloons)),
    ("*garland.png", P(tl.bunting)),
    ("*flags.png", P(tl.bunting)),
    ("*lights.png", P(tl.bunting)),
    ("scenes/birds/*.png", P(tl.bird)),
    ("*disc.png", P(tl.disc_record)),
    ("*horn.png", P(tl.horn)),
    # props and surfaces
    ("*bowl.png", P(pr.bowl)),
    ("*pan.png", P(pr.pan)),
    ("*plate.png", P(pr.plate)),
    ("*tray.png", P(pr.tray)),
    ("scenes/cake/tin.png", P(pr.tin)),
    ("*batter.png", P(pr.batter)),
    ("scenes/cake/stand.png", P(pr.stand)),
    ("scenes/cake/oven glow.png", lk.glow),
    ("scenes/cake/oven button.png", lambda p, c, n: ic.disc(p, c) and None),
    ("scenes/cake/set *.png", lambda p, c, n: lk.inside(lambda q, cc, nn: lk.cake_design(q, c, "%d" % lk.number(n)))(p, c, n)),
    ("*knob.png", P(pr.knob)),
    ("*flame.png", P(pr.flame)),
    ("*lever.png", P(pr.lever)),
    ("scenes/eating/oil.png", lambda p, c, n: (p.ellipse(p.w / 2, p.h / 2, p.w / 2 - 1, p.h / 2 - 1), p.paint((255, 215, 90), alpha=0.8, lw=1)) and None),
    ("*phone call.png", P(tl.phone_call)),
    ("*bin lid.png", P(tl.jewel_lid)),
    ("*dirty water.png", P(pr.water_patch, True)),
    ("scenes/inauguration/pool.png", P(pr.water_patch)),
    ("scenes/meeting/idea.png", P(pr.idea)),
    ("scenes/meeting/menu page.png", P(pr.menu, True)),
    ("scenes/meeting/menu.png", lambda p, c, n: p.label("Menu", pr.menu(p, c)) and None),
    ("*note line.png", P(pr.note_line)),
    ("scenes/meeting/note.png", P(pr.notepad)),
    ("scenes/party/drink.png", P(it.stream)),
    ("scenes/party/guest.png", P(fg.body, "dress")),
    ("*ice cream machine.png", P(pr.machine)),
    ("scenes/popUp/bubble.png", P(pr.bubble)),
    ("scenes/shopping/thought.png", P(pr.bubble, True)),
    ("scenes/shopping/dot.png", lambda p, c, n: (p.ellipse(p.w / 2, p.h / 2, p.w / 2 - 1, p.h / 2 - 1), p.paint(c, rim_colour=(190, 190, 215))) and None),
    ("scenes/shopping/shelves.png", P(pr.shelves)),
    ("scenes/shopping/sign.png", lambda p, c, n: p.label("Shop", pr.sign(p, c)) and None),
    ("scenes/shopping/screen.png", lambda p, c, n: (p.rrect(1, 1, p.w - 2, p.h - 2, r=8), p.paint(c, lw=2)) and None),
    ("scenes/shopping/beam.png", lambda p, c, n: (p.rrect(0, 0, p.w, p.h, r=p.h / 2), p.paint((255, 80, 80), rim=False, alpha=0.9)) and None),
    ("scenes/spa/towal.png", P(pr.towel)),
    ("scenes/spa/wax.png", P(pr.wax)),
    ("scenes/splash/podium.png", P(pr.podium)),
    ("scenes/wakeUp/locket/lamp.png", lk.glow),
    ("scenes/wakeUp/teeth/paste.png", lambda p, c, n: (p.blob([(2, p.h * 0.6), (p.w * 0.3, 2), (p.w * 0.7, p.h * 0.3), (p.w - 2, p.h * 0.6), (p.w / 2, p.h - 2)]), p.paint((255, 255, 255), lw=1, rim_colour=(143, 211, 244))) and None),
    ("scenes/dressUp/btn/dress.png", IN(P(tl.dress))),
    ("scenes/dressUp/btn/hat.png", IN(P(tl.hat))),
    ("scenes/dressUp/btn/necklace.png", IN(P(tl.necklace))),
    ("scenes/dressUp/btn/shoes.png", IN(P(tl.shoe))),
    ("scenes/makeUp/btn/brows.png", IN(lk.makeup_item(0))),
    ("scenes/makeUp/btn/shades.png", IN(lk.makeup_item(1))),
    ("scenes/makeUp/btn/lens.png", IN(lk.makeup_item(2))),
    ("scenes/makeUp/btn/lashes.png", IN(lk.makeup_item(3))),
    ("scenes/makeUp/btn/shadow.png", IN(lk.makeup_item(4))),
    ("scenes/makeUp/btn/lips.png", IN(lk.makeup_item(5))),
    ("*glasses.png", P(fg.glasses)),
    ("Adloading/bg.png", lambda p, c, n: lk.loading_card(p, c)),
    ("burger", P(it.burger)),
    ("*note.png", P(tl.note)),
    ("*heart.png", lambda p, c, n: (p.heart(p.w / 2, p.h / 2, min(p.w, p.h) * 0.45), p.paint(c)) and None),
]


def _clothes(p, col):
    """Dresses hanging in the wardrobe: three on a rail."""
    from .canvas import Pic, darker
    p.line([(4, 10), (p.w - 4, 10)], (160, 160, 170), 5)
    colours = ((249, 168, 212), (143, 211, 244), (255, 211, 110))
    for i, c in enumerate(colours):
        sub = Pic(int(p.w * 0.36), int(p.h * 0.9), p.palette)
        tl.dress(sub, c)
        p.cr.set_source_surface(sub.surface, p.w * (0.02 + 0.31 * i), p.h * 0.08)
        p.cr.paint()
    return None


def _dress_up_small(p, col, name):
    kind = lk.number(name, 1)
    look = {0: tl.bag, 1: tl.necklace, 2: tl.hat, 3: tl.shoe}.get(kind, tl.dress)
    lk.small_tile(lambda q, c, n: look(q, c))(p, col, name)


def _make_up(p, col, name):
    kind = lk.number(name, 0)
    if "/small/" in name:
        lk.small_tile(lk.makeup_item(kind))(p, col, name)
    else:
        lk.makeup_item(kind)(p, col, name)


def _fill_in():
    out = []
    for pattern, look in CATALOGUE:
        if pattern == "dressUp/item_*/small/*.png":
            look = _dress_up_small
        elif pattern == "makeUp/item_?/*.png":
            look = _make_up
        out.append((pattern, look))
    return out


CATALOGUE = _fill_in()


def find(name):
    """The look for a picture, or None. A button named after a thing ("btn toaster", "step 1
    patty", "btn girl 0") shows that thing's look inside its disc."""
    import fnmatch
    folder, _, base = name.rpartition("/")
    stem = base[:-4]
    exact = [look for pattern, look in CATALOGUE if pattern == name]
    if exact:
        return exact[0]
    for prefix in ("btn ", "step "):
        if stem.startswith(prefix):
            thing = " ".join(w for w in stem[len(prefix):].split() if not w.isdigit()) or stem
            if thing.startswith("girl"):
                return IN(P(fg.face))
            look = find(BUTTON_THINGS.get(thing, f"{folder}/{thing}.png"))
            return IN(look) if look else lk.labelled(lambda p, c, n: ic.disc(p, c) and None)
    for pattern, look in CATALOGUE:
        if fnmatch.fnmatchcase(name, pattern):
            return look
    return None


# What a button named after a task shows, where the task's name is not a picture's name.
BUTTON_THINGS = {
    "top": "scenes/inauguration/bun top.png", "bun": "scenes/inauguration/bun bottom.png",
    "bake": "scenes/cake/oven.png", "decorate": "scenes/party/cake.png",
    "fruit": "scenes/cake/strawberry.png", "mix": "scenes/cake/bowl.png",
    "chairs": "scenes/inauguration/chair.png", "music": "scenes/inauguration/note.png",
    "cups": "scenes/party/cup.png", "bite": "scenes/eating/sandwich.png",
    "burger": "burger", "ring": "scenes/inauguration/ring.png",
    "cake slice": "scenes/party/cake.png",
}
