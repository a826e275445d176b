#!/usr/bin/env bash
# The script interpreter and parser against Lua 5.4 (installed by scripts/bench.sh), pinned to one
# CPU; also the memory a parsed script takes per statement.
set -euo pipefail
cd "$(dirname "$0")/.."
echo "pinned to CPU 0; build type RelWithDebInfo (-O2)"
taskset -c 0 build/bench/script_bench "${ROUNDS:-5}"
