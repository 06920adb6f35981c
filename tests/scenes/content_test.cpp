// The content files: the shipped catalogue and cards pass, and each kind of broken record is
// reported by file and record.
#include "questions/Content.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "questions/ContentReview.h"

namespace {

// Puts each problem on a line of its own. An empty list gives an empty string, so a comparison of
// the result with "" both checks that nothing was reported and prints the problems when something
// was.
std::string texts(const std::vector<content::Problem>& ps) {
    std::string s;
    for (auto& p : ps) s += p.text() + "\n";
    return s;
}

TEST(Content, ShippedContentPasses) {
    content::Content c = content::load(content::assetDirectory());
    EXPECT_TRUE(c.ok()) << texts(c.problems);
    // Fatal, unlike the checks around it: front() further down is undefined on an empty vector,
    // and the window check tests nothing when there are fewer than 12 questions.
    ASSERT_GE(c.questions.size(), 300u);
    // No two alike, and whole levels.
    EXPECT_EQ(texts(content::reviewCatalogue(c.questions, 3)), "");
    EXPECT_GE(c.cards.locked.size(), 20u);
    EXPECT_EQ(c.cards.unlocked.size(), c.cards.locked.size());
    // Entry k-1 is question number k, and the generic figure stands in for a missing picture.
    EXPECT_EQ(c.questions.front().questionNo, 1);
    // A first launch meets a drag-and-drop question (and its tutorial); the two mechanics are
    // mixed all through the catalogue.
    EXPECT_EQ(c.questions.front().mechanic, MecType::DragDrop);
    int dragDrop = 0;
    // Slides a window of 12 consecutive questions over the catalogue. With 300 questions i = 288
    // starts the last full window, so 289 windows are checked, and each must hold 1 to 11
    // drag-and-drop questions.
    for (size_t i = 0; i < c.questions.size(); ++i) {
        dragDrop += c.questions[i].mechanic == MecType::DragDrop;
        // The test adds to i instead of subtracting from size(), which is unsigned and would wrap
        // round for a list shorter than 12. It comes after the count above, so the last 11
        // questions still enter the total though no window starts at them.
        if (i + 12 > c.questions.size()) continue;
        int inWindow = 0;
        for (size_t k = i; k < i + 12; ++k)
            inWindow += c.questions[k].mechanic == MecType::DragDrop;
        EXPECT_TRUE(inWindow > 0 && inWindow < 12) << "questions " << i + 1 << " to " << i + 12;
    }
    EXPECT_GE(dragDrop, 40);
    // What a question must bring depends on its mechanic: a slider question needs the generic
    // figure or a picture, while a drag-and-drop question needs a figure that the loaded figure
    // list can resolve.
    for (const QuestionSO& q : c.questions) {
        if (q.mechanic == MecType::Slider) {
            EXPECT_TRUE(q.genericGuy || !q.questionSprite.empty()) << q.questionNo;
        } else {
            EXPECT_NE(content::findFigure(c.figures, q.figure), nullptr) << q.questionNo;
        }
    }
    // Our own figures, some on each pair of drag components.
    EXPECT_GE(c.figures.size(), 8u);
    int world = 0, canvas = 0;
    for (const content::Figure& f : c.figures) {
        (f.pair == content::DragPair::World ? world : canvas) += 1;
        EXPECT_NE(f.idle, f.held) << f.name;
    }
    EXPECT_GT(world, 0);
    EXPECT_GT(canvas, 0);
}

// The figure list handed to parseQuestions in these tests. It is fixed here so that the result
// doesn't depend on the shipped figures.json: "cat" is the one name that resolves, and "unicorn"
// is refused.
const std::vector<content::Figure> kFigures{
    {"cat", content::DragPair::Canvas, "figure_cat_idle", "figure_cat_held"}};

// Puts a valid slider record first and the given text second, so a fault in the argument is
// reported as "record 2", counted from 1. The caller supplies the braces of its record, which lets
// a case pass a bare 7 as a record that is not an object.
std::string record(const std::string& fields) {
    return "{\"questions\": [{\"questionNo\": 1, \"mechanic\": \"Slider\", \"keyword\": \"live\", "
           "\"leftOption\": \"by the sea\", \"rightOption\": \"in the mountains\", \"picture\": "
           "\"q_space\", "
           "\"genericGuy\": false}, " +
           fields + "]}";
}

TEST(Content, BrokenQuestionRecordsAreNamed) {
    // The start of a valid second record, up to and including the comma after rightOption. Cases
    // built on it add just picture and genericGuy, so whatever is reported comes from those two
    // fields.
    const std::string good =
        R"("questionNo": 2, "mechanic": "Slider", "keyword": "k", "leftOption": "a", "rightOption": "b", )";
    struct Case {
        const char* what;
        std::string json;
        std::string problem;
    };
    // Each case breaks one rule and leaves the rest valid, because the loop below accepts exactly
    // one problem per case. The blank option " " shows that white space alone counts as empty, and
    // 2.5 that a number with a fraction is refused, not rounded.
    const std::vector<Case> cases{
        {"malformed", "{\"questions\": [ {\"questionNo\": 1,, ] }",
         "questions.json: not valid JSON: "},
        {"no array", R"({"question": []})",
         "questions.json: expected an object with a \"questions\" array"},
        {"no records", R"({"questions": []})", "questions.json: holds no questions"},
        {"empty option",
         record("{" + std::string(R"("questionNo": 2, "mechanic": "Slider", "keyword": "k", )") +
                R"("leftOption": " ", "rightOption": "b", "picture": "", "genericGuy": true})"),
         "questions.json record 2: leftOption is empty"},
        {"missing field",
         record("{" + std::string(R"("questionNo": 2, "mechanic": "Slider", "keyword": "k", )") +
                R"("leftOption": "a", "picture": "", "genericGuy": true})"),
         "questions.json record 2: rightOption is missing"},
        {"wrong mechanic",
         record(R"({"questionNo": 2, "mechanic": "Swipe", "keyword": "k", "leftOption": "a", )"
                R"("rightOption": "b", "picture": "", "genericGuy": true})"),
         "questions.json record 2: mechanic \"Swipe\" is neither \"Slider\" nor \"DragDrop\""},
        {"duplicate number",
         record("{" + std::string(R"("questionNo": 1, "mechanic": "Slider", "keyword": "k", )") +
                R"("leftOption": "a", "rightOption": "b", "picture": "", "genericGuy": true})"),
         "questions.json record 2: questionNo 1 repeats record 1"},
        {"unknown picture", record("{" + good + R"("picture": "q_nowhere", "genericGuy": false})"),
         "questions.json record 2: picture \"q_nowhere\" does not exist in assets/art"},
        // Longer than a file name may be: a refusal, not a file system error.
        {"picture name too long",
         record("{" + good + R"("picture": ")" + std::string(300, 'p') +
                R"(", "genericGuy": false})"),
         "questions.json record 2: picture \"" + std::string(300, 'p') +
             "\" does not exist in assets/art"},
        {"no picture, no figure", record("{" + good + R"("picture": "", "genericGuy": false})"),
         "questions.json record 2: picture is empty and genericGuy is false"},
        {"flag not a bool", record("{" + good + R"("picture": "", "genericGuy": "yes"})"),
         "questions.json record 2: genericGuy is not true or false"},
        {"number not whole",
         record(R"({"questionNo": 2.5, "mechanic": "Slider", "keyword": "k", "leftOption": "a", )"
                R"("rightOption": "b", "picture": "", "genericGuy": true})"),
         "questions.json record 2: questionNo is not a whole number of 1 or more"},
        {"record not an object", record("7"), "questions.json record 2: is not an object"},
        {"drag and drop without a figure",
         record(R"({"questionNo": 2, "mechanic": "DragDrop", "keyword": "k", "leftOption": "a", )"
                R"("rightOption": "b"})"),
         "questions.json record 2: figure is missing"},
        {"drag and drop with an unknown figure",
         record(R"({"questionNo": 2, "mechanic": "DragDrop", "keyword": "k", "leftOption": "a", )"
                R"("rightOption": "b", "figure": "unicorn"})"),
         "questions.json record 2: figure \"unicorn\" is not one of figures.json"},
    };
    // The real art directory, since the first record of record() names the picture "q_space" and
    // has genericGuy false. Without that picture there, record 1 would add a second problem to the
    // cases built with record().
    const std::string art = content::assetDirectory() + "/art";
    for (const Case& c : cases) {
        std::vector<content::Problem> problems;
        std::vector<QuestionSO> qs = content::parseQuestions(c.json, art, kFigures, problems);
        ASSERT_EQ(problems.size(), 1u) << c.what << "\n" << texts(problems);
        // rfind with position 0 can match only at the very start, so this is a "starts with" test.
        // An exact comparison would not do: the malformed case expects the text up to the colon,
        // and the JSON parser's own message follows it.
        EXPECT_EQ(problems[0].text().rfind(c.problem, 0), 0u)
            << c.what << ": " << problems[0].text();
        // The broken record is left out; a good first record stays playable.
        for (const QuestionSO& q : qs) EXPECT_EQ(q.leftOption, "by the sea") << c.what;
    }
}

