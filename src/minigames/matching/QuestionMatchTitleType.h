#pragma once
// The category of a pair of the matching game.
enum class QuestionMatchTitleType {
    FamousCouples = 0,
    MoviesCouples = 1,
    TVseriesCouples = 2,
    CartoonCouples = 3,
    DisneyCouples = 4,
};
inline constexpr int kQuestionMatchTitleTypes = 5;
