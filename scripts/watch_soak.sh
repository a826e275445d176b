#!/usr/bin/env bash
# --watch under load: runs PROGRAM on a copy of the demo with --watch on the fixed-step clock
# while this script saves, SAVES times, a script that works, one with errors, and a changed
# texture, as editors do (a temporary file renamed over the old one), then a script that stops
# the engine. Exits with the program's status. For the sanitizer builds:
#   bash scripts/with_display.sh bash scripts/watch_soak.sh build-sanitize/tessary [SAVES]
set -euo pipefail
cd "$(dirname "$0")/.."
program=$1
saves=${2:-20}
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
cp -r Data/. "$data"
save() {  # save NAME: standard input becomes the file NAME, through a rename
    cat >"$data/.$1.tmp"
    mv "$data/.$1.tmp" "$data/$1"
}
"$program" --data "$data" --batch --watch --step 16.667 --frames 1000000 2>"$data/.stderr" &
engine=$!
sleep 2  # the window and the first scene, under a sanitizer
for ((i = 1; i <= saves; i++)); do
    case $((i % 3)) in
        0) { cat Data/script.txt; echo "// save $i"; } | save script.txt ;;
        1) { echo "y = ;"; cat Data/script.txt; } | save script.txt ;;
        2) save checker.png <Data/checker.png ;;
    esac
    sleep 0.3
done
echo "scene stop;" | save script.txt
status=0
wait "$engine" || status=$?
# The broken saves' lines are expected; anything the sanitizers say is not.
echo "$(grep -c "^script.txt:1: syntax error" "$data/.stderr" || true) saves with errors reported"
grep -v "^script.txt:1: syntax error" "$data/.stderr" || true
exit "$status"
