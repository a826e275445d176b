#!/usr/bin/env bash
# Installs the benchmark peers, builds, and runs every benchmark under a display.
# Benchmarks print ratios; they never fail the build.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --tests
peers=(bc libtinyobjloader-dev lib3ds-dev libirrlicht-dev lua5.4 libfreeimage-dev)
missing=()
for package in "${peers[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
bash scripts/build.sh
for bench in bench/*.sh; do
  echo "== $bench"
  bash scripts/with_display.sh bash "$bench" || echo "($bench did not finish)"
done
