#!/usr/bin/env bash
# Remakes the matching game's screenshots in docs/ (scene 4 started directly, a fresh data
# directory): tests/qa/matching_screens.sh [path/to/wyr]      (default build/release/wyr)
set -euo pipefail
cd "$(dirname "$0")/../.."
wyr="${1:-build/release/wyr}"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$wyr" --headless --scene 4 --seed 1 --size 450x975 \
  --data-dir "$tmp" --script tests/qa/matching_screens.wyr | grep -E '"ok":false|"event":"error"|"done"'
