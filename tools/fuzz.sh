#!/usr/bin/env bash
# Runs one fuzz target of tests/fuzz/ (docs/fuzzing.md).
#
#   tools/fuzz.sh NAME SECONDS [libFuzzer options...]   build the fuzz tree if needed, then fuzz
#   tools/fuzz.sh --list                                the targets
#   tools/fuzz.sh --available                           exit 0 when clang can build libFuzzer targets
#   tools/fuzz.sh --build                               configure and build the fuzz tree
#   tools/fuzz.sh --binary PATH NAME SECONDS [...]      fuzz with a target already built (the tests)
#
# The fuzz tree is build-fuzz/ (FUZZ_BUILD overrides). Seeds are gathered afresh from the assets
# and fixtures into build-fuzz/fuzz-seeds/NAME/, next to the committed cases of
# tests/fuzz/corpus/NAME/ (hand-written seeds and every crash ever found). New inputs go to
# build-fuzz/fuzz-corpus/NAME/, crash inputs to build-fuzz/fuzz-artifacts/NAME/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD:-$root/build-fuzz}
targets=(embedded_texture host_message http jni_entry particle png promotion scene script settings)

available() {
  command -v clang++ >/dev/null 2>&1 || return 1
  local dir
  dir=$(mktemp -d)
  printf '#include <cstddef>\n#include <cstdint>\nextern "C" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) { return 0; }\n' \
    >"$dir/probe.cpp"
  local ok=0
  clang++ -fsanitize=fuzzer,address,undefined "$dir/probe.cpp" -o "$dir/probe" >/dev/null 2>&1 || ok=1
  rm -rf "$dir"
  return $ok
}

build_tree() {
  "$root/tools/setup.sh" "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DTESSALY_FUZZ=ON \
    -DTESSALY_BENCH=OFF -DTESSALY_WERROR=OFF
}

# Copies the files matching the globs (relative to the repository) into a folder.
gather() {
  local out=$1
  shift
  local pattern f
  for pattern in "$@"; do
    for f in $root/$pattern; do [ -f "$f" ] && cp "$f" "$out/" 2>/dev/null || true; done
  done
}

# Seeds written from the fixtures by a little Python: embedded textures cut out of the particle
# files, host messages as the UTF-16 a Java string holds, HTTP answers carrying fixture bodies.
derived_seeds() {
  local name=$1 out=$2
  python3 - "$root" "$name" "$out" <<'PY'
import glob, os, re, sys
root, name, out = sys.argv[1:4]
def put(n, data):
    with open(os.path.join(out, n), "wb") as f:
        f.write(data)
if name == "embedded_texture":
    for path in glob.glob(root + "/assets/**/*.plist", recursive=True):
        m = re.search(r"<key>textureImageData</key>\s*<string>([^<]*)</string>", open(path, errors="replace").read())
        if m:
            put(os.path.basename(path) + ".b64", m.group(1).encode())
if name == "jni_entry":
    for path in glob.glob(root + "/tests/fuzz/corpus/host_message/*"):
        put(os.path.basename(path) + ".utf16", open(path, "rb").read().decode("utf-8", "replace").encode("utf-16-le"))
if name == "http":
    fixtures = glob.glob(root + "/tests/fixtures/promotion/*")
    for i, path in enumerate(sorted(fixtures)):
        body = open(path, "rb").read()[:16384]
        put("counted-%d" % i, b"HTTP/1.1 200 OK\r\nContent-Length: %d\r\n\r\n" % len(body) + body)
        chunks = b"".join(b"%x\r\n%s\r\n" % (len(body[j:j + 700]), body[j:j + 700]) for j in range(0, len(body), 700))
        put("chunked-%d" % i, b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + chunks + b"0\r\n\r\n")
PY
}

seeds() {
  local name=$1 out=$2
  rm -rf "$out" && mkdir -p "$out"
  case $name in
    png) gather "$out" 'tests/fixtures/pngsuite/*.png' 'tests/fixtures/hostile-png/*.png' 'tests/fixtures/promotion/*.png' ;;
    particle) gather "$out" 'assets/particles/*.plist' 'tests/fixtures/scenes/particles/*.plist' ;;
    scene) gather "$out" 'assets/*.csb' 'assets/*/*.csb' 'tests/fixtures/scenes/*.csb' 'tests/fixtures/skeleton/*.csb' ;;
    script) gather "$out" 'levels/*.play.json' 'proj.linux/scripts/*.json' 'tests/fixtures/promotion/*.json' ;;
    promotion) gather "$out" 'tests/fixtures/promotion/*.txt' 'tests/fixtures/promotion/*.xml' ;;
    embedded_texture | jni_entry | http) derived_seeds "$name" "$out" ;;
  esac
}

run() {
  local binary=$1 name=$2 seconds=$3
  shift 3
  local corpus=$build/fuzz-corpus/$name artifacts=$build/fuzz-artifacts/$name seeded=$build/fuzz-seeds/$name
  mkdir -p "$corpus" "$artifacts"
  seeds "$name" "$seeded"
  local args=(-max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 -malloc_limit_mb=512
    -close_fd_mask=3 -print_final_stats=1 -artifact_prefix="$artifacts/")
  [ -f "$root/tests/fuzz/dict/$name.dict" ] && args+=(-dict="$root/tests/fuzz/dict/$name.dict")
  [ "$name" = http ] && args+=(-max_len=65536)
  local committed=$root/tests/fuzz/corpus/$name
  local dirs=("$corpus" "$seeded")
  [ -d "$committed" ] && dirs+=("$committed")
  # The sanitizers stop at the first fault and name it; UBSan prints where.
  ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1} \
    UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1} \
    LP_NUM_THREADS=1 SDL_AUDIODRIVER=dummy \
    "$binary" "${args[@]}" "$@" "${dirs[@]}"
}

case ${1:-} in
  --list) printf '%s\n' "${targets[@]}" ;;
  --available) available ;;
  --build) build_tree ;;
  --binary)
    [ $# -ge 4 ] || { echo "usage: tools/fuzz.sh --binary PATH NAME SECONDS [options]" >&2; exit 2; }
    binary=$2
    shift
    shift
    run "$binary" "$@"
    ;;
  "" | -h | --help)
    sed -n '2,14p' "$0"
    exit 2
    ;;
  *)
    [ $# -ge 2 ] || { echo "usage: tools/fuzz.sh NAME SECONDS [libFuzzer options...]" >&2; exit 2; }
    name=$1
    printf '%s\n' "${targets[@]}" | grep -qx "$name" || { echo "fuzz: no target \"$name\" (see --list)" >&2; exit 2; }
    available || { echo "fuzz: clang with libFuzzer is not installed (tools/setup.sh installs it)" >&2; exit 1; }
    build_tree >/dev/null
    run "$build/tests/fuzz/${name}_fuzz" "$@"
    ;;
esac
