#pragma once
// The game's authored content, read from the asset directory at scene build time: the question
// catalogue (data/questions.json) and the level-end reward cards (data/cards.json). Loading
// validates every record and reports each problem by file and record, so a broken data file is a
// clear message instead of a broken scene.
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

struct Content {
    std::vector<QuestionSO> questions;
    Cards cards;
    std::vector<Problem> problems;
    bool ok() const { return problems.empty(); }
};

// The asset directory the game reads (env WYR_ASSET_DIR, else the build's default).
std::string assetDirectory();

// Parses and checks one file's text. `artDir` is where pictures must exist ("" skips that check).
// Records with problems are left out of the result; the problems say why.
std::vector<QuestionSO> parseQuestions(const std::string& json, const std::string& artDir,
                                       std::vector<Problem>& problems);
Cards parseCards(const std::string& json, std::vector<Problem>& problems);

// Reads and checks both files under assetDir (data/questions.json, data/cards.json, art/).
Content load(const std::string& assetDir);

}  // namespace content
