#!/usr/bin/env python3
"""Writes tests/qa/matching.wyr by playing scene 4 through the game binary (seed 1): each round
replays the moves found so far, dumps the screen and drags the first pair whose two circles are
on screen. Usage: tests/qa/make_matching_script.py [path/to/wyr]"""
import json, os, shutil, subprocess, sys, tempfile

here = os.path.dirname(os.path.abspath(__file__))
game = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, '../../build/release/wyr')
env = dict(os.environ, SDL_VIDEODRIVER='dummy', SDL_AUDIODRIVER='dummy')
work = tempfile.mkdtemp(prefix='wyr-matching-')
PAIRS = 25


def last_dump(lines):
    script = os.path.join(work, 'probe.wyr')
    with open(script, 'w') as f:
        f.write('\n'.join(lines + ['dump']) + '\n')
    data = os.path.join(work, 'data')
    shutil.rmtree(data, ignore_errors=True)
    out = subprocess.run([game, '--headless', '--script', script, '--seed', '1', '--scene', '4',
                          '--data-dir', data], capture_output=True, text=True, env=env).stdout
    bad = [l for l in out.splitlines() if '"ok":false' in l or '"event":"error"' in l]
    if bad:
        sys.exit('the probe failed: ' + bad[0])
    return [json.loads(l) for l in out.splitlines() if '"event":"dump"' in l][-1]


def on_screen(dump):
    circles = {'StartCircle': set(), 'EndCircle': set()}
    for o in dump['objects']:
        parts = o['path'].split('/')
        if len(parts) == 2 and parts[0] == 'Canvas' and abs(o['at'][0]) < 560:
            for side, found in circles.items():
                if parts[1].startswith(side):
                    found.add(int(parts[1][len(side):]))
    return circles['StartCircle'], circles['EndCircle']


lines = ['wait 0.5', 'expect scene 4', f'expect text MatchLeftText {PAIRS} left',
         'expect active MatchHint true']
starts, ends = on_screen(last_dump(lines))
wrong = next((s, e) for s in sorted(starts) for e in sorted(ends) if s != e)
lines += [f'drag StartCircle{wrong[0]} to EndCircle{wrong[1]} over 0.3', 'wait 0.6',
          f'expect text MatchLeftText {PAIRS} left', 'expect active MatchHint false']
for matched in range(1, PAIRS + 1):
    starts, ends = on_screen(last_dump(lines))
    k = min(starts & ends)
    lines += [f'drag StartCircle{k} to EndCircle{k} over 0.3', 'wait 0.6']
    if matched < PAIRS:
        lines.append(f'expect text MatchLeftText {PAIRS - matched} left')
lines += ['expect text MatchBanner 25 Match', 'wait 1.8', 'expect active EndMiniGamePanel true',
          'expect text MiniGameCoinText 500', 'expect active DoubleCoinButton false', 'wait 4.2',
          'tap DoubleCoinButton', 'wait 5.6', 'expect key money 1000', 'tap MiniGameNextButton',
          'wait 0.2', 'expect scene 3', 'expect key money 1000', 'expect key mg0 1']
header = ['# Scene 4 started directly: the matching game played by the circles\' names through the app.',
          '# One wrong pair first (nothing scores), then all 25 pairs (seed 1), the end panel, the',
          '# double-coin video and next: 2 x 500 coins, mini-game 0 marked done, back on the map.',
          '# Made by tests/qa/make_matching_script.py; run: wyr --headless --seed 1 --scene 4 --script ...']
with open(os.path.join(here, 'matching.wyr'), 'w') as f:
    f.write('\n'.join(header + lines) + '\n')
shutil.rmtree(work, ignore_errors=True)
print('wrote', os.path.join(here, 'matching.wyr'))
