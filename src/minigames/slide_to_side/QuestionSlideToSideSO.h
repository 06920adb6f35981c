#pragma once
// One item of the sorting quiz: a prompt, the two answers and the side of the correct one.
#include <string>

#include "core/SideType.h"
#include "minigames/slide_to_side/QuestionSlideTitleType.h"

struct QuestionSlideToSideSO {
    QuestionSlideTitleType title = QuestionSlideTitleType::FruitOrVegetables;
    int questionNo = 0;  // the item's number in the catalogue; the game does not read it
    std::string question;
    std::string leftAnswer;
    std::string rightAnswer;
    SideType correctSide = SideType::Left;
};
