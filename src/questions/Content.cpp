#include "questions/Content.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/engine/assets.h"
#include "questions/ContentCache.h"

namespace content {

namespace {

using nlohmann::json;

constexpr const char* kQuestionsFile = "questions.json";
constexpr const char* kCardsFile = "cards.json";
constexpr const char* kFiguresFile = "figures.json";

void report(std::vector<Problem>& out, const char* file, int record, std::string message) {
    out.push_back({file, record, std::move(message)});
}

// The top-level array `key` of an object, or null with a problem.
const json* topArray(const std::string& text, const char* file, const char* key, json& doc,
                     std::vector<Problem>& problems) {
    try {
        doc = json::parse(text);
    } catch (const json::exception& e) {
        report(problems, file, -1, "not valid JSON: " + parseMessage(e));
        return nullptr;
    }
    if (!doc.is_object() || !doc.contains(key) || !doc[key].is_array()) {
        report(problems, file, -1, std::string("expected an object with a \"") + key + "\" array");
        return nullptr;
    }
    const json& arr = doc[key];
    if (arr.empty()) {
        report(problems, file, -1, std::string("holds no ") + key);
        return nullptr;
    }
    return &arr;
}

// A required non-empty text field; false (with a problem) when absent, not text or empty.
bool textField(const json& rec, const char* name, const char* file, int record, std::string& out,
               std::vector<Problem>& problems, bool mayBeEmpty = false) {
    auto it = rec.find(name);
    if (it == rec.end()) {
        report(problems, file, record, std::string(name) + " is missing");
        return false;
    }
    if (!it->is_string()) {
        report(problems, file, record, std::string(name) + " is not text");
        return false;
    }
    out = it->get<std::string>();
    if (!mayBeEmpty && out.find_first_not_of(" \t\r\n") == std::string::npos) {
        report(problems, file, record, std::string(name) + " is empty");
        return false;
    }
    return true;
}

// A name the file system refuses (too long, say) is simply no art of ours.
bool artExists(const std::string& artDir, const std::string& sprite) {
    std::error_code ec;
    return artDir.empty() || std::filesystem::is_regular_file(artDir + "/" + sprite + ".svg", ec);
}

// A slider question shows a picture, or the generic figure in its place.
void sliderFields(const json& rec, int record, const std::string& artDir, QuestionSO& q,
                  std::vector<Problem>& problems) {
    bool genericOk = false;
    if (auto it = rec.find("genericGuy"); it == rec.end())
        report(problems, kQuestionsFile, record, "genericGuy is missing");
    else if (!it->is_boolean())
        report(problems, kQuestionsFile, record, "genericGuy is not true or false");
    else {
        q.genericGuy = it->get<bool>();
        genericOk = true;
    }

    // The picture may stay empty only when the generic figure stands in for it.
    std::string picture;
    if (textField(rec, "picture", kQuestionsFile, record, picture, problems,
                  /*mayBeEmpty=*/true)) {
        if (picture.empty()) {
            if (genericOk && !q.genericGuy)
                report(problems, kQuestionsFile, record,
                       "picture is empty and genericGuy is false");
        } else if (!artExists(artDir, picture)) {
            report(problems, kQuestionsFile, record,
                   "picture \"" + picture + "\" does not exist in assets/art");
        }
        q.questionSprite = picture;
    }
}

// A drag-and-drop question shows its figure instead of a picture; without a known figure the
// player would have nothing to drag and could never answer.
void dragDropFields(const json& rec, int record, const std::vector<Figure>& figures, QuestionSO& q,
                    std::vector<Problem>& problems) {
    if (!textField(rec, "figure", kQuestionsFile, record, q.figure, problems)) return;
    if (!findFigure(figures, q.figure))
        report(problems, kQuestionsFile, record,
               "figure \"" + q.figure + "\" is not one of figures.json");
}

}  // namespace

std::string Problem::text() const {
    std::string where = record > 0 ? file + " record " + std::to_string(record) : file;
    return where + ": " + message;
}

std::string assetDirectory() {
    return wyr::assetDirectory();
}

bool readDataFile(const std::string& assetDir, const char* file, std::string& text,
                  std::vector<Problem>& problems) {
    std::ifstream in(assetDir + "/data/" + file, std::ios::binary | std::ios::ate);
    if (!in) {
        report(problems, file, -1, "cannot be read from " + assetDir + "/data");
        return false;
    }
    // Straight into the text at the file's size (every scene build reads its catalogue).
    const std::streamoff size = in.tellg();
    in.seekg(0);
    text.resize(size > 0 ? static_cast<size_t>(size) : 0);
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(in.gcount()));
    if (in && in.peek() != std::char_traits<char>::eof()) {  // it grew since it was opened
        std::ostringstream rest;
        rest << in.rdbuf();
        text += rest.str();
    }
    return true;
}

