#!/usr/bin/env bash
# 50 PNG textures of 1024 x 1024 through loadTexture against FreeImage's decode alone, in one
# process, interleaved, pinned to one CPU; medians of ROUNDS rounds and where the time goes.
set -euo pipefail
cd "$(dirname "$0")/.."
taskset -c 0 build/bench/texture_load_bench "${ROUNDS:-5}"
