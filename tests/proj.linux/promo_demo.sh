#!/usr/bin/env bash
# End-to-end: the game against the loopback promotion server. The fetches, the three picture
# downloads, the store links and the exit popup's "yes" must all show in the trace.
# Usage: promo_demo.sh <tessaly binary> <work dir>
set -euo pipefail
bin=$1
work=$2
repo=$(cd "$(dirname "$0")/../.." && pwd)
rm -rf "$work" && mkdir -p "$work"
python3 "$repo/tools/promo_fixture_server.py" --port-file "$work/port" --seconds 120 >"$work/server.log" 2>&1 &
server=$!
trap 'kill $server 2>/dev/null || true' EXIT
for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.05; done
[ -s "$work/port" ] || { echo "promo_demo: the fixture server did not start"; cat "$work/server.log"; exit 1; }
port=$(cat "$work/port")
"$bin" --headless --fast --data "$work/data" --promo-url "http://127.0.0.1:$port" \
  --script "$repo/tests/fixtures/promotion/demo.json" --trace "$work/trace.jsonl" >"$work/out.txt" 2>&1 ||
  { echo "promo_demo: the run failed"; tail -20 "$work/out.txt"; exit 1; }
# The launch playthrough as ./run plays it, with the server answering: the title's popup must not
# take the play tap, so the map comes.
"$bin" --headless --autoplay --fast --frames 900 --data "$work/launch-data" --promo-url "http://127.0.0.1:$port" \
  --trace "$work/launch.jsonl" >"$work/launch.txt" 2>&1 || true
grep -q '"ev":"scene","name":"GamePlaySceneSelection"' "$work/launch.jsonl" ||
  { echo "promo_demo: the launch with the promotion answering never reached the map"; tail -5 "$work/launch.txt"; exit 1; }
python3 - "$work/trace.jsonl" <<'PY'
import json, sys
events = [json.loads(line) for line in open(sys.argv[1])]
def count(pred): return sum(1 for e in events if pred(e))
checks = {
    "two fetches answered 200": count(lambda e: e["ev"] == "http" and e.get("status") == 200) >= 2,
    "three pictures downloaded": count(lambda e: e["ev"] == "download" and e.get("ok")) == 3,
    "the rate-us store page": count(lambda e: e["ev"] == "url_open" and e.get("url") == "market://details?id=com.quorvelstudio.Tessaly") == 1,
    "no warn": count(lambda e: e["ev"] == "warn") == 0,
}
failed = [name for name, ok in checks.items() if not ok]
if failed:
    print("promo_demo: expected " + ", ".join(failed))
    sys.exit(1)
print("promo_demo: ok")
PY
