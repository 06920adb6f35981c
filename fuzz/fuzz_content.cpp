// The content loaders and checker on any bytes: questions (with the whole-catalogue review),
// figures, cards, fortunes, the matching pairs and the sorting quiz. Every problem must be a
// Problem, never a throw. Pictures and figure looks are checked against the shipped art, as `wyr
// --check-content` does, so names the file system refuses reach the check; drag questions meet the
// shipped figures.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "minigames/matching/MatchPairs.h"
#include "minigames/sixth_sense/Fortunes.h"
#include "minigames/slide_to_side/SlideCatalogue.h"
#include "platform/engine/log.h"
#include "questions/Content.h"
#include "questions/ContentReview.h"
#include "scenes/MapLayout.h"

namespace {

std::string g_artDir;
std::vector<content::Figure> g_figures;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    wyr::log::setStderr(false);
    const std::string dir = content::assetDirectory();
    g_artDir = dir + "/art";
    g_figures = content::load(dir).figures;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<content::Problem> problems;
    std::vector<content::Figure> figures = content::parseFigures(text, g_artDir, problems);
    figures.insert(figures.end(), g_figures.begin(), g_figures.end());
    std::vector<QuestionSO> questions = content::parseQuestions(text, g_artDir, figures, problems);
    content::reviewCatalogue(questions, scenes::kQuestionsPerMapLevel);
    content::parseCards(text, problems);
    content::parseFortunes(text, problems);
    content::parseMatchPairs(text, problems);
    slide_catalogue::parse(text);
    for (const content::Problem& p : problems) (void)p.text();
    return 0;
}
