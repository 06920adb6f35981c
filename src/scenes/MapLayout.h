#pragma once
// Where the stops of the level map stand: one level per level length of the catalogue and a
// mini-game stop before every few levels, laid along one path from the bottom of the map upward.
//
// Depths are measured downward from the scroll content's pivot line: with the content at local Y,
// a stop at depth d shows on screen at y = Y - d (see MapScene.h). The first 25 levels have the
// fixed scroll targets of MapManager, so their stops (and the mini-game gating each of them) are
// kept inside the window each target shows; later stops follow at an even step.
#include <vector>

namespace scenes {

// Questions per level unless the remote "Question-Ad Ratio" sets another: the catalogue is
// checked in whole levels of this many, and the map is laid for it when no ratio is known.
inline constexpr int kQuestionsPerMapLevel = 3;
inline constexpr float kFirstStopDepth = 9750;  // level 1, at the bottom of the map
inline constexpr float kStopStep = 330;         // between two stops along the depth
inline constexpr float kMinStopStep = 290;      // the closest two stops may stand

enum class MiniGameKind { Matching, SlideToSide, SixthSense };

struct MapStop {
    float depth = 0;
    int number = 0;  // level number, or the mini-game's number N ("mg" + N)
    bool miniGame = false;
    MiniGameKind kind = MiniGameKind::Matching;
    int miniGameEnumNo = 0;  // the title number stored under "miniGameEnum"
    int gatedLevel = 0;      // a mini-game: the level it must be finished before

    int scene() const { return 4 + static_cast<int>(kind); }  // mini-games: scene 4, 5 or 6
};

// Levels a catalogue of `questions` needs so that no saved level falls off the map (rounded up),
// at `perLevel` questions a level.
int mapLevelsFor(int questions, int perLevel = kQuestionsPerMapLevel);

// Whether a mini-game stop stands before `level`: level 4 first (a new player meets one after
// nine questions), then alternately three and four levels on.
bool levelIsGated(int level);

// Every stop of a map with `levels` levels, in path order (deepest first). Mini-game stops take
// turns: matching, slide-to-side, sixth-sense II.
std::vector<MapStop> mapStops(int levels);

}  // namespace scenes
