#!/usr/bin/env bash
# --watch on the demo: save to reloaded scene against a cold start, and memory over reloads.
set -euo pipefail
cd "$(dirname "$0")/.."
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
cp -r Data/. "$data"
echo "demo scene, 1200 x 800 window, multisampling as the engine asks (llvmpipe: 4 samples)"
bash scripts/with_display.sh build/bench/watch_bench "$data" "${RELOADS:-100}"
