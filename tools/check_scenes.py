"""The scene-file part of the asset check (tools/check_assets.py): what a scene file holds.

A scene file (docs/scene-format.md) is read the way engine/timeline/SceneParser.cpp reads it, and
whatever the engine would log and work round (an unknown key or node type, a field of the wrong
type, a key without a frame, a key twice in one object) is a problem here: in a hand-written file
it is almost always a typo that silently loses content. Then what the file names must be there:
its pictures and particle files, the scene files it instantiates (no cycles), the nodes its tracks
animate, and the nodes and animations the manifest lists for it. Paths are followed through
instances as the engine builds them: an instance node is the other file's root, with the
instance's own children after the other file's.

Two manifest cases are only warned about, because the manifest cannot tell for sure:
- a file whose whole node list the manifest also lists below one node of another file (the host)
  had that list inferred from where its timeline runs; the nodes may be embedded in the host
  instead, and the host's own entry, which names them in full, is where they are required;
- a node the manifest lists at the root (where it records a node whose parent is unknown) that
  the file holds deeper.

The checker gets the asset lookup and the picture and particle checks from check_assets.py, so
this module imports nothing of it. Standard library only.
"""
import json

# --- reading and shape ------------------------------------------------------------------------

SCENE_KEYS = ("version", "fps", "size", "root", "animations", "tracks", "comment")
NODE_TYPES = ("node", "sprite", "particle", "file")
RESOURCE_FIELDS = {"picture": "sprite", "plist": "particle", "file": "file"}
EASES = ("linear", "hold", "cubicInOut", "exponentialInOut", "bounceInOut", "sineInOut", "backOut")
MAX_INSTANCE_DEPTH = 8  # files on the engine's instance stack, the top file included


def json_type(v):
    if isinstance(v, bool):
        return "true" if v else "false"
    return {dict: "an object", list: "an array", str: "a string", type(None): "null"}.get(
        type(v), "a number")


def is_number(v):
    return isinstance(v, (int, float)) and not isinstance(v, bool) and abs(v) <= 1e9


def is_pair(v):
    return isinstance(v, list) and len(v) == 2 and all(is_number(x) for x in v)


# field or track property -> (test, what the value must be)
VALUE_SHAPES = {
    "position": (is_pair, "[x, y]"), "anchor": (is_pair, "[x, y]"), "size": (is_pair, "[w, h]"),
    "scale": (lambda v: is_number(v) or is_pair(v), "a number or [sx, sy]"),
    "rotation": (is_number, "a number"), "opacity": (is_number, "a number 0 … 255"),
    "z": (is_number, "a whole number"), "visible": (lambda v: isinstance(v, bool), "true or false"),
    "color": (lambda v: isinstance(v, list) and len(v) == 3 and all(is_number(x) for x in v),
              "[r, g, b]"),
    "picture": (lambda v: isinstance(v, str) and v != "", "a picture name"),
}
TRACK_PROPERTIES = ("position", "scale", "rotation", "opacity", "color", "visible", "picture")


def unique_keys(pairs):
    """object_pairs_hook: the engine's JSON reader rejects an object with a key twice."""
    keys = [k for k, _ in pairs]
    for k in keys:
        if keys.count(k) > 1:
            raise ValueError(f"key {k!r} appears twice in one object")
    return dict(pairs)


def parse_scene_text(data):
    """(document, None) or (None, why it is not a scene file at all)."""
    try:
        doc = json.loads(data.decode("utf-8"), object_pairs_hook=unique_keys)
    except (UnicodeDecodeError, ValueError) as err:
        return None, f"not valid JSON: {err}"
    if not isinstance(doc, dict):
        return None, f"the top level must be an object, got {json_type(doc)}"
    return doc, None


class SceneNode:
    """A node as the file writes it; `kind` is its type ("file" for an instance)."""
    __slots__ = ("name", "kind", "resource", "z", "where", "children")

    def __init__(self, where):
        self.name, self.kind, self.resource, self.z, self.where = "", "node", "", 0, where
        self.children = []


