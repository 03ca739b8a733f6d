#!/usr/bin/env bash
# Installs the Debian packages the build, the game and the tests need, then configures and builds.
# Usage: tools/setup.sh [build-dir] [extra cmake args...]
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(
  build-essential cmake ninja-build pkg-config python3
  libjansson-dev libcurl4-openssl-dev libpng-dev zlib1g-dev libpugixml-dev
  libsdl2-dev libsdl2-mixer-dev libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri
  libgtest-dev libgmock-dev libbenchmark-dev
  default-jdk-headless android-liblog-dev android-platform-frameworks-native-headers
  clang-format clang-tidy
  clang libclang-rt-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then
    echo "setup: installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq || true
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
  else
    echo "setup: these packages are missing; install them as root with:"
    echo "  sudo apt-get install -y ${missing[*]}"
    exit 1
  fi
fi

build=${1:-build}
shift || true
if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja "$@"
fi
cmake --build "$build" -j "$(nproc)"
