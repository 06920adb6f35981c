#pragma once
// The game's authored content, read from the asset directory at scene build time: the question
// catalogue (data/questions.json), the drag figures (data/figures.json) and the level-end reward
// cards (data/cards.json). Loading
// validates every record and reports each problem by file and record, so a broken data file is a
// clear message instead of a broken scene.
#include <cstddef>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "questions/QuestionSO.h"

namespace content {

struct Problem {
    std::string file;     // "questions.json"
    int record = -1;      // 1-based record number; -1: the file as a whole
    std::string message;  // "leftOption is empty"
    // "questions.json record 12: leftOption is empty" / "cards.json: not valid JSON (...)"
    std::string text() const;
};

struct Cards {
    std::vector<std::string> locked;    // endLevelPanelScript.locakedContent
    std::vector<std::string> unlocked;  // endLevelPanelScript.unlockedContent
};

// Which pair of drag components a figure uses: a world object with a hit area dropped near a
// drop target, or a canvas element dropped onto a drop area.
enum class DragPair { World, Canvas };

// A figure a drag-and-drop question names: its two looks are sprites in assets/art.
struct Figure {
    std::string name;
    DragPair pair = DragPair::World;
    std::string idle;  // resting look
    std::string held;  // look while the player holds it
};

struct Content {
    std::vector<QuestionSO> questions;
    std::vector<Figure> figures;
    Cards cards;
    std::vector<Problem> problems;
    bool ok() const { return problems.empty(); }
};

// The asset directory the game reads (env WYR_ASSET_DIR, else the build's default).
std::string assetDirectory();

// What every content file's loading shares. Reads assetDir/data/`file` into `text`; when it cannot
// be read, reports so for `file` and returns false.
bool readDataFile(const std::string& assetDir, const char* file, std::string& text,
                  std::vector<Problem>& problems);
// A JSON parse error without nlohmann's "[json.exception.parse_error.101] " prefix.
std::string parseMessage(const std::exception& e);
// Characters, not bytes: UTF-8 continuation bytes do not count.
size_t characters(const std::string& s);

// Parses and checks one file's text. `artDir` is where pictures must exist ("" skips that check).
// Records with problems are left out of the result; the problems say why. A drag-and-drop
// question must name one of `figures`.
std::vector<QuestionSO> parseQuestions(const std::string& json, const std::string& artDir,
                                       const std::vector<Figure>& figures,
                                       std::vector<Problem>& problems);
// A figure needs a unique name, a pair ("world" or "canvas") and both looks in `artDir`.
std::vector<Figure> parseFigures(const std::string& json, const std::string& artDir,
                                 std::vector<Problem>& problems);
const Figure* findFigure(const std::vector<Figure>& figures, const std::string& name);
Cards parseCards(const std::string& json, std::vector<Problem>& problems);

// Reads and checks the files under assetDir (data/figures.json, data/questions.json,
// data/cards.json, art/).
Content load(const std::string& assetDir);
// The same, shared with the cache rather than copied (for a look at it).
std::shared_ptr<const Content> loadShared(const std::string& assetDir);

}  // namespace content
