#!/usr/bin/python3
"""Generates the placeholder pictures, sounds and particle files of assets/ from the manifest
(tools/asset-list.json).

    /usr/bin/python3 tools/gen_assets.py [--out assets] [--only pictures,sounds,particles] [-j N]

Needs Debian's python3 (python3-cairo, python3-pil), fonts-dejavu-core, espeak-ng and lame
(`tools/setup.sh assets` installs them). The output is
committed, so the build never runs this; run it after changing the manifest, the size table
(tools/picture_sizes.json) or the looks in tools/assetgen/. The same inputs give the same bytes:
no randomness without a fixed seed, no timestamps in any file. Files whose bytes are unchanged
are not rewritten. Scene files (.csb) and shaders are written by hand and never touched here.
Where each name is stored is decided by assetgen/placement.py (see tools/README.md).
"""
import argparse
import json
import sys
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path, PurePosixPath

TOOLS = Path(__file__).resolve().parent
REPO = TOOLS.parent
sys.path.insert(0, str(TOOLS))

try:
    from assetgen import pictures
except ImportError as err:  # pycairo or PIL is missing: wrong interpreter or no setup
    sys.exit(f"gen_assets: {err}; run tools/setup.sh assets, then /usr/bin/python3 tools/gen_assets.py")
from assetgen import particles, placement, sounds  # noqa: E402

KINDS = ("pictures", "sounds", "particles")
BOXES = TOOLS / "picture_boxes.json"


class Writer:
    """Writes files under the asset root, skipping those whose bytes are already right."""

    def __init__(self, root):
        self.root = root
        self.placed = {}
        self.written = 0
        self.unchanged = 0
        self.bytes = 0

    def put(self, name, rel, data):
        path = self.root / rel
        if name is not None:
            self.placed[name] = rel
        self.bytes += len(data)
        if path.is_file() and path.read_bytes() == data:
            self.unchanged += 1
            return
        path.parent.mkdir(parents=True, exist_ok=True)
        tmp = path.with_name(path.name + ".tmp")
        tmp.write_bytes(data)
        tmp.replace(path)
        self.written += 1


def generate_pictures(writer, manifest, table_path):
    table, palette = pictures.load_table(table_path)
    names = sorted(set(manifest["pictures"]) | set(table.get("extra_pictures", [])))
    defaulted = []
    boxes = {}
    for name in names:
        rule = pictures.find_rule(table, name)
        if rule["match"] == "*":
            defaulted.append(name)
        picture, labels = pictures.render(name, rule, table, palette)
        writer.put(name, placement.place(name, "picture"), pictures.png_bytes(picture))
        opaque = picture.getchannel("A").getbbox() or (0, 0, 0, 0)
        boxes[name] = {"size": list(picture.size), "opaque": list(opaque),
                       "labels": [[text, list(box)] for text, box in labels]}
    if defaulted:
        print(f"gen_assets: {len(defaulted)} picture(s) took the default size: "
              + ", ".join(defaulted))
    about = ("Per picture: its size, the box of its opaque pixels [x0, y0, x1, y1) and the labels"
             " written on it as [text, [x, y, w, h]], in picture pixels with y down. Written by"
             " gen_assets.py; check_assets.py tests that no picture of a scene file covers a label.")
    lines = [f" {json.dumps(name)}: {json.dumps(boxes[name], sort_keys=True)}" for name in sorted(boxes)]
    text = ('{\n "about": ' + json.dumps(about) + ',\n "pictures": {\n' + ",\n".join(lines)
            + "\n }\n}\n")
    if not BOXES.is_file() or BOXES.read_text(encoding="utf-8") != text:
        BOXES.write_text(text, encoding="utf-8")
    return len(names)


def generate_particles(writer, manifest):
    textures = {}
    for name in manifest["particles"]:
        base = PurePosixPath(name).stem
        look = particles.look_for(base)
        if base not in particles.LOOKS:
            print(f"gen_assets: no particle look for {name!r}; using the plain burst")
        tex_name = particles.texture_file_name(look)
        rel = placement.place(name, "particle")
        # The texture file lives beside the plist, where textureFileName points.
        tex_rel = str(PurePosixPath(rel).parent / tex_name)
        if tex_rel not in textures:
            textures[tex_rel] = pictures.png_bytes(pictures.soft_dot(32, look["texture"]))
            writer.put(None, tex_rel, textures[tex_rel])
        writer.put(name, rel, particles.plist_bytes(base, textures[tex_rel]))
    return len(manifest["particles"])


def generate_sounds(writer, manifest, jobs):
    names = sorted(manifest["sounds"])
    targets = {}
    for name in names:  # several names may share one file ("welcome.mp3", "sounds/welcome.mp3")
        targets.setdefault(placement.place(name, "sound"), []).append(name)
    rels = sorted(targets)
    # The spoken words come from the file's own name, so shared files do not depend on order.
    with ThreadPoolExecutor(max_workers=jobs) as pool:
        results = pool.map(lambda rel: sounds.sound_bytes(targets[rel][0]), rels)
        for rel, data in zip(rels, results):
            for name in targets[rel]:
                writer.placed[name] = rel
            writer.put(None, rel, data)
    return len(names)


def main(argv):
    parser = argparse.ArgumentParser(description="Generate the placeholder assets.")
    parser.add_argument("--out", type=Path, default=REPO / "assets")
    parser.add_argument("--manifest", type=Path, default=TOOLS / "asset-list.json")
    parser.add_argument("--sizes", type=Path, default=TOOLS / "picture_sizes.json")
    parser.add_argument("--only", default=",".join(KINDS),
                        help="comma-separated: " + ", ".join(KINDS))
    parser.add_argument("-j", "--jobs", type=int, default=8, help="parallel sound encoders")
    args = parser.parse_args(argv)
    kinds = [k.strip() for k in args.only.split(",") if k.strip()]
    unknown = [k for k in kinds if k not in KINDS]
    if unknown:
        parser.error(f"unknown kind(s): {', '.join(unknown)}")
    manifest = json.loads(args.manifest.read_text(encoding="utf-8"))
    root = args.out.resolve()
    writer = Writer(root)
    counts = {}
    if "pictures" in kinds:
        counts["pictures"] = generate_pictures(writer, manifest, args.sizes)
    if "particles" in kinds:
        counts["particles"] = generate_particles(writer, manifest)
    if "sounds" in kinds:
        counts["sounds"] = generate_sounds(writer, manifest, args.jobs)
    problems = placement.verify(root, writer.placed)
    for p in problems:
        print(f"gen_assets: placement problem: {p}", file=sys.stderr)
    print(f"gen_assets: {counts}; {writer.written} file(s) written, {writer.unchanged} unchanged,"
          f" {writer.bytes / 1e6:.2f} MB in all, under {root}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
