#!/usr/bin/env bash
# Remakes the sixth-sense screenshots in docs/ from the QA scripts beside this file:
#   tests/qa/sixth_sense_screens.sh [path/to/wyr]      (default build/release/wyr)
# Each script runs from the repository root on a fresh data directory, with the seeds test_qa uses.
set -euo pipefail
cd "$(dirname "$0")/../.."
wyr="${1:-build/release/wyr}"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
run() {  # run SCENE SEED SCRIPT
  "$wyr" --headless --scene "$1" --seed "$2" --data-dir "$tmp/$3" --script "tests/qa/$3" >"$tmp/$3.jsonl"
  grep -q '"event":"done".*"ok":true' "$tmp/$3.jsonl" || { cat "$tmp/$3.jsonl"; exit 1; }
}
run 3 4 map_bonus.wyr
run 6 7 sixth_sense_cookie.wyr
echo "docs/map-bonus.png docs/sixth-sense.png docs/sixth-sense-reveal.png docs/sixth-sense-ii.png"
echo "docs/sixth-sense-ii-reveal.png docs/cookie-fortune.png"