TEST(Content, DragDropQuestionNamesItsFigureAndNeedsNoPicture) {
    std::vector<content::Problem> problems;
    // The second record has neither a picture nor a genericGuy field, and its figure is looked up
    // in kFigures. It follows a slider record, so this also covers both mechanics in one file.
    std::vector<QuestionSO> qs = content::parseQuestions(
        record(R"({"questionNo": 2, "mechanic": "DragDrop", "keyword": "k", "leftOption": "a", )"
               R"("rightOption": "b", "figure": "cat"})"),
        content::assetDirectory() + "/art", kFigures, problems);
    EXPECT_TRUE(problems.empty()) << texts(problems);
    // Stops the test before qs[1] is read if the second record was dropped.
    ASSERT_EQ(qs.size(), 2u);
    EXPECT_EQ(qs[1].mechanic, MecType::DragDrop);
    EXPECT_EQ(qs[1].figure, "cat");
}

TEST(Content, BrokenFiguresAreNamed) {
    // Puts a valid "cat" figure before the one under test, so faults are reported for record 2. It
    // adds the braces itself, unlike record() above, so callers pass bare fields.
    auto figures = [](const std::string& fields) {
        return R"({"figures": [{"name": "cat", "pair": "canvas", "idle": "figure_cat_idle", )"
               R"("held": "figure_cat_held"}, {)" +
               fields + "}]}";
    };
    struct Case {
        const char* what;
        std::string json;
        std::string problem;
    };
    // The "dog" records borrow the cat's looks, which exist in the art directory. Two figures
    // sharing a look is not reported as a problem, so each case still breaks one rule only. The
    // repeated name is caught against the "cat" that the lambda places in record 1.
    const std::vector<Case> cases{
        {"no array", R"({"figure": []})",
         "figures.json: expected an object with a \"figures\" array"},
        {"no held look", figures(R"("name": "dog", "pair": "world", "idle": "figure_cat_idle")"),
         "figures.json record 2: held is missing"},
        {"no idle look",
         figures(R"("name": "dog", "pair": "world", "idle": "", "held": "figure_cat_held")"),
         "figures.json record 2: idle is empty"},
        {"look without art",
         figures(R"("name": "dog", "pair": "world", "idle": "figure_cat_idle", "held": "dog_up")"),
         "figures.json record 2: held look \"dog_up\" does not exist in assets/art"},
        {"one look for both",
         figures(R"("name": "dog", "pair": "world", "idle": "figure_cat_idle", )"
                 R"("held": "figure_cat_idle")"),
         "figures.json record 2: held look \"figure_cat_idle\" is the idle look; a figure needs "
         "two looks"},
        {"unknown pair",
         figures(R"("name": "dog", "pair": "table", "idle": "figure_cat_idle", )"
                 R"("held": "figure_cat_held")"),
         "figures.json record 2: pair \"table\" is neither \"world\" nor \"canvas\""},
        {"repeated name",
         figures(R"("name": "cat", "pair": "world", "idle": "figure_cat_idle", )"
                 R"("held": "figure_cat_held")"),
         "figures.json record 2: name \"cat\" repeats record 1"},
    };
    for (const Case& c : cases) {
        std::vector<content::Problem> problems;
        std::vector<content::Figure> fs =
            content::parseFigures(c.json, content::assetDirectory() + "/art", problems);
        // Exactly one problem is required, so a single fault must not set off follow-up reports
        // for the same record. It also guards the problems[0] below.
        ASSERT_EQ(problems.size(), 1u) << c.what << "\n" << texts(problems);
        EXPECT_EQ(problems[0].text().rfind(c.problem, 0), 0u)
            << c.what << ": " << problems[0].text();
        // The broken figure is left out, so a question naming it is refused in turn.
        for (const content::Figure& f : fs) EXPECT_EQ(f.held, "figure_cat_held") << c.what;
    }
}

