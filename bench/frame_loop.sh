#!/usr/bin/env bash
# The empty frame loop against a minimal SDL2 + GL clear-and-swap program, under one X server:
# frames per second (from the difference of a long and a one-frame run) and the time from
# process start to the end of a one-frame run (start-up, first frame, shutdown).
# Runs are interleaved A B A B and pinned to one CPU; medians are reported.
set -euo pipefail
cd "$(dirname "$0")/.."
frames=${FRAMES:-600}
rounds=${ROUNDS:-5}
empty=$(mktemp -d)
trap 'rm -rf "$empty"' EXIT
# An empty scene: the engine refuses a data folder without a script.
touch "$empty/script.txt"

engine() { seconds build/tessary --batch --data "$empty" --frames "$1"; }
floor() { seconds build/bench/minimal_gl "$1"; }

seconds() {  # wall time of a command, in seconds
  local start end
  start=$(date +%s.%N)
  taskset -c 0 "$@" >/dev/null 2>&1
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l
}

source bench/lib/stats.sh

declare -a engineFps floorFps engineFirst floorFirst
for ((i = 0; i < rounds; i++)); do
  for who in engine floor; do
    one=$($who 1)
    many=$($who $((frames + 1)))
    fps=$(echo "$frames / ($many - $one)" | bc -l)
    eval "${who}Fps+=($fps)"
    eval "${who}First+=($one)"
  done
done

ef=$(printf '%s\n' "${engineFps[@]}" | median)
ff=$(printf '%s\n' "${floorFps[@]}" | median)
e1=$(printf '%s\n' "${engineFirst[@]}" | median)
f1=$(printf '%s\n' "${floorFirst[@]}" | median)
echo "window 1200 x 800, 2 samples asked (llvmpipe gives 4), swap interval 1, pacing off, $frames frames, $rounds rounds"
printf 'frame rate: engine %.1f fps, minimal program %.1f fps, ratio %.3f (target >= 0.95)\n' "$ef" "$ff" "$(echo "$ef / $ff" | bc -l)"
printf 'one-frame run: engine %.3f s, minimal program %.3f s, ratio %.3f (target <= 1.2)\n' "$e1" "$f1" "$(echo "$e1 / $f1" | bc -l)"
