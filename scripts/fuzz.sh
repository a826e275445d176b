#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz/ and runs each for a while on a
# copy of its seed corpus (fuzz/corpus/TARGET), with the dictionary fuzz/TARGET.dict if any. New inputs stay in build-fuzz/corpus; a crash
# is written to build-fuzz/crashes/ and ends the run with a non-zero status: copy it into
# fuzz/corpus/TARGET so that the corpus regression test keeps it.
# Usage: scripts/fuzz.sh [seconds per target, default 120] [target ...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-120}"
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=($(ls fuzz/corpus))

bash scripts/setup.sh --fuzz
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSARY_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build build-fuzz -j2 --target $(printf '%s_fuzz ' "${targets[@]}")

mkdir -p build-fuzz/crashes
for target in "${targets[@]}"; do
  echo "== $target: ${seconds}s"
  mkdir -p "build-fuzz/corpus/$target"
  cp -n "fuzz/corpus/$target"/* "build-fuzz/corpus/$target/" 2>/dev/null || true
  dictionary=()
  [ -f "fuzz/$target.dict" ] && dictionary=(-dict="fuzz/$target.dict")
  "build-fuzz/fuzz/${target}_fuzz" "${dictionary[@]}" -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=2048 \
    -artifact_prefix="build-fuzz/crashes/${target}-" -print_final_stats=1 "build-fuzz/corpus/$target" 2>&1 |
    grep -E "^#[0-9]+ +DONE|stat::number_of_executed_units|stat::peak_rss|ERROR|SUMMARY|artifact" || true
done
if [ -n "$(ls -A build-fuzz/crashes)" ]; then
  echo "crashes:"; ls build-fuzz/crashes
  exit 1
fi
