#!/usr/bin/env bash
# 50 PNG textures of 1024 x 1024 through loadTexture against the decode alone, and the decoders
# against FreeImage (a peer installed by scripts/bench.sh) on the same files, in one
# process, interleaved, pinned to one CPU; medians of ROUNDS rounds and where the time goes.
set -euo pipefail
cd "$(dirname "$0")/.."
taskset -c 0 build/bench/texture_load_bench "${ROUNDS:-5}"
