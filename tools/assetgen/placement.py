"""Where each asset name is stored in assets/, so that the engine's lookup finds it.

The engine looks a name up as <assets>/<name>, then <assets>/<search path>/<name> for each search
path in order (check_assets.SEARCH_PATHS). Placement keeps names as the game writes them and only
moves the bare names that belong in a search-path folder:

- a sound with no folder goes to sounds/<name>: "welcome.mp3" and "sounds/welcome.mp3" are then one
  file, sounds/welcome.mp3, found under both names;
- pictures of the level folders that the game names without "scenes/" ("wakeUp/dress/...",
  "shopItem/...", "makeUp/...", ...) go under scenes/, beside the ones it names with it
  ("scenes/wakeUp/comb.png");
- everything else stays at <name>: bare pictures at the root, "particles/...", "popups/...",
  "Adloading/...".
"""
from pathlib import PurePosixPath

import check_assets

# Picture folders that hold one level's pictures; the game names them without "scenes/".
SCENE_PICTURE_FOLDERS = (
    "wakeUp", "shopItem", "payItem", "dItem", "cakeDesign", "makeUp", "dressUp")


def place(name, kind):
    """The path under assets/ (POSIX, relative) where the asset called `name` is written."""
    path = PurePosixPath(name)
    if kind == "sound" and len(path.parts) == 1:
        return str(PurePosixPath("sounds") / path)
    if kind == "picture" and path.parts[0] in SCENE_PICTURE_FOLDERS:
        return str(PurePosixPath("scenes") / path)
    return name


def verify(root, placed):
    """Problems where a name would not load the file written for it ({name: relative path})."""
    problems = []
    for name, rel in sorted(placed.items()):
        found = check_assets.all_matches(root, name)
        if not found:
            problems.append(f"{name}: written to {rel} but not found by the lookup")
        elif found[0] != root / rel:
            problems.append(f"{name}: lookup finds {found[0].relative_to(root)} before {rel}")
    return problems
