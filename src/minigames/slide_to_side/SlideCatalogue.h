#pragma once
// The sorting quiz's item catalogue, data/slide_to_side.json: every item with its category, its
// prompt, two answers and the side of the correct one. Loading checks each record and reports
// every problem by record, like the question catalogue; records with problems are left out.
#include <string>
#include <vector>

#include "minigames/slide_to_side/QuestionSlideToSideSO.h"
#include "questions/Content.h"

namespace slide_catalogue {

inline constexpr const char* kFile = "slide_to_side.json";

struct Catalogue {
    std::vector<QuestionSlideToSideSO> items;
    std::vector<content::Problem> problems;
    bool ok() const { return problems.empty(); }
};

// Parses and checks the file's text: each item has a known title, a questionNo of 1 or more used
// once, a prompt and two different answers, and a correctSide of "Left" or "Right"; no item
// repeats another of its category (same prompt and answers); every category has items.
Catalogue parse(const std::string& json);

// Reads and checks assetDir/data/slide_to_side.json.
Catalogue load(const std::string& assetDir);

}  // namespace slide_catalogue
