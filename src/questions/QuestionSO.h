#pragma once
// One question of the catalogue and its answering mechanic.
#include <string>

#include "platform/engine/world.h"

enum class MecType { Slider = 0, DragDrop = 1 };

struct QuestionSO {
    MecType mechanic = MecType::Slider;
    int questionNo = 0;
    std::string questionSprite;  // sprite name in assets/art
    bool genericGuy = false;
    std::string keyword;
    std::string leftOption;
    std::string rightOption;
    // Drag-and-drop questions: the name of their figure (assets/data/figures.json); the scene
    // makes dragDropObject from it. One figure may serve several questions.
    std::string figure;
    wyr::World::Template dragDropObject;
};
