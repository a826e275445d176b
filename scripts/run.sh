#!/usr/bin/env bash
# Sets up, builds and runs the bundled demo scene in Data/, saying how long each step took.
# Only the program is built. Without a display the demo's tour runs under a virtual X server in
# batch mode on the fixed-step clock and the script says where its screenshots are.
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
# Without a display: the tour on the fixed-step clock at 60 frames a second up to its fourth
# screenshot, 13.3 s in (the scene loads in the first frame), in a copy of Data/ so that the
# screenshots are always screen1.png to screen4.png. The whole tour is 20 s, 1201 frames.
frames=850
tour=build/tour
rm -rf "$tour" && cp -r Data "$tour"
echo "No display: running the demo's tour under a virtual X server in batch mode ($frames frames on the fixed-step clock)."
step "demo" bash scripts/with_display.sh build/tessary --data "$tour" --batch --step 16.667 --frames "$frames" "$@"
echo "To record the whole tour to video (README.md, 'Rendering a scene to video'), every frame as"
echo "a PNG into out/, then with ffmpeg:"
echo "  bash scripts/with_display.sh build/tessary --data $tour --batch --step 16.667 --frames 1201 --record out"
echo "  ffmpeg -framerate 60 -i out/frame%06d.png -c:v libx264 -pix_fmt yuv420p tour.mp4"
echo "The tour's screenshots are $PWD/$tour/screen1.png to screen4.png."
