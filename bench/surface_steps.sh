#!/usr/bin/env bash
# Step cost of 255 x 255 water and fluid grids per vertex, split into step, normals and buffer
# refresh, against plain loops over flat float arrays doing the same arithmetic; one process,
# interleaved, pinned to one CPU; medians of ROUNDS rounds of STEPS steps.
set -euo pipefail
cd "$(dirname "$0")/.."
taskset -c 0 build/bench/surface_step_bench "${ROUNDS:-9}" "${STEPS:-40}"
