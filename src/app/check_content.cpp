/*
 * Gathers the problems of several loaders into one list and turns it into a pass or fail answer.
 * Both entry points go through loadAll; checkContent then adds the catalogue review and returns an
 * exit status, while contentUsable leaves the review out and returns a bool. A problem that only
 * the review finds is therefore reported by checkContent and not by contentUsable.
 */
#include "app/check_content.h"

#include <ostream>
#include <utility>

#include "minigames/matching/MatchPairs.h"
#include "minigames/sixth_sense/Fortunes.h"
#include "minigames/slide_to_side/SlideCatalogue.h"
#include "questions/Content.h"
#include "questions/ContentReview.h"
#include "scenes/MapLayout.h"

namespace app {

namespace {

void printProblems(const content::Content& c, std::ostream& out) {
    for (const content::Problem& p : c.problems) out << p.text() << '\n';
}

// Every content file the game reads, with all their problems in one list.
struct AllContent {
    content::Content c;
    std::vector<std::string> fortunes;
    size_t slideItems = 0;
    std::vector<QuestionMatchSO> matchPairs;
};

// content::load comes first because its problem list is the one the other loaders are handed. The
// sorting quiz returns a list of its own, so that one is appended by hand.
AllContent loadAll(const std::string& dir) {
    AllContent all{content::load(dir), {}, 0, {}};
    all.fortunes = content::loadFortunes(dir, all.c.problems);
    slide_catalogue::Catalogue slides = slide_catalogue::load(dir);
    all.c.problems.insert(all.c.problems.end(), slides.problems.begin(), slides.problems.end());
    all.slideItems = slides.items.size();
    all.matchPairs = content::loadMatchPairs(dir, all.c.problems);
    return all;
}

}  // namespace

int checkContent(std::ostream& out) {
    const std::string dir = content::assetDirectory();
    AllContent all = loadAll(dir);
    // A reference, not a copy: the review's problems pushed below join those from loading.
    content::Content& c = all.c;
    // The catalogue as a whole: checked here, not at every start, since it reads every pair.
    for (content::Problem& p : content::reviewCatalogue(c.questions, scenes::kQuestionsPerMapLevel))
        c.problems.push_back(std::move(p));
    if (!c.ok()) {
        printProblems(c, out);
        out << c.problems.size() << (c.problems.size() == 1 ? " problem" : " problems") << " in "
            << dir << "/data\n";
        return 1;
    }
    size_t dragDrop = 0;
    // The comparison adds 1 or 0, so two drag questions among three give 2.
    for (const QuestionSO& q : c.questions) dragDrop += q.mechanic == MecType::DragDrop;
    out << "content ok: " << c.questions.size() << " questions (" << dragDrop << " drag and drop), "
        << c.figures.size() << " figures, " << c.cards.unlocked.size() << " cards, "
        << all.fortunes.size() << " fortunes, " << all.matchPairs.size() << " match pairs (" << dir
        << "/data)\n";
    out << "sorting quiz ok: " << all.slideItems << " items\n";
    return 0;
}

bool contentUsable(std::ostream& err) {
    const std::string dir = content::assetDirectory();
    // The other results are dropped here, but their problems are already merged into c.
    const content::Content c = loadAll(dir).c;
    if (c.ok()) return true;
    err << "wyr: the game content is broken, fix these and start again:\n";
    printProblems(c, err);
    err << "(" << c.problems.size() << (c.problems.size() == 1 ? " problem" : " problems") << " in "
        << dir << "/data; `wyr --check-content` lists them)\n";
    return false;
}

}  // namespace app