// nlohmann's messages start with "[json.exception.parse_error.101] "; players of the check care
// about the rest ("parse error at line 3, column 5: ...").
std::string parseMessage(const std::exception& e) {
    std::string m = e.what();
    if (m.rfind("[json.exception.", 0) == 0)
        if (auto close = m.find("] "); close != std::string::npos) m.erase(0, close + 2);
    return m;
}

size_t characters(const std::string& s) {
    size_t n = 0;
    for (unsigned char ch : s) n += (ch & 0xC0) != 0x80;
    return n;
}

const Figure* findFigure(const std::vector<Figure>& figures, const std::string& name) {
    for (const Figure& f : figures)
        if (f.name == name) return &f;
    return nullptr;
}

std::vector<Figure> parseFigures(const std::string& text, const std::string& artDir,
                                 std::vector<Problem>& problems) {
    std::vector<Figure> out;
    json doc;
    const json* arr = topArray(text, kFiguresFile, "figures", doc, problems);
    if (!arr) return out;
    std::map<std::string, int> seen;  // name -> first record holding it
    int record = 0;
    for (const json& rec : *arr) {
        ++record;
        if (!rec.is_object()) {
            report(problems, kFiguresFile, record, "is not an object");
            continue;
        }
        const size_t before = problems.size();
        Figure f;
        if (textField(rec, "name", kFiguresFile, record, f.name, problems)) {
            auto [pos, fresh] = seen.emplace(f.name, record);
            if (!fresh)
                report(problems, kFiguresFile, record,
                       "name \"" + f.name + "\" repeats record " + std::to_string(pos->second));
        }
        std::string pair;
        if (textField(rec, "pair", kFiguresFile, record, pair, problems)) {
            if (pair == "world")
                f.pair = DragPair::World;
            else if (pair == "canvas")
                f.pair = DragPair::Canvas;
            else
                report(problems, kFiguresFile, record,
                       "pair \"" + pair + "\" is neither \"world\" nor \"canvas\"");
        }
        // A figure is only playable with both looks: the one at rest and the one in the hand.
        for (auto [field, look] : {std::pair{"idle", &f.idle}, std::pair{"held", &f.held}})
            if (textField(rec, field, kFiguresFile, record, *look, problems) &&
                !artExists(artDir, *look))
                report(problems, kFiguresFile, record,
                       std::string(field) + " look \"" + *look + "\" does not exist in assets/art");
        // One sprite for both is one look: the player could not see the figure taken in hand.
        if (problems.size() == before && f.idle == f.held)
            report(problems, kFiguresFile, record,
                   "held look \"" + f.held + "\" is the idle look; a figure needs two looks");
        if (problems.size() == before) out.push_back(std::move(f));
    }
    return out;
}

