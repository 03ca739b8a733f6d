#!/usr/bin/env python3
"""Checks that every asset the game names is in the asset tree, where the game will look, and sound.

    python3 tools/check_assets.py <assets-dir> [--manifest tools/asset-list.json]
        [--boxes tools/picture_boxes.json] [-v]

The names come from tools/asset-list.json. A name is looked up the way the engine's file utilities
do: <assets>/<name>, then <assets>/<search path>/<name> for each search path in order. Every
picture, sound and particle file must resolve and be valid; a missing or broken one fails the
check. Scene files and shaders are written by hand and land with the code that needs them: a
missing one is only counted as "not yet written", a present one must be valid. For a scene file
that means its shape, what it names (pictures, particle files, instanced scene files, the nodes
of its tracks) and the nodes and animations the manifest lists for it: see check_scenes.py. Scene
files in the tree that the manifest does not list are held to their own contents. With the
generator's picture boxes (tools/picture_boxes.json) no picture of a scene file may cover a label
written on another: see check_labels.py.

Only the standard library is used, so any python3 runs it (it is a ctest test). The format checks
are structural, not decoders: PNG = signature, IHDR, chunk CRCs, IDAT inflates to the size IHDR
promises; MP3 = optional ID3v2 tag then consecutive valid MPEG audio frame headers; WAV = RIFF/WAVE
with fmt and data chunks that fit the file; particle plist = an XML property list whose dictionary
has maxParticles and a usable texture (embedded PNG or a texture file that resolves).
Exit status 0 when nothing failed, 1 otherwise, 2 on bad usage.
"""
import argparse
import base64
import binascii
import gzip
import json
import struct
import sys
import xml.etree.ElementTree as ET
import zlib
from pathlib import Path

from check_labels import covered_labels, cut_labels, load_boxes
from check_scenes import SceneChecker

SEARCH_PATHS = ("Armatures", "misc", "scenes", "sounds", "starsPop", "promotion")
DEFAULT_MANIFEST = Path(__file__).resolve().parent / "asset-list.json"
DEFAULT_BOXES = Path(__file__).resolve().parent / "picture_boxes.json"


# --- name resolution --------------------------------------------------------------------------

def candidates(root, name):
    """Every place the engine looks for `name`, in the order it looks."""
    yield Path(root) / name
    for sub in SEARCH_PATHS:
        yield Path(root) / sub / name


def resolve(root, name):
    """The file that `name` loads, or None. Names never climb out of the asset tree."""
    if name.startswith("/") or ".." in Path(name).parts:
        return None
    for path in candidates(root, name):
        if path.is_file():
            return path
    return None


def all_matches(root, name):
    return [p for p in candidates(root, name) if p.is_file()]


# --- PNG --------------------------------------------------------------------------------------

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"
# colour type -> (allowed bit depths, samples per pixel)
PNG_COLOUR_TYPES = {0: ((1, 2, 4, 8, 16), 1), 2: ((8, 16), 3), 3: ((1, 2, 4, 8), 1),
                    4: ((8, 16), 2), 6: ((8, 16), 4)}
ADAM7 = ((0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2),
         (0, 1, 1, 2))


def png_chunks(data):
    """Yields (type, body) for each chunk; raises ValueError on truncation or a bad CRC."""
    pos = len(PNG_SIGNATURE)
    while pos < len(data):
        if pos + 8 > len(data):
            raise ValueError(f"truncated chunk header at byte {pos}")
        length, ctype = struct.unpack(">I4s", data[pos:pos + 8])
        end = pos + 8 + length + 4
        if length > 0x7FFFFFFF or end > len(data):
            raise ValueError(f"chunk {ctype!r} at byte {pos} runs past the end of the file")
        body = data[pos + 8:pos + 8 + length]
        (crc,) = struct.unpack(">I", data[end - 4:end])
        if zlib.crc32(ctype + body) & 0xFFFFFFFF != crc:
            raise ValueError(f"bad CRC in chunk {ctype.decode('latin-1')!r} at byte {pos}")
        yield ctype, body
        pos = end


