#!/usr/bin/env python3
"""Writes tools/asset-list.json, the manifest of every asset name the game uses.

The manifest is derived from the shared asset inventory (a planning document kept outside the
repository). Only names survive: the inventory's attribution and prose are dropped, so the
manifest stays a plain list that the generator (gen_assets.py) and the checker (check_assets.py)
read. Its output is committed; the build never runs this script.

    python3 tools/make_asset_list.py [--inventory PATH] [--out PATH]

Shape of the output:
    {"pictures": [...], "runtime_pictures": [...], "sounds": [...], "particles": [...],
     "shaders": [...],
     "scene_files": {"name.csb": {"nodes": [...], "animations": [...],
                                  "optional_nodes": [...]}}}

"runtime_pictures" are pictures the game writes into its writable folder at run time (downloads,
screenshots); they are never packaged. "optional_nodes" are nodes that shared code looks up only
"where the level has them": a scene file may leave them out.
"""
import argparse
import json
import sys
from pathlib import Path

TOOLS = Path(__file__).resolve().parent
DEFAULT_INVENTORY = Path("/work/shared/assets-inventory.json")
DEFAULT_OUT = TOOLS / "asset-list.json"

# Nodes the shared level code looks up quietly when a level has them.
SKELETON_LOOKUPS = ("touchLoc", "dumy")


def is_runtime_picture(entry):
    """A picture written at run time into the writable folder, not shipped with the game."""
    notes = entry.get("notes", "")
    return "NOT a packaged asset" in notes


def optional_nodes(entry):
    """Skeleton lookups that the inventory flags as uncertain for this scene file."""
    notes = entry.get("notes", "")
    if "uncertain" not in notes:
        return []
    return [n for n in SKELETON_LOOKUPS if n in entry.get("nodes", []) and f'"{n}"' in notes]


def expanded_family_names(families, kind):
    names = set()
    for fam in families:
        if fam.get("kind") == kind:
            names.update(fam.get("expanded", []))
    return names


# Where the checklist could not tell which file holds a node or an animation, the layout we chose
# decides: the title popup's exit panel is the exit popup's own scene file, so its animations live
# there; the popup's buttons sit in their panels.
CORRECTIONS = {
    "mainAd.csb": {
        "drop_animations": ["exitIn", "exitOut"],
        "rename_nodes": {"cross": "adPanel/cross", "newImg": "adPanel/newImg",
                         "newAppImages": "adPanel/newAppImages", "link": "modal/link", "btnOk": "modal/btnOk"},
    },
}


def corrected(name, item):
    fix = CORRECTIONS.get(name)
    if not fix:
        return item
    renames = fix.get("rename_nodes", {})
    item["nodes"] = [renames.get(n, n) for n in item["nodes"]]
    item["animations"] = [a for a in item["animations"] if a not in fix.get("drop_animations", [])]
    return item


def build_manifest(inventory):
    families = inventory.get("families", [])
    pictures = inventory.get("pictures", {})
    packaged = {n for n, e in pictures.items() if not is_runtime_picture(e)}
    runtime = {n for n, e in pictures.items() if is_runtime_picture(e)}
    packaged |= expanded_family_names(families, "picture") - runtime
    sounds = set(inventory.get("sounds", {})) | expanded_family_names(families, "sound")

    scene_files = {}
    names = set(inventory.get("scene_files", {})) | expanded_family_names(families, "scene_file")
    for name in sorted(names):
        entry = inventory.get("scene_files", {}).get(name, {})
        optional = optional_nodes(entry)
        item = {
            "nodes": [n for n in entry.get("nodes", []) if n not in optional],
            "animations": list(entry.get("animations", [])),
        }
        if optional:
            item["optional_nodes"] = optional
        scene_files[name] = corrected(name, item)

    return {
        "pictures": sorted(packaged),
        "runtime_pictures": sorted(runtime),
        "sounds": sorted(sounds),
        "particles": sorted(inventory.get("particles", {})),
        "shaders": sorted(inventory.get("shaders", {})),
        "scene_files": scene_files,
    }


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--inventory", type=Path, default=DEFAULT_INVENTORY)
    parser.add_argument("--out", type=Path, default=DEFAULT_OUT)
    args = parser.parse_args(argv)
    if not args.inventory.is_file():
        print(f"make_asset_list: no inventory at {args.inventory}; keeping {args.out}")
        return 0
    try:
        inventory = json.loads(args.inventory.read_text(encoding="utf-8"))
    except (OSError, ValueError) as err:
        print(f"make_asset_list: cannot read {args.inventory}: {err}", file=sys.stderr)
        return 1
    manifest = build_manifest(inventory)
    text = json.dumps(manifest, indent=1, ensure_ascii=False) + "\n"
    args.out.write_text(text, encoding="utf-8")
    counts = {k: len(v) for k, v in manifest.items()}
    print(f"make_asset_list: wrote {args.out} {counts}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
