/*
 * Finds catalogue questions that repeat one another, and a catalogue that does not divide into
 * whole levels. keyOf reduces a question to its normalised title and option pair, and alike
 * compares two such keys; nearlyAlike and reviewCatalogue both rest on that comparison. The review
 * builds its keys once, up front, so the pairwise loop does not normalise the same text again.
 */
#include "questions/ContentReview.h"

#include <algorithm>
#include <cctype>
#include <sstream>
#include <utility>

namespace content {

namespace {

// Lower case words without punctuation, articles or a plural "s".
std::string normalise(const std::string& text) {
    std::string cleaned;
    // The unsigned type matters: isalnum and tolower are undefined for negative values other than
    // EOF, which a plain char holding a UTF-8 byte can be.
    for (unsigned char c : text)
        cleaned += std::isalnum(c) ? static_cast<char>(std::tolower(c)) : ' ';
    std::istringstream words(cleaned);
    std::string word, out;
    while (words >> word) {
        if (word == "a" || word == "an" || word == "the") continue;
        // Words of up to three letters keep their "s", so "bus" stays whole while "cats" becomes
        // "cat".
        if (word.size() > 3 && word.back() == 's') word.pop_back();
        if (!out.empty()) out += ' ';
        out += word;
    }
    return out;
}

// Levenshtein distance in a single row: after pass i, row[j] is the cost of turning the first i
// letters of a into the first j letters of b.
size_t editDistance(const std::string& a, const std::string& b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            // Saves the previous pass's value before it is overwritten; it is the diagonal for the
            // next column.
            const size_t up = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = up;
        }
    }
    return row[b.size()];
}

// Equal, or a longer text off by a slip: one letter in eight, at least one.
bool near(const std::string& a, const std::string& b) {
    if (a == b) return true;
    const size_t shorter = std::min(a.size(), b.size());
    if (shorter < 6) return false;
    // 6 to 15 letters allow one edit, 16 to 23 allow two.
    const size_t allowed = std::max<size_t>(1, shorter / 8);
    // The distance is never smaller than the difference in length, so the table can be skipped
    // here.
    if (std::max(a.size(), b.size()) - shorter > allowed) return false;
    return editDistance(a, b) <= allowed;
}

struct Key {
    std::string title, first, second;  // options in sorted order
};

Key keyOf(const QuestionSO& q) {
    Key k{normalise(q.keyword), normalise(q.leftOption), normalise(q.rightOption)};
    if (k.second < k.first) std::swap(k.first, k.second);
    return k;
}

bool alike(const Key& a, const Key& b) {
    if (a.first == b.first && a.second == b.second) return true;  // same choice, any title
    if (!near(a.title, b.title)) return false;
    // The crossed comparison is needed although options are sorted, because a slip in a first
    // letter can change the order: "banana", "cherry" against "cherry", "danana".
    return (near(a.first, b.first) && near(a.second, b.second)) ||
           (near(a.first, b.second) && near(a.second, b.first));
}

// Compares the raw text, unlike alike, and only chooses between "repeats" and "nearly repeats" in
// the message.
bool same(const QuestionSO& a, const QuestionSO& b) {
    return a.keyword == b.keyword &&
           ((a.leftOption == b.leftOption && a.rightOption == b.rightOption) ||
            (a.leftOption == b.rightOption && a.rightOption == b.leftOption));
}

}  // namespace

bool nearlyAlike(const QuestionSO& a, const QuestionSO& b) {
    return alike(keyOf(a), keyOf(b));
}

std::vector<Problem> reviewCatalogue(const std::vector<QuestionSO>& questions,
                                     int questionsPerLevel) {
    std::vector<Problem> problems;
    std::vector<Key> keys;
    keys.reserve(questions.size());
    for (const QuestionSO& q : questions) keys.push_back(keyOf(q));
    for (size_t j = 1; j < questions.size(); ++j) {
        for (size_t i = 0; i < j; ++i) {
            if (!alike(keys[i], keys[j])) continue;
            const QuestionSO& q = questions[j];
            problems.push_back({"questions.json", static_cast<int>(j + 1),
                                std::string(same(questions[i], q) ? "repeats" : "nearly repeats") +
                                    " record " + std::to_string(i + 1) + " (\"" + q.keyword +
                                    "\": \"" + q.leftOption + "\" or \"" + q.rightOption + "\")"});
            break;  // one earlier match is enough to name
        }
    }
    const int size = static_cast<int>(questions.size());
    // The first test also keeps the remainder from dividing by zero. With 10 per level, 25
    // questions are reported and an empty catalogue is not.
    if (questionsPerLevel > 0 && size % questionsPerLevel != 0)
        problems.push_back({"questions.json", -1,
                            "holds " + std::to_string(size) + " questions, not a whole number of " +
                                std::to_string(questionsPerLevel) +
                                "-question levels: the last level would run on into the first "
                                "after the numbering restarts"});
    return problems;
}

}  // namespace content