class SceneDoc:
    """What the checks need of one file: its tree, animation names, tracks and the names it uses."""

    def __init__(self, doc):
        self.problems = []      # "where: what" shape problems
        self.pictures = []      # (picture name, where)
        self.plists = []        # (particle file name, where)
        self.instances = []     # (scene file name, where)
        self.animations = {}    # name -> (start, end)
        self.tracks = []        # (where, path, property)
        self.root = SceneNode("root")
        self.read_document(doc)

    def problem(self, where, what):
        self.problems.append(f"{where}: {what}")

    def read_document(self, doc):
        for key in doc:
            if key not in SCENE_KEYS:
                self.problem(key, "unknown key")
        if doc.get("version", 1) != 1:
            self.problem("version", f"version {doc['version']!r} is not known (only 1)")
        fps = doc.get("fps", 60)
        if not is_number(fps) or not 1 <= fps <= 1000:
            self.problem("fps", f"expected a whole number 1 … 1000, got {fps!r}")
        if "size" in doc and not is_pair(doc["size"]):
            self.problem("size", f"expected [w, h], got {json_type(doc['size'])}")
        if "root" in doc:
            self.read_node(doc["root"], self.root)
        self.read_animations(doc.get("animations", {}))
        self.read_tracks(doc.get("tracks", []))

    def read_node(self, v, node):
        if not isinstance(v, dict):
            self.problem(node.where, f"expected a node object, got {json_type(v)}")
            return
        node.name = v.get("name", "")
        if not isinstance(node.name, str):
            self.problem(node.where + ".name", f"expected a string, got {json_type(node.name)}")
            node.name = ""
        kind = v.get("type", "node")
        if kind not in NODE_TYPES:
            self.problem(node.where + ".type", f"unknown node type {kind!r}")
        node.kind = kind if kind in NODE_TYPES else "node"
        for key, value in v.items():
            if key not in ("name", "type", "comment"):
                self.read_field(node, key, value)
        needs = {"file": "file", "particle": "plist"}.get(node.kind)
        if needs and not node.resource:
            self.problem(node.where, f"a {node.kind!r} node needs {needs!r}")

    def read_field(self, node, key, value):
        where = f"{node.where}.{key}"
        if key == "children":
            self.read_children(value, node)
        elif key in RESOURCE_FIELDS:
            self.read_resource(node, key, value, where)
        elif key in VALUE_SHAPES:
            test, shape = VALUE_SHAPES[key]
            if not test(value):
                self.problem(where, f"expected {shape}, got {json.dumps(value)[:40]}")
            elif key == "z":
                node.z = round(value)
        else:
            self.problem(where, "unknown key")

    def read_resource(self, node, key, value, where):
        if RESOURCE_FIELDS[key] != node.kind:
            self.problem(where, f"{key!r} applies to {RESOURCE_FIELDS[key]!r} nodes only")
        elif not isinstance(value, str) or not value:
            self.problem(where, f"expected a file name, got {json_type(value)}")
        else:
            node.resource = value
            {"picture": self.pictures, "plist": self.plists,
             "file": self.instances}[key].append((value, node.where))

    def read_children(self, v, node):
        if not isinstance(v, list):
            self.problem(f"{node.where}.children", f"expected an array, got {json_type(v)}")
            return
        for i, child in enumerate(v):
            name = child.get("name") if isinstance(child, dict) else None
            label = name if isinstance(name, str) and name else f"#{i}"
            node.children.append(SceneNode(f"{node.where}/{label}"))
            self.read_node(child, node.children[-1])

    def read_animations(self, v):
        if not isinstance(v, dict):
            self.problem("animations", f"expected an object of ranges, got {json_type(v)}")
            return
        for name, span in v.items():
            where = f"animations.{name}"
            if not isinstance(span, dict) or not {"start", "end"} <= set(span):
                self.problem(where, 'expected {"start": frame, "end": frame}')
                continue
            if set(span) - {"start", "end", "comment"}:
                self.problem(where, 'only "start" and "end" are read (the engine logs others)')
            if not all(is_number(span[k]) and span[k] >= 0 for k in ("start", "end")):
                self.problem(where, "start and end must be frame numbers ≥ 0")
                continue
            if span["end"] < span["start"]:
                self.problem(where, '"end" is before "start"')
            self.animations[name] = (span["start"], span["end"])

    def read_tracks(self, v):
        if not isinstance(v, list):
            self.problem("tracks", f"expected an array of tracks, got {json_type(v)}")
            return
        for i, track in enumerate(v):
            self.read_track(track, f"tracks[{i}]")

    def read_track(self, track, where):
        if not isinstance(track, dict):
            self.problem(where, f"expected a track object, got {json_type(track)}")
            return
        for key in track:
            if key not in ("path", "property", "keys", "comment"):
                self.problem(f"{where}.{key}", "unknown key")
        path, prop, keys = track.get("path", ""), track.get("property"), track.get("keys")
        if not isinstance(path, str):
            self.problem(where + ".path", f"expected a string, got {json_type(path)}")
            return
        where = f'{where} ("{path}")'
        if prop not in TRACK_PROPERTIES:
            self.problem(where + ".property", f"unknown property {prop!r}")
            return
        if not isinstance(keys, list) or not keys:
            self.problem(where + ".keys", "expected a non-empty array of keys")
            return
        for i, key in enumerate(keys):
            self.read_key(key, f"{where}.keys[{i}]", prop)
        self.tracks.append((where, path, prop))

    def read_key(self, key, where, prop):
        if not isinstance(key, dict) or "frame" not in key or "value" not in key:
            self.problem(where, 'a key needs "frame" and "value"')
            return
        for k in key:
            if k not in ("frame", "value", "ease", "comment"):
                self.problem(f"{where}.{k}", "unknown key")
        if not is_number(key["frame"]) or key["frame"] < 0:
            self.problem(where + ".frame", f"expected a frame number ≥ 0, got {key['frame']!r}")
        test, shape = VALUE_SHAPES[prop]
        if not test(key["value"]):
            self.problem(where + ".value", f"expected {shape}, got {json.dumps(key['value'])[:40]}")
        elif prop == "picture":
            self.pictures.append((key["value"], where))
        if "ease" in key and key["ease"] not in EASES:
            self.problem(where + ".ease", f"unknown ease {key['ease']!r}")


