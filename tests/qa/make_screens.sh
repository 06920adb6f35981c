#!/usr/bin/env bash
# Remakes the screenshots of scene 1 in docs/ from the QA scripts beside this file:
#   tests/qa/make_screens.sh [path/to/wyr]      (default build/release/wyr)
# Each run gets fresh data directories; the answer statistics are seeded so the shares count.
set -euo pipefail
cd "$(dirname "$0")/../.."
wyr="${1:-build/release/wyr}"
command -v sqlite3 >/dev/null || { echo "needs sqlite3 (scripts/deps installs it)"; exit 2; }
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

# RUNNER, when set, is put in front of the game (e.g. RUNNER="valgrind -q").
run() {  # run DATA_DIR SCRIPT
  WYR_DATA_DIR="$1" ${RUNNER:-} "$wyr" --headless --scene 1 --seed 7 --data-dir "$1" --script "$2" >"$1/run.jsonl"
  grep -q '"event":"done".*"ok":true' "$1/run.jsonl" || { cat "$1/run.jsonl"; exit 1; }
}
# A first short run creates the stores; then the keys a state needs are set in them.
prepare() {  # prepare DATA_DIR
  mkdir -p "$1"
  WYR_DATA_DIR="$1" "$wyr" --headless --scene 1 --seconds 0.5 --data-dir "$1" >/dev/null 2>&1
}

prepare "$tmp/states"
sqlite3 "$tmp/states/stats.sqlite" \
  "INSERT OR REPLACE INTO stats VALUES ('questions/Question1','left',112),('questions/Question1','right',61),
   ('questions/Question2','left',48),('questions/Question2','right',95),
   ('questions/Question3','left',70),('questions/Question3','right',66)"
run "$tmp/states" tests/qa/scene1_states.wyr

prepare "$tmp/tutorial"
sqlite3 "$tmp/tutorial/progress.sqlite" \
  "UPDATE kv SET ivalue = 4 WHERE key = 'level'; UPDATE kv SET ivalue = 11 WHERE key = 'question';
   UPDATE kv SET ivalue = 260 WHERE key = 'money'"
run "$tmp/tutorial" tests/qa/scene1_tutorial.wyr
echo "docs/*.png remade"
