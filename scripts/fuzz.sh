#!/usr/bin/env bash
# Builds the libFuzzer targets (clang; AddressSanitizer and UndefinedBehaviorSanitizer) into
# build-fuzz/ and runs every target of tests/fuzz/ for the given number of seconds (default 60)
# on its committed seed corpus tests/fuzz/corpus/NAME/, with tests/fuzz/NAME.dict when present.
# New inputs go to a scratch folder, so the committed corpus stays small; a crash leaves its
# input in build-fuzz/ and ends the script with a non-zero status.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
bash scripts/setup.sh
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSARY_FUZZ=ON >/dev/null
cmake --build build-fuzz -j"$(nproc)"
for source in tests/fuzz/*_fuzz.cpp; do
  name=$(basename "$source" .cpp)
  corpus=tests/fuzz/corpus/$name
  mkdir -p "$corpus"
  options=(-max_total_time="$seconds" -max_len=4096 -artifact_prefix=build-fuzz/"$name"- -print_final_stats=1)
  [ -f "tests/fuzz/$name.dict" ] && options+=(-dict="tests/fuzz/$name.dict")
  scratch=$(mktemp -d)
  echo "== $name for $seconds s"
  status=0
  build-fuzz/tests/fuzz/"$name" "${options[@]}" "$scratch" "$corpus" || status=$?
  rm -rf "$scratch"
  [ "$status" -eq 0 ] || exit "$status"
done