std::vector<QuestionSO> parseQuestions(const std::string& text, const std::string& artDir,
                                       const std::vector<Figure>& figures,
                                       std::vector<Problem>& problems) {
    std::vector<QuestionSO> out;
    json doc;
    const json* arr = topArray(text, kQuestionsFile, "questions", doc, problems);
    if (!arr) return out;

    std::map<int, int> seenNo;  // questionNo -> first record holding it
    int record = 0;
    for (const json& rec : *arr) {
        ++record;
        if (!rec.is_object()) {
            report(problems, kQuestionsFile, record, "is not an object");
            continue;
        }
        const size_t before = problems.size();
        QuestionSO q;

        if (auto it = rec.find("questionNo"); it == rec.end())
            report(problems, kQuestionsFile, record, "questionNo is missing");
        else if (!it->is_number_integer() || it->get<long long>() < 1)
            report(problems, kQuestionsFile, record,
                   "questionNo is not a whole number of 1 or more");
        else {
            q.questionNo = it->get<int>();
            auto [pos, fresh] = seenNo.emplace(q.questionNo, record);
            if (!fresh)
                report(problems, kQuestionsFile, record,
                       "questionNo " + std::to_string(q.questionNo) + " repeats record " +
                           std::to_string(pos->second));
        }

        std::string mechanic;
        if (textField(rec, "mechanic", kQuestionsFile, record, mechanic, problems)) {
            if (mechanic == "Slider")
                q.mechanic = MecType::Slider;
            else if (mechanic == "DragDrop")
                q.mechanic = MecType::DragDrop;
            else
                report(problems, kQuestionsFile, record,
                       "mechanic \"" + mechanic + "\" is neither \"Slider\" nor \"DragDrop\"");
        }

        textField(rec, "keyword", kQuestionsFile, record, q.keyword, problems);
        textField(rec, "leftOption", kQuestionsFile, record, q.leftOption, problems);
        textField(rec, "rightOption", kQuestionsFile, record, q.rightOption, problems);

        if (q.mechanic == MecType::DragDrop)
            dragDropFields(rec, record, figures, q, problems);
        else
            sliderFields(rec, record, artDir, q, problems);

        if (problems.size() == before) out.push_back(std::move(q));
    }
    return out;
}

Cards parseCards(const std::string& text, std::vector<Problem>& problems) {
    Cards out;
    json doc;
    const json* arr = topArray(text, kCardsFile, "cards", doc, problems);
    if (!arr) return out;
    int record = 0;
    for (const json& rec : *arr) {
        ++record;
        if (!rec.is_object()) {
            report(problems, kCardsFile, record, "is not an object");
            continue;
        }
        std::string locked, unlocked;
        // Both texts of a card or neither, so the two arrays stay of equal length.
        bool okLocked = textField(rec, "locked", kCardsFile, record, locked, problems);
        bool okUnlocked = textField(rec, "unlocked", kCardsFile, record, unlocked, problems);
        if (okLocked && okUnlocked) {
            out.locked.push_back(std::move(locked));
            out.unlocked.push_back(std::move(unlocked));
        }
    }
    return out;
}

Content load(const std::string& assetDir) {
    return *loadShared(assetDir);
}

std::shared_ptr<const Content> loadShared(const std::string& assetDir) {
    // All three files read: the catalogue as a whole is parsed once per text (ContentCache.h).
    // One that cannot be read takes the plain path below, reporting it in the usual order.
    std::string figures, questions, cards;
    std::vector<Problem> unread;
    if (readDataFile(assetDir, kFiguresFile, figures, unread) &&
        readDataFile(assetDir, kQuestionsFile, questions, unread) &&
        readDataFile(assetDir, kCardsFile, cards, unread)) {
        static ParseCache<Content> cache;
        // Lengths first, so no two different sets of texts join into the same key text.
        const std::string all = std::to_string(figures.size()) + ":" +
                                std::to_string(questions.size()) + ":" + figures + questions +
                                cards;
        std::vector<Problem> none;  // the problems live inside the Content
        return cache.shared(assetDir, all, none, [&](std::vector<Problem>&) {
            Content c;
            c.figures = parseFigures(figures, assetDir + "/art", c.problems);
            c.questions = parseQuestions(questions, assetDir + "/art", c.figures, c.problems);
            c.cards = parseCards(cards, c.problems);
            return c;
        });
    }
    Content c;
    std::string text;
    if (readDataFile(assetDir, kFiguresFile, text, c.problems))
        c.figures = parseFigures(text, assetDir + "/art", c.problems);
    if (readDataFile(assetDir, kQuestionsFile, text, c.problems))
        c.questions = parseQuestions(text, assetDir + "/art", c.figures, c.problems);
    if (readDataFile(assetDir, kCardsFile, text, c.problems))
        c.cards = parseCards(text, c.problems);
    return std::make_shared<const Content>(std::move(c));
}

}  // namespace content
