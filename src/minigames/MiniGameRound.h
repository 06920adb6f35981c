#pragma once
// How the two quiz mini-games (matching, slide-to-side) set up a round: which category it plays
// and which of that category's questions it asks, in what order; and how its countdown runs.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "core/Prefs.h"
#include "platform/engine/random.h"
#include "platform/ui/ui.h"

namespace minigames {

// The category a round plays. Only whether the key "miniGameEnum" exists matters: a game started
// from the map draws one of the `count` categories (also written to `drawn`); a game started on
// its own creates the key (0) and plays `fallback`.
template <class Title>
Title chooseCategory(wyr::Random& random, int count, Title fallback, Title& drawn) {
    if (Prefs::HasKey("miniGameEnum")) {
        drawn = static_cast<Title>(random.range(0, count));
        return drawn;
    }
    Prefs::SetInt("miniGameEnum", 0);
    return fallback;
}

// The questions of `title` in a random order (`questionList`), and the first `number` of them, or
// all when there are fewer (`questionToAskList`).
template <class Q, class Title>
void drawQuestions(wyr::Random& random, const std::vector<Q>& questions, Title title, int number,
                   std::vector<Q>& questionList, std::vector<Q>& questionToAskList) {
    questionList.clear();
    for (const Q& q : questions)
        if (q.title == title) questionList.push_back(q);
    const int total = static_cast<int>(questionList.size());
    for (int i = 0; i < total; ++i) {
        int j = random.range(i, total);
        std::swap(questionList[static_cast<size_t>(i)], questionList[static_cast<size_t>(j)]);
    }
    const int n = std::min(total, number);
    questionToAskList.assign(questionList.begin(), questionList.begin() + std::max(n, 0));
}

// One frame of the round's countdown. While running, shows the whole seconds left (rounded) and
// takes the frame off; once below 0 (checked every frame, also after it stopped) it stops, shows
// "0" and returns true. The label is reached only when it is written.
inline bool countdownStep(float& timerC, bool& timerB, const wyr::Ref<wyr::Text>& timerText,
                          float frameSeconds) {
    if (timerB) {
        timerText->text = std::to_string(std::lround(timerC));
        timerC -= frameSeconds;
    }
    if (timerC < 0) {
        timerB = false;
        timerText->text = "0";
        return true;
    }
    return false;
}

}  // namespace minigames
