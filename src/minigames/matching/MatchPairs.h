#pragma once
// The matching game's pair catalogue (data/match_pairs.json):
//   {"pairs": [{"title": "FamousCouples", "questionNo": 1, "startText": "Romeo",
//               "endText": "Juliet"}, ...]}
// Every pair needs a known category, a questionNo unique within its category and two texts that
// are not blank and fit a circle; every category needs at least two pairs. Problems are reported
// by record like the other content files, and records with problems are left out.
#include <string>
#include <vector>

#include "minigames/matching/QuestionMatchSO.h"
#include "questions/Content.h"

namespace content {

// The label inside a circle (canvas units) and its font sizes: a long word shrinks the font down
// to the smallest size (as TextFit does), the words wrap at spaces, and all lines must fit.
inline constexpr float kCircleTextWidth = 200;
inline constexpr float kCircleTextHeight = 150;
inline constexpr float kCircleFontMax = 44;
inline constexpr float kCircleFontMin = 28;
inline constexpr float kCircleCharWidth = 0.68f;  // of the font size, bold sans
inline constexpr float kCircleLineSpacing = 1.1f;
inline constexpr int kMinPairsPerCategory = 2;

const char* titleName(QuestionMatchTitleType t);
bool fitsCircle(const std::string& text);

std::vector<QuestionMatchSO> parseMatchPairs(const std::string& json,
                                             std::vector<Problem>& problems);
// Reads and checks assetDir/data/match_pairs.json.
std::vector<QuestionMatchSO> loadMatchPairs(const std::string& assetDir,
                                            std::vector<Problem>& problems);

}  // namespace content
