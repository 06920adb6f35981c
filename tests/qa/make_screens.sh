#!/usr/bin/env bash
# Remakes the screenshots of scenes 1 and 2 in docs/ from the QA scripts beside this file:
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
run() {  # run DATA_DIR SCRIPT [SCENE]
  WYR_DATA_DIR="$1" ${RUNNER:-} "$wyr" --headless --scene "${3:-1}" --seed 7 --data-dir "$1" --script "$2" >"$1/run.jsonl"
  grep -q '"event":"done".*"ok":true' "$1/run.jsonl" || { cat "$1/run.jsonl"; exit 1; }
}
# A first short run creates the stores; then the keys a state needs are set in them.
prepare() {  # prepare DATA_DIR
  mkdir -p "$1"
  WYR_DATA_DIR="$1" "$wyr" --headless --scene 1 --seconds 0.5 --data-dir "$1" >/dev/null 2>&1
}

# Level 2 opens with two slider questions (4 and 5) and a drag-and-drop one (6).
prepare "$tmp/states"
sqlite3 "$tmp/states/progress.sqlite" \
  "UPDATE kv SET ivalue = 2 WHERE key = 'level'; UPDATE kv SET ivalue = 4 WHERE key = 'question'"
sqlite3 "$tmp/states/stats.sqlite" \
  "INSERT OR REPLACE INTO stats VALUES ('questions/Question4','left',112),('questions/Question4','right',61),
   ('questions/Question5','left',48),('questions/Question5','right',95),
   ('questions/Question6','left',70),('questions/Question6','right',66)"
run "$tmp/states" tests/qa/scene1_states.wyr

# Scene 2 from a first launch (the drag tutorial), on the counters drag_app_test.cpp seeds.
prepare "$tmp/drag"
sqlite3 "$tmp/drag/progress.sqlite" "DELETE FROM kv"
sqlite3 "$tmp/drag/stats.sqlite" \
  "DELETE FROM stats; INSERT INTO stats VALUES ('questions/Question1','left',30),('questions/Question1','right',70),
   ('questions/Question2','left',120),('questions/Question2','right',80),
   ('questions/Question3','left',10),('questions/Question3','right',10)"
run "$tmp/drag" tests/qa/drag_first_launch.wyr 0

prepare "$tmp/tutorial"
sqlite3 "$tmp/tutorial/progress.sqlite" \
  "UPDATE kv SET ivalue = 4 WHERE key = 'level'; UPDATE kv SET ivalue = 11 WHERE key = 'question';
   UPDATE kv SET ivalue = 260 WHERE key = 'money'"
run "$tmp/tutorial" tests/qa/scene1_tutorial.wyr
echo "docs/*.png remade"
