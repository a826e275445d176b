#!/usr/bin/env bash
# Configures and builds into build/ (the program: build/tessary).
# Usage: scripts/build.sh [--program | --tests]
#   no option:  the program, its tools, the tests and the benchmarks;
#   --program:  the program alone, configured without the tests (GoogleTest need not be installed);
#   --tests:    the program and the two test binaries that ctest runs.
set -euo pipefail
cd "$(dirname "$0")/.."
testing=ON
targets=()
case "${1:-}" in
  "") ;;
  --program) testing=OFF; targets=(--target tessary) ;;
  --tests) targets=(--target tessary unit_tests gl_tests) ;;
  *) echo "usage: scripts/build.sh [--program | --tests]" >&2; exit 2 ;;
esac
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING="$testing" >/dev/null
cmake --build build -j"$(nproc)" "${targets[@]}"
