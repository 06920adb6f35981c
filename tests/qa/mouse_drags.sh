#!/usr/bin/env bash
# Starts the game in a window and drags the X mouse across it, as a player does (run it under
# xvfb-run; needs xdotool):
#   tests/qa/mouse_drags.sh DATA_DIR "X0 Y0 X1 Y1" ... -- path/to/wyr [ARGS...]
# Each drag presses at window pixel (X0, Y0), moves there in ten steps to (X1, Y1) and lets go
# a moment later; then the game is closed. Its output goes to DATA_DIR/out.log.
set -euo pipefail
data=$1
shift
drags=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do drags+=("$1"); shift; done
shift
"$@" --data-dir "$data" >"$data/out.log" 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT
wid=$(timeout 60 xdotool search --sync --onlyvisible --pid "$pid" | head -n 1)
sleep 2  # the scene is up and its pieces have arrived
for d in "${drags[@]}"; do
  read -r x0 y0 x1 y1 <<<"$d"
  xdotool mousemove --window "$wid" "$x0" "$y0"
  sleep 0.2
  xdotool mousedown 1
  sleep 0.2
  for i in 1 2 3 4 5 6 7 8 9 10; do
    xdotool mousemove --window "$wid" $((x0 + (x1 - x0) * i / 10)) $((y0 + (y1 - y0) * i / 10))
    sleep 0.05
  done
  sleep 0.3
  xdotool mouseup 1
  sleep 1
done
kill "$pid"
wait "$pid" || true
trap - EXIT