# --- what a file names ----------------------------------------------------------------------------

def inferred_hosts(scene_files):
    """{file: [(host file, host node path)]} for the files whose whole node list the manifest also
    lists below one node of another file. Such a list was inferred from where the file's timeline
    runs: the nodes may be embedded in the host instead, so the file itself is not held to it."""
    lists = {name: set(e.get("nodes", [])) | set(e.get("optional_nodes", []))
             for name, e in scene_files.items()}
    hosts = {}
    for name, nodes in lists.items():
        for host, host_nodes in lists.items():
            if host == name or not nodes:
                continue
            prefixes = {p[:-len(n) - 1] for p in host_nodes for n in nodes if p.endswith("/" + n)}
            hosts.setdefault(name, []).extend(
                (host, prefix) for prefix in sorted(prefixes)
                if all(f"{prefix}/{n}" in host_nodes for n in nodes))
    return {name: found for name, found in hosts.items() if found}


class Lookup:
    """Where a node path led: found (with the built node's type), missing, or into a placeholder."""

    def __init__(self, kind=None, missing=None, stopped_at="", placeholder=False):
        self.kind, self.missing, self.stopped_at = kind, missing, stopped_at
        self.placeholder = placeholder


class SceneChecker:
    """Checks scene files against the asset tree and the manifest, following instances the way the
    engine builds them: an instance node is the other file's root, its own children added after."""

    def __init__(self, manifest, find, media_check):
        self.find = find                # asset name -> the file it loads, or None
        self.media_check = media_check  # ("picture" | "particle file", path) -> problem or None
        self.runtime_pictures = set(manifest.get("runtime_pictures", []))
        self.hosts = inferred_hosts(manifest.get("scene_files", {}))
        self.docs = {}       # name -> (SceneDoc or None, problem or None)
        self.media = {}      # (kind, name) -> problem or None
        self.ambiguous = {}  # file -> {paths through siblings of one name}

    def load(self, name):
        if name not in self.docs:
            path = self.find(name)
            try:
                doc, problem = parse_scene_text(path.read_bytes()) if path else (None, "not found")
            except OSError as err:
                doc, problem = None, f"cannot be read: {err}"
            self.docs[name] = (SceneDoc(doc) if doc is not None else None, problem)
        return self.docs[name]

    # --- building, as the engine does ---

    def built(self, node, stack):
        """(type, [(child, stack)]) of `node` as built; "placeholder" for an instance the engine
        cannot build (missing or broken file, a cycle, nesting deeper than it allows)."""
        if node.kind != "file":
            return node.kind, [(c, stack) for c in node.children]
        if node.resource in stack or len(stack) >= MAX_INSTANCE_DEPTH:
            return "placeholder", []
        doc = self.load(node.resource)[0]
        if doc is None:
            return "placeholder", []
        kind, inner = self.built(doc.root, stack + (node.resource,))
        return kind, inner + [(c, stack) for c in node.children]

    def built_name(self, node, stack):
        """An unnamed instance takes the other file's root name, unless it is a placeholder."""
        if node.name or node.kind != "file" or self.built(node, stack)[0] == "placeholder":
            return node.name
        doc = self.load(node.resource)[0]
        return doc.root.name if doc else ""

    def lookup(self, top, path):
        """Follows `path` from the root of scene file `top`, each name a direct child."""
        kind, children = self.built(self.load(top)[0].root, (top,))
        walked = []
        for name in (part for part in path.split("/") if part):
            if kind == "placeholder":
                return Lookup(placeholder=True)
            matches = [(c, s) for c, s in children if self.built_name(c, s) == name]
            if not matches:
                return Lookup(missing=name, stopped_at="/".join(walked))
            if len(matches) > 1:
                self.ambiguous.setdefault(top, set()).add("/".join(walked + [name]))
            node, stack = matches[0]
            walked.append(name)
            kind, children = self.built(node, stack)
        return Lookup(placeholder=True) if kind == "placeholder" else Lookup(kind=kind)

    # --- the checks of one file ---

    def check(self, name, entry):
        """(errors, warnings) of scene file `name`, which loads; `entry` is its manifest entry."""
        doc, problem = self.load(name)
        if doc is None:
            return [problem], []
        errors = list(doc.problems)
        errors += self.media_problems(doc)
        errors += self.instance_problems(name, doc)
        errors += self.track_problems(name, doc)
        listed, warnings = self.listed_node_problems(name, entry.get("nodes", []))
        errors += listed
        errors += [f"animation {a!r} not found (the file has {', '.join(doc.animations) or 'none'})"
                   for a in entry.get("animations", []) if a not in doc.animations]
        shared = sorted(self.ambiguous.pop(name, set()))
        if shared:
            warnings.append(f"siblings share the name of {', '.join(shared)}: which one a lookup "
                            "finds depends on their z order and whether they were drawn yet")
        return errors, warnings

    def media_problems(self, doc):
        problems, seen = [], set()
        uses = [("picture", n, w) for n, w in doc.pictures if n not in self.runtime_pictures]
        for kind, asset, where in uses + [("particle file", n, w) for n, w in doc.plists]:
            if (kind, asset) in seen:
                continue
            seen.add((kind, asset))
            problem = self.media_problem(kind, asset)
            if problem:
                problems.append(f"{where}: {kind} {asset!r} {problem}")
        return problems

    def media_problem(self, kind, asset):
        if (kind, asset) not in self.media:
            path = self.find(asset)
            problem = "not found" if path is None else self.media_check(kind, path)
            self.media[(kind, asset)] = (f"is broken: {problem}"
                                         if problem and path is not None else problem)
        return self.media[(kind, asset)]

    def instance_problems(self, name, doc):
        problems = []
        for target, where in doc.instances:
            other, problem = self.load(target)
            if other is None:
                problems.append(f"{where}: instance of scene file {target!r}: {problem}")
        chain = self.instance_chain(name, [name], set())
        if chain:
            verb = "instantiates itself" if chain[-1] == name else "nests instances too deep"
            problems.append(f"{verb}: {' → '.join(chain)} (built as a placeholder)")
        return problems

    def instance_chain(self, top, chain, seen):
        """A chain of instances from `top` back to itself, or one deeper than the engine allows."""
        doc = self.load(chain[-1])[0]
        for target, _ in (doc.instances if doc else []):
            if target == top or len(chain) >= MAX_INSTANCE_DEPTH:
                return chain + [target]
            if target in chain or (target, len(chain)) in seen:
                continue  # a cycle that does not pass `top` is reported by its own files
            seen.add((target, len(chain)))
            found = self.instance_chain(top, chain + [target], seen)
            if found:
                return found
        return None

    def track_problems(self, name, doc):
        problems = []
        for where, path, prop in doc.tracks:
            found = self.lookup(name, path)
            if found.missing:
                under = f"under {found.stopped_at!r}" if found.stopped_at else "at the root"
                problems.append(f"{where}: no node {found.missing!r} {under}")
            elif prop == "picture" and found.kind not in ("sprite", None):
                problems.append(f"{where}: a picture track on a {found.kind!r} node (sprites only)")
        return problems

    def listed_node_problems(self, name, paths):
        """Errors for the manifest's nodes that are missing; for a file whose list the manifest
        inferred from a host, a warning only, and none when the host holds the node itself."""
        hosts = self.hosts.get(name, [])
        errors, soft, soft_deeper = [], [], []
        for path in paths:
            found = self.lookup(name, path)
            if not found.missing:
                continue
            deeper = self.descendants(name, path) if "/" not in path else []
            if deeper:
                # the manifest records a node whose parent it does not know at the root
                soft_deeper.append(f"{path!r} is at {deeper[0]!r}")
            elif not hosts:
                under = f"under {found.stopped_at!r}" if found.stopped_at else "at the root"
                errors.append(f"node {path!r} (in the manifest) not found: no {found.missing!r} "
                              f"{under}")
            elif not any(self.load(h)[0] and not self.lookup(h, f"{p}/{path}").missing
                         for h, p in hosts):
                soft.append(path)
        warnings = [f"manifest node(s) listed at the root are deeper: {', '.join(soft_deeper)}"
                    ] if soft_deeper else []
        if soft:
            where = ", ".join(f"{h}:{p}" for h, p in hosts[:3]) + (", …" * (len(hosts) > 3))
            shown = ", ".join(soft[:4]) + (f", … ({len(soft)} in all)" if len(soft) > 4 else "")
            warnings.append(f"node(s) {shown} not found here nor in a written host; the manifest "
                            f"infers them from {where}")
        return errors, warnings

    def descendants(self, top, name):
        """Paths of the nodes called `name` anywhere in the built tree of `top`, nearest first."""
        found, level = [], [("", c, s) for c, s in self.built(self.load(top)[0].root, (top,))[1]]
        while level and not found:
            found = [f"{base}{n}" for base, c, s in level if (n := self.built_name(c, s)) == name]
            level = [(f"{base}{self.built_name(c, s)}/", gc, gs) for base, c, s in level
                     for gc, gs in self.built(c, s)[1]]
        return found
