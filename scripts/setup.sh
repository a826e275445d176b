#!/usr/bin/env bash
# Installs every Debian package the engine, its tests and its tools need.
# Runs apt-get only when something is missing; uses sudo when not root.
set -euo pipefail

packages=(
  cmake g++ make pkg-config
  libsdl2-dev libgl-dev libglu1-mesa-dev libpng-dev libjpeg-dev
  flex bison
  libgtest-dev
  xvfb xauth libgl1-mesa-dri
  libfreetype-dev fonts-dejavu-core
  xdotool
  assimp-testmodels
  clang libclang-rt-14-dev
  eterm  # PNG and JPEG files written by other programs, for the image decoder's tests
)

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