def png_raw_size(width, height, depth, samples, interlaced):
    """Bytes of filtered scanlines that IDAT must inflate to."""
    def lines(w, h):
        return 0 if w == 0 or h == 0 else h * (1 + (w * depth * samples + 7) // 8)
    if not interlaced:
        return lines(width, height)
    return sum(lines((width - x0 + dx - 1) // dx if width > x0 else 0,
                     (height - y0 + dy - 1) // dy if height > y0 else 0)
               for x0, y0, dx, dy in ADAM7)


def parse_ihdr(body):
    if len(body) != 13:
        raise ValueError(f"IHDR is {len(body)} bytes, expected 13")
    width, height, depth, colour, comp, filt, interlace = struct.unpack(">IIBBBBB", body)
    if not (0 < width < 2**31 and 0 < height < 2**31):
        raise ValueError(f"bad size {width}x{height}")
    if colour not in PNG_COLOUR_TYPES:
        raise ValueError(f"bad colour type {colour}")
    depths, samples = PNG_COLOUR_TYPES[colour]
    if depth not in depths:
        raise ValueError(f"bit depth {depth} not allowed for colour type {colour}")
    if comp != 0 or filt != 0 or interlace not in (0, 1):
        raise ValueError("bad compression, filter or interlace method")
    return width, height, depth, colour, samples, interlace == 1


def check_png(data):
    """None when `data` is a well-formed PNG, else the reason it is not."""
    if not data.startswith(PNG_SIGNATURE):
        return "not a PNG (bad signature)"
    try:
        chunks = list(png_chunks(data))
        if not chunks or chunks[0][0] != b"IHDR":
            return "first chunk is not IHDR"
        width, height, depth, colour, samples, interlaced = parse_ihdr(chunks[0][1])
        types = [t for t, _ in chunks]
        if types[-1] != b"IEND":
            return "no IEND chunk (truncated?)"
        if colour == 3 and b"PLTE" not in types:
            return "palette picture without PLTE"
        idat = b"".join(body for t, body in chunks if t == b"IDAT")
        if b"IDAT" not in types:
            return "no IDAT chunk"
        inflater = zlib.decompressobj()
        raw = inflater.decompress(idat)
        if not inflater.eof:
            return "image data stream is truncated"
        expected = png_raw_size(width, height, depth, samples, interlaced)
        if len(raw) != expected:
            return f"image data inflates to {len(raw)} bytes, expected {expected}"
    except (ValueError, zlib.error) as err:
        return str(err)
    return None


def png_size(data):
    """(width, height) of a PNG that passed check_png."""
    return struct.unpack(">II", data[16:24])


# --- MP3 --------------------------------------------------------------------------------------

MP3_BITRATES = {  # (MPEG-1?, layer) -> kbit/s by index
    (True, 1): (0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448),
    (True, 2): (0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384),
    (True, 3): (0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320),
    (False, 1): (0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256),
    (False, 2): (0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160),
    (False, 3): (0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160),
}
MP3_RATES = {3: (44100, 48000, 32000), 2: (22050, 24000, 16000), 0: (11025, 12000, 8000)}


def mpeg_frame_length(header):
    """Length in bytes of the MPEG audio frame that starts with these 4 bytes, or None."""
    if len(header) < 4 or header[0] != 0xFF or header[1] & 0xE0 != 0xE0:
        return None
    version = (header[1] >> 3) & 3
    layer = 4 - ((header[1] >> 1) & 3)
    rate_index = (header[2] >> 2) & 3
    bit_index = header[2] >> 4
    if version == 1 or layer == 4 or rate_index == 3 or bit_index in (0, 15):
        return None
    mpeg1 = version == 3
    bitrate = MP3_BITRATES[(mpeg1, layer)][bit_index] * 1000
    rate = MP3_RATES[version][rate_index]
    padding = (header[2] >> 1) & 1
    if layer == 1:
        return (12 * bitrate // rate + padding) * 4
    if layer == 3 and not mpeg1:
        return 72 * bitrate // rate + padding
    return 144 * bitrate // rate + padding


def id3v2_length(data):
    if not data.startswith(b"ID3") or len(data) < 10:
        return 0
    size_bytes = data[6:10]
    if any(b & 0x80 for b in size_bytes):
        return -1
    size = (size_bytes[0] << 21) | (size_bytes[1] << 14) | (size_bytes[2] << 7) | size_bytes[3]
    footer = 10 if data[5] & 0x10 else 0
    return 10 + size + footer


def check_mp3(data):
    pos = id3v2_length(data)
    if pos < 0:
        return "ID3 tag with a bad size field"
    if pos > len(data):
        return "ID3 tag runs past the end of the file"
    while pos < len(data) and data[pos] == 0:  # padding some taggers leave after the tag
        pos += 1
    first = mpeg_frame_length(data[pos:pos + 4])
    if first is None:
        return "no MPEG audio frame sync at the start of the audio" if pos < len(data) \
            else "ID3 tag but no audio"
    nxt = pos + first
    if nxt + 4 <= len(data) and data[nxt:nxt + 3] != b"TAG" \
            and mpeg_frame_length(data[nxt:nxt + 4]) is None:
        return f"second MPEG frame expected at byte {nxt} but not found"
    return None


# --- WAV --------------------------------------------------------------------------------------

def check_wav(data):
    if len(data) < 12 or data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        return "not a RIFF/WAVE file"
    (riff_size,) = struct.unpack("<I", data[4:8])
    if riff_size + 8 > len(data):
        return f"RIFF size says {riff_size + 8} bytes, file has {len(data)} (truncated?)"
    pos, fmt, has_data = 12, None, False
    while pos + 8 <= len(data):
        cid, size = struct.unpack("<4sI", data[pos:pos + 8])
        if pos + 8 + size > len(data):
            return f"chunk {cid!r} runs past the end of the file"
        if cid == b"fmt ":
            fmt = data[pos + 8:pos + 8 + size]
        elif cid == b"data":
            has_data = True
        pos += 8 + size + (size & 1)
    if fmt is None or len(fmt) < 16:
        return "no valid fmt chunk"
    tag, channels, rate, _, _, bits = struct.unpack("<HHIIHH", fmt[:16])
    if tag not in (1, 3, 0xFFFE) or channels == 0 or rate == 0 or bits == 0:
        return f"unsupported format (tag {tag}, {channels} channels, {rate} Hz, {bits} bits)"
    if not has_data:
        return "no data chunk"
    return None


# --- particle plist ---------------------------------------------------------------------------

def plist_dict(data):
    """The top-level <dict> of an XML property list as {key: value element}."""
    root = ET.fromstring(data)
    if root.tag != "plist" or len(root) != 1 or root[0].tag != "dict":
        raise ValueError("not a property list holding one dictionary")
    items, children = {}, list(root[0])
    if len(children) % 2:
        raise ValueError("dictionary has a key without a value")
    for key, value in zip(children[::2], children[1::2]):
        if key.tag != "key":
            raise ValueError(f"expected <key>, found <{key.tag}>")
        items[key.text or ""] = value
    return items


def plist_number(element):
    if element is None or element.tag not in ("integer", "real"):
        return None
    try:
        return float(element.text)
    except (TypeError, ValueError):
        return None


def embedded_texture_problem(text):
    try:
        packed = base64.b64decode("".join(text.split()), validate=True)
    except (binascii.Error, ValueError):
        return "textureImageData is not base64"
    try:
        image = gzip.decompress(packed) if packed[:2] == b"\x1f\x8b" else zlib.decompress(packed)
    except (OSError, EOFError, zlib.error):
        return "textureImageData does not inflate"
    problem = check_png(image)
    return f"textureImageData is not a valid PNG: {problem}" if problem else None


def check_particle_plist(data, root, path):
    try:
        items = plist_dict(data)
    except (ET.ParseError, ValueError) as err:
        return f"not a property list: {err}"
    count = plist_number(items.get("maxParticles"))
    if count is None or count <= 0:
        return "not a particle dictionary (no positive maxParticles)"
    embedded = items.get("textureImageData")
    if embedded is not None and (embedded.text or "").strip():
        return embedded_texture_problem(embedded.text)
    name = (items["textureFileName"].text or "") if "textureFileName" in items else ""
    if not name:
        return "no texture: neither textureImageData nor textureFileName"
    if not (path.parent / name).is_file() and resolve(root, name) is None:
        return f"textureFileName {name!r} not found beside the plist nor on the search paths"
    return None


# --- shaders ---------------------------------------------------------------------------------

def check_shader(data):
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError:
        return "not UTF-8 text"
    return None if text.strip() else "empty shader source"


CHECKS = {".png": check_png, ".mp3": check_mp3, ".wav": check_wav}


# --- the check --------------------------------------------------------------------------------

class Report:
    def __init__(self):
        self.failures = []   # (kind, name, reason)
        self.warnings = []   # (kind, name, message)
        self.pending = {}    # kind -> [names not yet written]
        self.ok = {}         # kind -> count
        self.unlisted = 0    # scene files in the tree that the manifest does not list

    def fail(self, kind, name, reason):
        self.failures.append((kind, name, reason))

    def passed(self, kind):
        self.ok[kind] = self.ok.get(kind, 0) + 1


def read_resolved(report, root, kind, name, required):
    """(path, bytes) of the file `name` loads, or None (a failure or a pending entry noted)."""
    path = resolve(root, name)
    if path is None:
        if required:
            where = ", ".join(["<root>"] + list(SEARCH_PATHS))
            report.fail(kind, name, f"not found (looked in {where})")
        else:
            report.pending.setdefault(kind, []).append(name)
        return None
    others = all_matches(root, name)[1:]
    if others:
        shadow = ", ".join(str(p.relative_to(root)) for p in others)
        report.warnings.append((kind, name, f"also present as {shadow}, which is never loaded"))
    try:
        return path, path.read_bytes()
    except OSError as err:
        report.fail(kind, name, f"cannot read {path}: {err}")
        return None


def check_media(report, root, kind, names):
    for name in names:
        found = read_resolved(report, root, kind, name, required=True)
        if found is None:
            continue
        check = CHECKS.get(Path(name).suffix.lower())
        problem = check(found[1]) if check else f"unknown file type {Path(name).suffix!r}"
        if problem:
            report.fail(kind, name, problem)
        else:
            report.passed(kind)


def check_particles(report, root, names):
    for name in names:
        found = read_resolved(report, root, "particle", name, required=True)
        if found is None:
            continue
        problem = check_particle_plist(found[1], root, found[0])
        if problem:
            report.fail("particle", name, problem)
        else:
            report.passed("particle")


def scene_file_names(root):
    """Every scene file in the tree, by the name that loads it (shadowed copies are left out)."""
    for path in sorted(Path(root).rglob("*.csb")):
        parts = path.relative_to(root).parts
        names = (["/".join(parts[1:])] if parts[0] in SEARCH_PATHS else []) + ["/".join(parts)]
        loaded_as = [n for n in names if n and resolve(root, n) == path]
        if loaded_as:
            yield loaded_as[0]


def check_scene_files(report, root, manifest):
    """Every scene file the manifest lists and is written, then those in the tree it does not list
    (instanced helpers, new files), which are held to their own contents only."""
    entries = manifest.get("scene_files", {})
    checker = SceneChecker(manifest, lambda name: resolve(root, name),
                           lambda kind, path: scene_media_problem(root, kind, path))
    for name, entry in entries.items():
        if read_resolved(report, root, "scene file", name, required=False) is not None:
            note_scene_result(report, name, checker.check(name, entry), "scene file")
    for name in scene_file_names(root):
        if name not in entries:
            report.unlisted += 1
            note_scene_result(report, name, checker.check(name, {}), "unlisted scene file")


def scene_media_problem(root, kind, path):
    try:
        data = path.read_bytes()
    except OSError as err:
        return f"cannot be read: {err}"
    return check_png(data) if kind == "picture" else check_particle_plist(data, root, path)


def note_scene_result(report, name, result, kind):
    errors, warnings = result
    for problem in errors:
        report.fail("scene file", name, problem)
    report.warnings.extend(("scene file", name, w) for w in warnings)
    if not errors:
        report.passed(kind)


def check_shaders(report, root, names):
    for name in names:
        found = read_resolved(report, root, "shader", name, required=False)
        if found is None:
            continue
        problem = check_shader(found[1])
        if problem:
            report.fail("shader", name, problem)
        else:
            report.passed("shader")


def check_labels(report, root, boxes):
    """Every label lies inside its picture's shape, and no picture of a scene file covers a label
    written on another (check_labels.py)."""
    present = {name: box for name, box in boxes.items() if resolve(root, name) is not None}
    for problem in cut_labels(present):
        report.fail("picture", problem.split(":")[0], problem)
    for name in scene_file_names(root):
        try:
            doc = json.loads(resolve(root, name).read_text(encoding="utf-8"))
        except (OSError, ValueError):
            continue  # the scene-file check reports it
        if isinstance(doc, dict):
            for problem in covered_labels(doc, boxes):
                report.fail("scene file", name, problem)


def run_checks(root, manifest, boxes=None):
    """Every check; `boxes` (the generator's picture boxes) adds the label check."""
    report = Report()
    check_media(report, root, "picture", manifest.get("pictures", []))
    check_media(report, root, "sound", manifest.get("sounds", []))
    check_particles(report, root, manifest.get("particles", []))
    check_scene_files(report, root, manifest)
    check_shaders(report, root, manifest.get("shaders", []))
    if boxes is not None:
        check_labels(report, root, boxes)
    return report


def print_report(report, manifest, verbose, out=None):
    out = out or sys.stdout
    totals = {"picture": len(manifest.get("pictures", [])),
              "sound": len(manifest.get("sounds", [])),
              "particle": len(manifest.get("particles", [])),
              "scene file": len(manifest.get("scene_files", {})),
              "shader": len(manifest.get("shaders", []))}
    for kind, total in totals.items():
        pending = report.pending.get(kind, [])
        line = f"  {kind + 's':12} {report.ok.get(kind, 0):4} of {total:4} valid"
        if pending:
            line += f", {len(pending)} not yet written"
        print(line, file=out)
        if kind == "scene file" and report.unlisted:
            valid = report.ok.get("unlisted scene file", 0)
            print(f"  {'':12} {valid:4} of {report.unlisted:4} valid that the manifest does not "
                  "list", file=out)
        if verbose and pending:
            print("      not yet written: " + ", ".join(pending), file=out)
    for kind, name, message in report.warnings:
        print(f"  warning: {kind} {name!r}: {message}", file=out)
    for kind, name, reason in report.failures:
        print(f"  FAIL {kind} {name!r}: {reason}", file=out)
    verdict = "FAILED" if report.failures else "passed"
    print(f"asset check {verdict}: {len(report.failures)} problem(s)", file=out)


def main(argv):
    parser = argparse.ArgumentParser(description="Check the game's assets against the manifest.")
    parser.add_argument("assets", type=Path, help="the asset tree (the repository's assets/)")
    parser.add_argument("--manifest", type=Path, default=DEFAULT_MANIFEST)
    parser.add_argument("--boxes", type=Path, default=DEFAULT_BOXES,
                        help="the generator's picture boxes, for the label check")
    parser.add_argument("-v", "--verbose", action="store_true", help="list pending names too")
    args = parser.parse_args(argv)
    if not args.assets.is_dir():
        print(f"check_assets: {args.assets} is not a folder", file=sys.stderr)
        return 2
    try:
        manifest = json.loads(args.manifest.read_text(encoding="utf-8"))
    except (OSError, ValueError) as err:
        print(f"check_assets: cannot read the manifest {args.manifest}: {err}", file=sys.stderr)
        return 2
    try:
        boxes = load_boxes(args.boxes)
    except (OSError, ValueError, KeyError) as err:
        print(f"check_assets: cannot read the picture boxes {args.boxes}: {err}", file=sys.stderr)
        return 2
    print(f"asset check of {args.assets} against {args.manifest.name}")
    report = run_checks(args.assets, manifest, boxes)
    print_report(report, manifest, args.verbose)
    return 1 if report.failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
