#!/usr/bin/env bash
# Remakes docs/start.png, docs/map-first.png and docs/map-level12.png:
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

# The start screen late in its loading, the figures nearly in place.
shot "$tmp/start" docs/start.png 2.5
# A first launch: the map has scrolled to level 1, unlocked and glowing as the current level.
shot "$tmp/first" docs/map-first.png 5.6
# Level 12, one question in: a short first run makes the store, then the progress is set.
mkdir -p "$tmp/level12"
"$wyr" --headless --seconds 0.5 --data-dir "$tmp/level12" >/dev/null 2>&1
sqlite3 "$tmp/level12/progress.sqlite" \
  "INSERT OR REPLACE INTO kv(key, kind, ivalue) VALUES ('level', 0, 12), ('question', 0, 35)"
shot "$tmp/level12" docs/map-level12.png 6
echo "docs/start.png docs/map-first.png docs/map-level12.png"
