#!/usr/bin/env bash
# Lint: every C++ file is laid out as .clang-format says, and clang-tidy (.clang-tidy) finds nothing
# in the engine layer and its tests, nor in the game (shell/, services/, levels/, bridge/), whose
# functions also keep to the length limit (readability-function-size, 40 lines).
# Usage: tools/lint.sh [build-dir]   (the build dir holds compile_commands.json; default build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
mapfile -t files < <(git ls-files '*.cpp' '*.hpp' | grep -v '^tests/fixtures/')
echo "lint: clang-format on ${#files[@]} files"
clang-format --dry-run --Werror "${files[@]}"
# tidy NAME PATTERN [extra clang-tidy checks]: one pass over the files the pattern matches.
tidy() {
  local name=$1 pattern=$2 checks=${3:-}
  echo "lint: clang-tidy on $name"
  local log="$build/clang-tidy-${name//[^a-z]/_}.log"
  if ! run-clang-tidy -p "$build" -j "$(nproc)" -quiet ${checks:+-checks="$checks"} "$PWD/$pattern/" >"$log" 2>&1; then
    sed 's/\x1b\[[0-9;]*m//g' "$log" | grep -E "(warning|error):" | sort -u | head -50
    echo "lint: clang-tidy found problems (full log: $log)"
    exit 1
  fi
}
tidy "engine/ and tests/engine/" "(engine|tests/engine)"
# The analyzer loses track of std::function copies inside initializer lists (the levels' chain
# rows) and reports leaks there; the sanitizer runs of every test, with leak detection, cover them.
tidy "shell/, services/, levels/, bridge/" "(shell|services|levels|bridge)" \
  "readability-function-size,-clang-analyzer-cplusplus.NewDeleteLeaks"
echo "lint: clean"
