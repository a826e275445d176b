#!/usr/bin/env bash
# Installs the benchmark peers, builds, and runs every benchmark under a display, then prints
# the table of every ratio against a peer or a floor (the lines "row | ..." of their output).
# Benchmarks print ratios; they never fail the build.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --bench
bash scripts/build.sh
output=$(mktemp)
trap 'rm -f "$output"' EXIT
for bench in bench/*.sh; do
  echo "== $bench"
  bash scripts/with_display.sh bash "$bench" | tee -a "$output" || echo "($bench did not finish)"
done
echo
echo "| work | ours | peer or floor | ratio | target |"
echo "|---|---|---|---|---|"
sed -n 's/^row //p' "$output"
