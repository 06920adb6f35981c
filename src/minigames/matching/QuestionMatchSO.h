#pragma once
// One pair of the matching game's catalogue (assets/data/match_pairs.json). Two circles match
// when their questionNo are equal.
#include <string>

#include "minigames/matching/QuestionMatchTitleType.h"

struct QuestionMatchSO {
    QuestionMatchTitleType title = QuestionMatchTitleType::FamousCouples;
    int questionNo = 0;
    std::string startText;
    std::string endText;
};
