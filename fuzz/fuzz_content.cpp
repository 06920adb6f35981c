// The content loaders and checker on any bytes: questions (with the whole-catalogue review),
// figures, cards, fortunes and the sorting quiz. Every problem must be a Problem, never a throw.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "minigames/sixth_sense/Fortunes.h"
#include "minigames/slide_to_side/SlideCatalogue.h"
#include "platform/engine/log.h"
#include "questions/Content.h"
#include "questions/ContentReview.h"
#include "scenes/MapLayout.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (wyr::log::setStderr(false), true);
    (void)quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<content::Problem> problems;
    std::vector<content::Figure> figures = content::parseFigures(text, "", problems);
    figures.push_back({"guy", content::DragPair::World, "a", "b"});
    std::vector<QuestionSO> questions = content::parseQuestions(text, "", figures, problems);
    content::reviewCatalogue(questions, scenes::kQuestionsPerMapLevel);
    content::parseCards(text, problems);
    content::parseFortunes(text, problems);
    slide_catalogue::parse(text);
    for (const content::Problem& p : problems) (void)p.text();
    return 0;
}
