#!/usr/bin/env bash
# Sets up, builds and runs every test: unit and GL tests (always on a virtual X server with
# Mesa's software renderer, see with_display.sh), then the unit tests again under
# AddressSanitizer and UndefinedBehaviorSanitizer, and the script thread's tests under
# ThreadSanitizer.
# Exits non-zero when a test fails.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --tests
bash scripts/build.sh --tests

echo "== tests"
bash scripts/with_display.sh ctest --test-dir build --output-on-failure -j1

echo "== unit tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DTESSARY_SANITIZE=ON >/dev/null
cmake --build build-sanitize -j"$(nproc)" --target unit_tests
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 build-sanitize/tests/unit_tests

echo "== script thread tests under ThreadSanitizer"
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DTESSARY_TSAN=ON >/dev/null
cmake --build build-tsan -j"$(nproc)" --target unit_tests
TSAN_OPTIONS=halt_on_error=1 build-tsan/tests/unit_tests --gtest_filter='CommandRing*:ScriptStartUp*:Interpreter*:LockStep*:Recording*'
