/*
 * Lists the quiz categories and converts between a category and its written name, using the enum
 * value as the index into the name array.
 */
#pragma once
// The category of a sorting-quiz item; the catalogue names them as written here.
#include <array>
#include <optional>
#include <string_view>

enum class QuestionSlideTitleType {
    FruitOrVegetables = 0,
    NetflixOrHBO = 1,
    EuropeanOrAsian = 2,
    EuropeanOrAmerican = 3,
    AsianOrAmerican = 4,
    HeavyLight = 5,
    FastSlow = 6,
    ShortTall = 7,
};

// Must match both the enum and the names below. A name too few still compiles and leaves an empty
// entry at the end.
inline constexpr int kQuestionSlideTitleCount = 8;

inline constexpr std::array<std::string_view, kQuestionSlideTitleCount> kQuestionSlideTitleNames{
    "FruitOrVegetables", "NetflixOrHBO", "EuropeanOrAsian", "EuropeanOrAmerican",
    "AsianOrAmerican",   "HeavyLight",   "FastSlow",        "ShortTall",
};

// The index is not checked, so t must be one of the listed categories.
inline std::string_view titleName(QuestionSlideTitleType t) {
    return kQuestionSlideTitleNames[static_cast<size_t>(t)];
}

// The match is exact, including case: "FastSlow" gives value 6, "fastslow" gives nothing.
inline std::optional<QuestionSlideTitleType> titleFromName(std::string_view name) {
    for (size_t i = 0; i < kQuestionSlideTitleNames.size(); ++i)
        if (kQuestionSlideTitleNames[i] == name) return static_cast<QuestionSlideTitleType>(i);
    return std::nullopt;
}