// Locked and unlocked texts are two parallel arrays matched by index, so a card with either text
// missing must be left out of both. Otherwise the later cards would pair a question with the wrong
// answer.
TEST(Content, BrokenCardsAreNamedAndArraysStayEqual) {
    struct Case {
        const char* what;
        const char* json;
        std::vector<std::string> problems;
        size_t cards;
    };
    // One card can report several problems, so each case lists them all, in the order they must
    // appear: locked before unlocked. The last number is how many cards survive; in "one text
    // missing" the first card does and "Q2?" does not, which leaves 1 in each array.
    const std::vector<Case> cases{
        {"malformed", R"({"cards": [)", {"cards.json: not valid JSON: "}, 0},
        {"no cards", R"({"cards": []})", {"cards.json: holds no cards"}, 0},
        {"one text missing",
         R"({"cards": [{"locked": "Q?", "unlocked": "A!"}, {"locked": "Q2?"}]})",
         {"cards.json record 2: unlocked is missing"},
         1},
        {"empty texts",
         R"({"cards": [{"locked": "", "unlocked": ""}, {"locked": "Q?", "unlocked": "A!"}]})",
         {"cards.json record 1: locked is empty", "cards.json record 1: unlocked is empty"},
         1},
    };
    for (const Case& c : cases) {
        std::vector<content::Problem> problems;
        content::Cards cards = content::parseCards(c.json, problems);
        // Has to be fatal, because the loop uses one index for both lists and would read past the
        // end of the expected ones if more problems came back.
        ASSERT_EQ(problems.size(), c.problems.size()) << c.what << "\n" << texts(problems);
        for (size_t i = 0; i < problems.size(); ++i)
            EXPECT_EQ(problems[i].text().rfind(c.problems[i], 0), 0u)
                << c.what << ": " << problems[i].text();
        EXPECT_EQ(cards.locked.size(), c.cards) << c.what;
        EXPECT_EQ(cards.unlocked.size(), c.cards) << c.what;
    }
}

