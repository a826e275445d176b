#!/usr/bin/env bash
# Builds and runs the benchmarks, pinned to one CPU, with a display (a virtual X server when
# there is none). They print ratios against peers measured in the same run; they never fail
# the build. Usage: scripts/bench.sh [NAME...]   (NAME: a benchmark without "_bench"; default all)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh

names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for source in bench/*_bench.cpp; do names+=("$(basename "$source" _bench.cpp)"); done
fi
for name in "${names[@]}"; do
  echo "== ${name}"
  bash scripts/with_display.sh taskset -c 0 "build/bench/${name}_bench"
done
