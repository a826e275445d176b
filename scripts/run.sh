#!/usr/bin/env bash
# Sets up, builds and runs the bundled demo scene in Data/, saying how long each step took.
# Only the program is built. Without a display the demo runs under a virtual X server in
# batch mode on the fixed-step clock.
set -euo pipefail
cd "$(dirname "$0")/.."

step() {  # step NAME COMMAND...: runs the command and prints its wall time
  local name=$1 start=$SECONDS
  shift
  "$@"
  echo "== $name: $((SECONDS - start)) s"
}

step "packages" bash scripts/setup.sh
step "build" bash scripts/build.sh --program
if [ -n "${DISPLAY:-}" ]; then
  exec build/tessary --data Data "$@"
fi
frames=300
echo "No display: running the demo under a virtual X server in batch mode for $frames frames."
step "demo" bash scripts/with_display.sh build/tessary --data Data --batch --frames "$frames" "$@"
echo "The demo ran $frames frames and ended; screenshots it saved are in Data/ (screen*.png)."
