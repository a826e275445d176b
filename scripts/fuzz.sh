#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer and UndefinedBehaviorSanitizer) into
# build-fuzz/ and runs each for FUZZ_SECONDS (default 60) from its seed corpus in
# fuzz/corpus/NAME/; new inputs collect in build-fuzz/corpus/NAME/.
# Usage: scripts/fuzz.sh [NAME...]   (NAME: a target without "_fuzz"; default all)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSARY_FUZZ=ON \
  -DBUILD_TESTING=OFF >/dev/null
cmake --build build-fuzz -j2 --target fuzz_targets

names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for source in fuzz/*_fuzz.cpp; do names+=("$(basename "$source" _fuzz.cpp)"); done
fi
for name in "${names[@]}"; do
  mkdir -p "build-fuzz/corpus/$name"
  echo "== fuzzing $name for ${FUZZ_SECONDS:-60} s"
  "build-fuzz/fuzz/${name}_fuzz" -max_total_time="${FUZZ_SECONDS:-60}" -print_final_stats=1 \
    "build-fuzz/corpus/$name" "fuzz/corpus/$name"
done
