#!/usr/bin/env bash
# Runs a command on a virtual X server of its own (Xvfb, 1920 x 1080 x 24) with Mesa's software
# renderer, llvmpipe, whatever display and GPU the machine has: the GL tests expect its
# pictures, and the benchmarks compare peers on the same renderer.
set -euo pipefail
export LIBGL_ALWAYS_SOFTWARE=1
export GALLIUM_DRIVER=llvmpipe
export __GLX_VENDOR_LIBRARY_NAME=mesa
unset DISPLAY WAYLAND_DISPLAY
exec xvfb-run -a -s "-screen 0 1920x1080x24" "$@"
