#!/usr/bin/env bash
# Installs the Debian packages the build, the game and the tests need, then configures and builds.
# Usage: tools/setup.sh [build-dir] [extra cmake args...]
#        tools/setup.sh assets   (only the packages tools/gen_assets.py and the sound-level check use)
#        tools/setup.sh peers [build-dir] ...   also installs the libraries bench/peers compares
#                                               against (SFML, Allegro; Xvfb gives them a display)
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
  xvfb xauth xdotool
)
if [ "${1:-}" = peers ]; then
  PACKAGES+=(libsfml-dev liballegro5-dev xvfb xauth)
  shift
  reconfigure=1
fi

# What regenerating assets/ needs: pycairo draws the pictures, Pillow writes the PNGs and the contact
# sheets, espeak-ng speaks the sound names, lame encodes them, sox (with its MP3 reader) measures levels.
ASSET_PACKAGES=(python3 python3-cairo python3-pil fonts-dejavu-core espeak-ng lame sox libsox-fmt-mp3)
mode=build
if [ "${1:-}" = assets ]; then
  mode=assets
  PACKAGES=("${ASSET_PACKAGES[@]}")
fi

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

if [ "$mode" = assets ]; then
  echo "setup: the asset generator's packages are installed"
  exit 0
fi

build=${1:-build}
shift || true
if [ ! -f "$build/build.ninja" ] || [ -n "${reconfigure:-}" ]; then
  cmake -S . -B "$build" -G Ninja "$@"
fi
cmake --build "$build" -j "$(nproc)"
