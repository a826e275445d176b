#!/usr/bin/env bash
# Runs a command with an X display: the current one, or a virtual X server (Xvfb,
# 1920 x 1080 x 24) when there is none.
set -euo pipefail
if [ -n "${DISPLAY:-}" ]; then
  exec "$@"
fi
exec xvfb-run -a -s "-screen 0 1920x1080x24" "$@"
