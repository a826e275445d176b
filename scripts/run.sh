#!/usr/bin/env bash
# Sets up, builds and runs the bundled demo scene in Data/. Without a display the demo runs
# under a virtual X server in batch mode for a fixed number of frames.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
if [ -n "${DISPLAY:-}" ]; then
  exec build/tessary --data Data "$@"
fi
frames=300
echo "No display: running the demo under a virtual X server in batch mode for $frames frames."
xvfb-run -a -s "-screen 0 1920x1080x24" build/tessary --data Data --batch --frames "$frames" "$@"
echo "The demo ran $frames frames and ended; screenshots it saved are in Data/ (screen*.png)."
