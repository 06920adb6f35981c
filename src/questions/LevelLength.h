#pragma once
// How many questions make a level, and where a question stands in its level. One number, n =
// QuestionManager.questionPerLevel (3 unless the remote "Question-Ad Ratio" sets another), serves
// the answer's level step, the level bar, the level-end panel and the map's fill, so the caption,
// the bar, the saved level and the map never disagree. All work on the running question number q.

// n as the level bar reads it: below 1 counts as 1.
inline int questionsPerLevel(int configured) {
    return configured < 1 ? 1 : configured;
}

// Answering question q completes its level.
inline bool completesLevel(int question, int perLevel) {
    return question % questionsPerLevel(perLevel) == 0;
}

// Questions of q's level answered before q.
inline int answeredBefore(int question, int perLevel) {
    const int n = questionsPerLevel(perLevel);
    const int r = question % n;
    return r != 0 ? r - 1 : n - 1;
}
