#pragma once
// The catalogue as a whole, beyond each record's own checks (`wyr --check-content`): no two
// questions alike, and whole levels, so the numbering restarts on a level boundary.
#include <string>
#include <vector>

#include "questions/Content.h"

namespace content {

// Two questions are alike when their title and option pair match once case, punctuation,
// articles and plural endings are set aside, with the options in either order and a slip of a
// letter or two in longer words; or when they offer the same two options under any title.
bool nearlyAlike(const QuestionSO& a, const QuestionSO& b);

// Each later question alike to an earlier one ("questions.json record 12: repeats record 3
// ..."), and a catalogue whose size is not a whole number of levels of `questionsPerLevel`.
std::vector<Problem> reviewCatalogue(const std::vector<QuestionSO>& questions,
                                     int questionsPerLevel);

}  // namespace content