TEST(Content, MissingFilesAreReported) {
    // A file that can't be read does not end the load: each of the three is tried and reported
    // once, figures first, then questions, then cards. The missing figures cause no further
    // reports about questions.
    content::Content c = content::load("/nonexistent/wyr-assets");
    ASSERT_EQ(c.problems.size(), 3u);
    EXPECT_EQ(c.problems[0].text(),
              "figures.json: cannot be read from /nonexistent/wyr-assets/data");
    EXPECT_EQ(c.problems[1].text(),
              "questions.json: cannot be read from /nonexistent/wyr-assets/data");
    EXPECT_EQ(c.problems[2].text(), "cards.json: cannot be read from /nonexistent/wyr-assets/data");
}

// A load parses a file again whenever its text changed (here to one of the same size, written at
// once: no stamp of size or time would tell), and a broken file reports its problem on every load.
TEST(Content, LoadReadsTheFileAgainAndReportsProblemsEveryTime) {
    namespace fs = std::filesystem;
    // mkdtemp replaces the six X characters in place with a unique suffix, so it needs a writable
    // buffer, and tmpl holds the real directory name only after the call.
    std::string tmpl = (fs::temp_directory_path() / "wyr-content-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    const fs::path dir = tmpl;
    fs::create_directories(dir / "data");
    fs::create_directories(dir / "art");
    // The stream is a temporary, destroyed at the end of the statement, so the text is flushed and
    // the file closed before a later load reads it. trunc drops the old content, so nothing is
    // left over from a longer text.
    auto write = [&](const fs::path& rel, const std::string& text) {
        std::ofstream(dir / rel, std::ios::binary | std::ios::trunc) << text;
    };
    // The figure record below names its looks "idle" and "held" without the extension. These two
    // files let both be found, so the figure is accepted and any problem reported comes from
    // questions.json.
    write("art/idle.svg", "<svg/>");
    write("art/held.svg", "<svg/>");
    write("data/figures.json",
          R"({"figures":[{"name":"f","pair":"world","idle":"idle","held":"held"}]})");
    write("data/cards.json", R"({"cards":[{"locked":"x","unlocked":"y"}]})");
    auto questions = [&](const std::string& left) {
        write("data/questions.json",
              R"({"questions":[{"questionNo":1,"mechanic":"Slider","keyword":"k","leftOption":")" +
                  left + R"(","rightOption":"b","genericGuy":true,"picture":""}]})");
    };

    struct Step {
        const char* left;  // nullptr: the file is removed
        const char* wantLeft;
        const char* wantProblem;
    };
    // Going from "a" to "c" changes the text but not its size. The blank option comes twice, so a
    // broken file written again unchanged must still be reported, and the next "a" shows that a
    // repaired file is accepted after a failure. The removal comes last.
    const Step steps[] = {
        {"a", "a", ""},
        {"c", "c", ""},
        {" ", "", "questions.json record 1: leftOption is empty\n"},
        {" ", "", "questions.json record 1: leftOption is empty\n"},
        {"a", "a", ""},
        {nullptr, "", "questions.json: cannot be read from "},
    };
    for (const Step& step : steps) {
        if (step.left)
            questions(step.left);
        else
            fs::remove(dir / "data/questions.json");
        // Nothing is written between the two loads of a step, so the second must give the same
        // questions and the same problems as the first.
        for (int load = 0; load < 2; ++load) {
            content::Content c = content::load(dir.string());
            SCOPED_TRACE(std::string("left \"") + (step.left ? step.left : "(removed)") +
                         "\", load " + std::to_string(load + 1));
            // Cuts the report to the length of the expected text, as the message for the removed
            // file goes on with the temporary directory's path. When no problem is expected this
            // compares nothing with nothing, and the next check does the work.
            EXPECT_EQ(texts(c.problems).substr(0, std::string(step.wantProblem).size()),
                      step.wantProblem);
            EXPECT_EQ(c.problems.empty(), *step.wantProblem == '\0') << texts(c.problems);
            // A step that names a left option expects the whole content to load, with one
            // question, one figure and one card. In the other steps the sole question is broken or
            // its file is gone, so the list must be empty, with nothing kept from an earlier load.
            if (*step.wantLeft) {
                ASSERT_EQ(c.questions.size(), 1u);
                EXPECT_EQ(c.questions[0].leftOption, step.wantLeft);
                EXPECT_EQ(c.figures.size(), 1u);
                EXPECT_EQ(c.cards.locked.size(), 1u);
            } else {
                EXPECT_TRUE(c.questions.empty());
            }
        }
    }
    // mkdtemp leaves deletion to its caller, and the directory still holds data and art, so it
    // takes a recursive removal.
    fs::remove_all(dir);
}

}  // namespace
