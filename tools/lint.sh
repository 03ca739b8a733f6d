#!/usr/bin/env bash
# Lint: every C++ file is laid out as .clang-format says, and clang-tidy (.clang-tidy) finds nothing
# in the engine layer and its tests.
# Usage: tools/lint.sh [build-dir]   (the build dir holds compile_commands.json; default build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
mapfile -t files < <(git ls-files '*.cpp' '*.hpp' | grep -v '^tests/fixtures/')
echo "lint: clang-format on ${#files[@]} files"
clang-format --dry-run --Werror "${files[@]}"
echo "lint: clang-tidy on engine/ and tests/engine/"
if ! run-clang-tidy -p "$build" -j "$(nproc)" -quiet "$PWD/(engine|tests/engine)/" >"$build/clang-tidy.log" 2>&1; then
  sed 's/\x1b\[[0-9;]*m//g' "$build/clang-tidy.log" | grep -E "(warning|error):" | sort -u | head -50
  echo "lint: clang-tidy found problems (full log: $build/clang-tidy.log)"
  exit 1
fi
echo "lint: clean"
