#!/usr/bin/env bash
# Remakes the start screen and the map screenshots in docs/:
#   tests/qa/start_map_screens.sh [path/to/wyr]      (default build/release/wyr)
# Each shot is a launch from the start screen on a data directory of its own.
set -euo pipefail
cd "$(dirname "$0")/../.."
wyr="${1:-build/release/wyr}"
command -v sqlite3 >/dev/null || { echo "needs sqlite3 (scripts/deps installs it)"; exit 2; }
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
shot() {  # shot DATA_DIR OUT SECONDS
  "$wyr" --screenshot "$2" --at "$3" --seed 3 --data-dir "$1" >/dev/null 2>&1
}
# progress NAME LEVEL QUESTION COMPLETED_MINIGAMES: a short first run makes the store, then the
# progress is set, with mini-games 1..COMPLETED_MINIGAMES finished ("mg" + N = 1).
progress() {
  mkdir -p "$tmp/$1"
  "$wyr" --headless --seconds 0.5 --data-dir "$tmp/$1" >/dev/null 2>&1
  local rows="('level', 0, $2), ('question', 0, $3)"
  for ((n = 1; n <= $4; n++)); do rows+=", ('mg$n', 0, 1)"; done
  sqlite3 "$tmp/$1/progress.sqlite" "INSERT OR REPLACE INTO kv(key, kind, ivalue) VALUES $rows"
}

# The start screen late in its loading, the figures nearly in place.
shot "$tmp/start" docs/start.png 2.5
# A first launch: level 1 unlocked and glowing, the first mini-game stop locked above level 3.
shot "$tmp/first" docs/map-first.png 5.6
# Level 12, one question in.
progress level12 12 35 3
shot "$tmp/level12" docs/map-level12.png 6
# Level 4 waits for the first mini-game, which has taken the current look.
progress mgcurrent 4 10 0
shot "$tmp/mgcurrent" docs/map-minigame-current.png 7
# Back from that mini-game's end panel: it shows completed and level 4 is current.
progress mgdone 4 10 1
shot "$tmp/mgdone" docs/map-minigame-completed.png 7
# Far along: level 60 waits for mini-game 17; the earlier ones are done.
progress far 60 178 16
shot "$tmp/far" docs/map-far.png 7
# Far along, a stop finished: level 57 current, mini-game 16 completed below it, 17 locked above.
progress farDone 57 169 16
shot "$tmp/farDone" docs/map-far-completed.png 7
echo "docs/start.png docs/map-first.png docs/map-level12.png docs/map-minigame-current.png" \
  "docs/map-minigame-completed.png docs/map-far.png docs/map-far-completed.png"
