#!/usr/bin/env bash
# Sets up, builds and runs every test: unit and GL tests (always on a virtual X server with
# Mesa's software renderer, see with_display.sh), then the unit tests, the composition scene
# (every class at once) and --watch reloading the demo again under AddressSanitizer and
# UndefinedBehaviorSanitizer, and the script thread's tests under ThreadSanitizer. The two
# sanitizer configurations build while the GL tests run, which leave a core idle. Prints the
# time each step takes.
# Exits non-zero when a test fails.
set -euo pipefail
cd "$(dirname "$0")/.."
started=$SECONDS
step() { echo "== $1 ($((SECONDS - started)) s)"; }

step "setting up"
bash scripts/setup.sh --tests
step "building"
bash scripts/build.sh --tests

step "building the sanitizer configurations meanwhile (log: build/sanitizers.log)"
(
  cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DTESSARY_SANITIZE=ON >/dev/null
  nice cmake --build build-sanitize -j"$(nproc)" --target unit_tests tessary
  cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DTESSARY_TSAN=ON >/dev/null
  nice cmake --build build-tsan -j"$(nproc)" --target script_thread_tests
) >build/sanitizers.log 2>&1 &
builder=$!
scene=$(mktemp -d)
trap 'kill "$builder" 2>/dev/null || true; rm -rf "$scene"' EXIT

step "tests"
bash scripts/with_display.sh ctest --test-dir build --output-on-failure -j1

step "waiting for the sanitizer configurations"
if ! wait "$builder"; then
  tail -n 40 build/sanitizers.log
  exit 1
fi

step "unit tests under AddressSanitizer and UndefinedBehaviorSanitizer"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 build-sanitize/tests/unit_tests

step "the composition scene under AddressSanitizer and UndefinedBehaviorSanitizer"
# Without leak detection: the display's libraries (D-Bus, the unloaded Mesa driver) leave
# blocks behind that no frame of the engine holds.
cp -r tests/scenes/compose/. "$scene"
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
  bash scripts/with_display.sh build-sanitize/tessary --batch --step 40 --frames 200 --data "$scene"

step "--watch reloading the demo under AddressSanitizer and UndefinedBehaviorSanitizer"
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
  bash scripts/with_display.sh bash scripts/watch_soak.sh build-sanitize/tessary 20

step "script thread tests under ThreadSanitizer"
TSAN_OPTIONS=halt_on_error=1 build-tsan/tests/script_thread_tests
step "done"
