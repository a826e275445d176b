#!/usr/bin/env bash
# Installs the Debian packages the engine needs: with no argument what building and running the
# program and its data tools takes; with --tests also what the tests and the sanitizer builds
# take; with --fuzz what building the fuzz targets with clang takes; with --bench the tests' and
# the benchmarks' peers. Runs apt-get only when something is missing; uses sudo when not root.
set -euo pipefail

packages=(
  cmake g++ make pkg-config
  libsdl2-dev libgl-dev libglu1-mesa-dev libpng-dev libjpeg-dev
  flex bison
  xvfb xauth libgl1-mesa-dri
  libfreetype-dev fonts-dejavu-core
)
test_packages=(
  libgtest-dev
  xdotool
  assimp-testmodels
  eterm  # PNG and JPEG files written by other programs, for the image decoder's tests
)
fuzz_packages=(clang libclang-rt-14-dev)
bench_packages=(bc libtinyobjloader-dev lib3ds-dev libirrlicht-dev lua5.4 libfreeimage-dev)
case "${1:-}" in
  "") ;;
  --tests) packages+=("${test_packages[@]}") ;;
  --fuzz) packages+=("${fuzz_packages[@]}") ;;
  --bench) packages+=("${test_packages[@]}" "${bench_packages[@]}") ;;
  *) echo "usage: scripts/setup.sh [--tests | --fuzz | --bench]" >&2; exit 2 ;;
esac

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
