#!/usr/bin/env bash
# Mesh readers against their peers: one mesh (MESH_GROUPS wavy grids of MESH_GRID x MESH_GRID
# vertices, two triangles per cell) written as OBJ, 3DS and engine mesh file by tools/make_bench_mesh; our
# OBJ reader against tinyobjloader, our 3DS reader against lib3ds, and our engine mesh file
# reader against our OBJ reader. The OBJ readers also read the same grids in the form
# exporters commonly write (v/vt/vn quads in three materials, with their material library),
# and a file of MANY_GROUPS one-face groups, whose memory is reported against its size (our
# reader, and the whole program loading and drawing it). Each run is a fresh process pinned to
# CPU 0 (one warm-up read, then REPS timed reads, median); the programs alternate
# (A B A B ...) for ROUNDS rounds; the medians over rounds are reported.
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${ROUNDS:-5} reps=${REPS:-5} groups=${MESH_GROUPS:-8} grid=${MESH_GRID:-160} many=${MANY_GROUPS:-500000}
for program in build/bench/tinyobj_read_bench build/bench/lib3ds_read_bench; do
  [ -x "$program" ] || { echo "$program missing: run scripts/bench.sh, which installs the peers"; exit 1; }
done

data=build/bench-data
mkdir -p "$data"
echo "mesh: $(build/tools/make_bench_mesh "$data/grid" "$groups" "$grid")"
awk -v n="$many" 'BEGIN { for (i = 0; i < n; ++i) printf "v 1 2 3\nf 1 1 1\n" }' >"$data/groups.obj"
ls -l "$data"/grid.* "$data"/grid_quads.obj "$data"/groups.obj | awk '{ printf "  %s %.1f MB\n", $NF, $5 / 1e6 }'

declare -A runs=(
  [ours_obj]="build/bench/mesh_read_bench obj $data/grid.obj $reps"
  [tinyobj]="build/bench/tinyobj_read_bench $data/grid.obj $reps"
  [ours_3ds]="build/bench/mesh_read_bench 3ds $data/grid.3ds $reps"
  [lib3ds]="build/bench/lib3ds_read_bench $data/grid.3ds $reps"
  [ours_gfx]="build/bench/mesh_read_bench gfx $data/grid.gfx $reps"
  [ours_quads]="build/bench/mesh_read_bench obj $data/grid_quads.obj $reps"
  [tiny_quads]="build/bench/tinyobj_read_bench $data/grid_quads.obj $reps"
  [ours_groups]="build/bench/mesh_read_bench obj $data/groups.obj $reps"
)
order=(ours_obj tinyobj ours_3ds lib3ds ours_gfx ours_quads tiny_quads ours_groups)
results=$(mktemp)
trap 'rm -f "$results"' EXIT
for ((round = 0; round < rounds; ++round)); do
  for name in "${order[@]}"; do echo "$name $(taskset -c 0 ${runs[$name]})" >>"$results"; done
done

source bench/lib/stats.sh
field() { awk -v n="$1" -v f="$2" '$1 == n { for (i = 2; i <= NF; ++i) { split($i, kv, "="); v[kv[1]] = kv[2] }
  print (f == "mb") ? (v["peak_kb"] - v["base_kb"]) / 1024 : v[f] }' "$results" | median; }
declare -A ms mb
printf '  %-9s %10s %22s\n' program "median ms" "peak MB above start"
for name in "${order[@]}"; do
  ms[$name]=$(field "$name" median_ms)
  mb[$name]=$(field "$name" mb)
  printf '  %-9s %10.2f %22.1f\n' "$name" "${ms[$name]}" "${mb[$name]}"
done
ratio() { echo "${ms[$1]} / ${ms[$2]}" | bc -l; }
printf 'OBJ: tinyobjloader / ours %.2f (target >= 1: ours no slower)\n' "$(ratio tinyobj ours_obj)"
printf '3DS: lib3ds / ours %.2f (target >= 1: ours no slower)\n' "$(ratio lib3ds ours_3ds)"
printf 'engine mesh file: our OBJ / our engine mesh file %.2f (target >= 5)\n' "$(ratio ours_obj ours_gfx)"
printf 'OBJ v/vt/vn quads, 3 materials: tinyobjloader / ours %.2f (target >= 2); peak memory ours / tinyobjloader %.2f (target <= 1)\n' \
  "$(ratio tiny_quads ours_quads)" "$(echo "${mb[ours_quads]} / ${mb[tiny_quads]}" | bc -l)"

# The many-groups file through the program: load, draw a frame, stop; peak resident memory
# against the same program loading nothing.
file_mb=$(stat -c %s "$data/groups.obj" | awk '{ print $1 / 1048576 }')
scene=$(mktemp -d)
trap 'rm -f "$results"; rm -rf "$scene"' EXIT
cp Data/FONT.* "$scene/"
ln -s "$(realpath "$data/groups.obj")" "$scene/groups.obj"
program_kb() {
  printf '%s\nscene stop;\n' "$1" >"$scene/script.txt"
  /usr/bin/time -f %M build/tessary --data "$scene" --batch --frames 600 2>&1 >/dev/null | tail -1
}
empty_kb=$(program_kb '')
loaded_kb=$(program_kb 'h = load("groups"); object h active 1; sleep 100;')
printf '%d one-face groups, %.1f MiB: our reader peak %.1f MiB above start (%.1f x the file); the program %.1f MiB above an empty scene (%.1f x the file)\n' \
  "$many" "$file_mb" "${mb[ours_groups]}" "$(echo "${mb[ours_groups]} / $file_mb" | bc -l)" \
  "$(echo "($loaded_kb - $empty_kb) / 1024" | bc -l)" "$(echo "($loaded_kb - $empty_kb) / 1024 / $file_mb" | bc -l)"
echo "settings: $rounds rounds x $reps reads, taskset -c 0, warm page cache, fresh process per run;"
echo "ours build the groups and compute normals (OBJ, 3DS), no GL upload"
