#!/usr/bin/env bash
# Benchmarks, with their peers measured in the same run. Installs the peer libraries
# (apt-get), builds, and prints medians and ratios; never fails on a slow result.
#
# Mesh readers: one mesh (GROUPS wavy grids of GRID x GRID vertices, two triangles per cell)
# written as OBJ, 3DS and engine mesh file by tools/make_bench_mesh; our OBJ reader against
# tinyobjloader, our 3DS reader against lib3ds, and our engine mesh file reader against our
# OBJ reader. Each run is a fresh process pinned to CPU 0 (one warm-up read, then REPS timed
# reads, median); the programs alternate (A B A B ...) for ROUNDS rounds.
# Usage: scripts/bench.sh [ROUNDS=5] [REPS=5] [GROUPS=8] [GRID=160]
set -euo pipefail
cd "$(dirname "$0")/.."
rounds="${1:-5}" reps="${2:-5}" groups="${3:-8}" grid="${4:-160}"

peers=(libtinyobjloader-dev lib3ds-dev)
missing=()
for package in "${peers[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
bash scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j2 --target make_bench_mesh mesh_read_bench tinyobj_read_bench lib3ds_read_bench >/dev/null

data=build/bench-data
mkdir -p "$data"
echo "== mesh readers: $(build/tools/make_bench_mesh "$data/grid" "$groups" "$grid")"
ls -l "$data"/grid.* | awk '{printf "   %s %.1f MB\n", $NF, $5 / 1e6}'

declare -A runs=(
  [ours_obj]="build/bench/mesh_read_bench obj $data/grid.obj $reps"
  [tinyobj]="build/bench/tinyobj_read_bench $data/grid.obj $reps"
  [ours_3ds]="build/bench/mesh_read_bench 3ds $data/grid.3ds $reps"
  [lib3ds]="build/bench/lib3ds_read_bench $data/grid.3ds $reps"
  [ours_gfx]="build/bench/mesh_read_bench gfx $data/grid.gfx $reps"
)
order=(ours_obj tinyobj ours_3ds lib3ds ours_gfx)
results=$(mktemp)
for ((round = 0; round < rounds; ++round)); do
  for name in "${order[@]}"; do
    echo "$name $(taskset -c 0 ${runs[$name]})" >>"$results"
  done
done

# Median over rounds of each program's median time, and of its memory above its start.
summary=$(awk '
  { name = $1; for (i = 2; i <= NF; ++i) { split($i, kv, "="); v[kv[1]] = kv[2] }
    n[name]++; ms[name, n[name]] = v["median_ms"]; mem[name, n[name]] = (v["peak_kb"] - v["base_kb"]) / 1024 }
  function median(a, name, count,   i, j, t, s) {
    for (i = 1; i <= count; ++i) s[i] = a[name, i]
    for (i = 1; i <= count; ++i) for (j = i + 1; j <= count; ++j) if (s[j] < s[i]) { t = s[i]; s[i] = s[j]; s[j] = t }
    return count % 2 ? s[(count + 1) / 2] : (s[count / 2] + s[count / 2 + 1]) / 2
  }
  END { for (name in n) printf "%s %.2f %.1f\n", name, median(ms, name, n[name]), median(mem, name, n[name]) }
' "$results")
rm -f "$results"
value() { awk -v n="$1" -v f="$2" '$1 == n { print $f }' <<<"$summary"; }
printf "   %-10s %10s %14s\n" program "median ms" "peak MB above start"
for name in "${order[@]}"; do printf "   %-10s %10s %14s\n" "$name" "$(value "$name" 2)" "$(value "$name" 3)"; done
ratio() { awk -v a="$(value "$1" 2)" -v b="$(value "$2" 2)" 'BEGIN { printf "%.2f", a / b }'; }
echo "   tinyobjloader / our OBJ reader:        $(ratio tinyobj ours_obj)x (above 1: ours faster)"
echo "   lib3ds / our 3DS reader:               $(ratio lib3ds ours_3ds)x (above 1: ours faster)"
echo "   our OBJ reader / our engine mesh file: $(ratio ours_obj ours_gfx)x (target: at least 5)"
echo "   settings: $rounds rounds x $reps reads, taskset -c 0, warm page cache, fresh process per run;"
echo "   ours includes building the groups and computing normals (OBJ, 3DS), no GL upload"
