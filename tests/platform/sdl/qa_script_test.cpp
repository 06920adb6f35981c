// The QA script runner, in-process on a small world: each command's effect, each expectation's
// verdict and the reasons it gives.
#include "platform/testing/qa_script.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/ui/ui.h"

namespace wyr {
namespace {

using nlohmann::json;

// The fixture builds one small world in which every command has something to act on, and run()
// plays a script against it. Results gather in lines_ and shots_ across calls, so a test that runs
// several scripts clears lines_ between them to see only the latest.
class ScriptTest : public ::testing::Test {
  protected:
    void SetUp() override {
        World& w = host_.world();
        GameObject& canvas = createCanvas(w, "Canvas", 0);
        GameObject& go = w.createObject("Go", &canvas);
        go.size = {300, 150};
        go.setAnchoredPosition({0, 500});
        go.addComponent<Image>();
        Button& b = go.addComponent<Button>();
        // A tap shows up as a saved count. A key never written reads as 0 through getInt, though
        // the script's own key check tells it apart as not saved.
        KeyValueStore* store = &host_.store();
        b.onClick.add([store] { store->setInt("taps", store->getInt("taps") + 1); });
        GameObject& label = w.createObject("Label", &go);
        label.addComponent<Text>().text = "Two\nlines";

        GameObject& slider = w.createObject("Slider", &canvas);
        slider.size = {800, 80};
        // Centred at x 0 and 800 wide, the track runs from -400 to 400, so the starting value 0.5
        // sits at x 0.
        slider.setAnchoredPosition({0, -300});
        slider.addComponent<Image>();
        slider_ = &slider.addComponent<Slider>();
        slider_->setValueWithoutNotify(0.5f);

        w.createObject("Hidden", &canvas).setActive(false);
        // Active but not in sight: an image switched off, and one under a faded-out group.
        w.createObject("Glow", &canvas).addComponent<Image>().setEnabled(false);
        // The group's alpha hides Inner while both objects stay active, so a shown check has to
        // look at the parents as well.
        GameObject& faded = w.createObject("Faded", &canvas);
        faded.addComponent<FadeGroup>().alpha = 0;
        w.createObject("Inner", &faded).addComponent<Image>();
    }

    // Runs a script; returns the exit status and keeps the JSON lines.
    int run(const std::string& script) {
        // gtest's ASSERT macros cannot be used in a function that returns a value, so a script
        // that fails to parse is reported here and whatever commands were filled in still run.
        std::vector<ScriptCommand> commands;
        std::string error;
        EXPECT_TRUE(parseScript(script, commands, error)) << error;
        // json::parse throws on malformed text, so each line the runner writes is also checked to
        // be valid JSON.
        JsonLines out([this](const std::string& line) { lines_.push_back(json::parse(line)); });
        // Stands in for taking a picture: only the file name is kept, and true tells the runner
        // that the shot succeeded.
        ScriptRunner runner(host_, out, [this](World&, const std::string& file) {
            shots_.push_back(file);
            return true;
        });
        return runner.run(commands);
    }
    std::vector<json> events(const std::string& kind) const {
        std::vector<json> out;
        // Indexing a const json object needs the key to exist, so this relies on each line having
        // an "event".
        for (const json& j : lines_)
            if (j["event"] == kind) out.push_back(j);
        return out;
    }

    TestHost host_;
    Slider* slider_ = nullptr;
    std::vector<json> lines_;
    std::vector<std::string> shots_;
};

TEST_F(ScriptTest, ActionsDriveTheWorldAndPassingExpectsExitZero) {
    // In the raw string \n stays a backslash and an n, which the script turns into the label's
    // line break. The point 0,500 is Go's centre, so both taps land on the same button, and "text
    // Go" is answered by its child Label.
    int status = run(R"(# taps by name and by point, then a drag of the slider to its right end
wait 0.5
tap Go
tap 0,500
expect key taps 2
expect text Go Two\nlines
expect text Canvas/Go/Label Two\nlines
expect active Hidden false
expect active "Go" true
expect shown Go true
expect shown Glow false
expect scene -1
drag Slider by 500,0 over 0.2
screenshot out/shot.png
dump
)");
    EXPECT_EQ(status, 0);
    // From 0.5, 500 units along an 800 unit track would give 1.125; the slider stops at 1.
    EXPECT_FLOAT_EQ(slider_->value(), 1.f);
    EXPECT_EQ(shots_, std::vector<std::string>{"out/shot.png"});
    auto expects = events("expect");
    ASSERT_EQ(expects.size(), 8u);
    for (const json& e : expects) EXPECT_TRUE(e["ok"].get<bool>()) << e.dump();
    auto dumps = events("dump");
    ASSERT_EQ(dumps.size(), 1u);
    EXPECT_EQ(dumps[0]["keys"]["taps"], 2);
    bool labelListed = false;
    for (const json& o : dumps[0]["objects"]) {
        EXPECT_NE(o["path"], "Canvas/Hidden") << "inactive objects are not listed";
        // The path is compared first, so "text" is read only from the label's entry and not from
        // objects that may have none.
        labelListed |= o["path"] == "Canvas/Go/Label" && o["text"] == "Two\nlines";
    }
    EXPECT_TRUE(labelListed);
    EXPECT_TRUE(events("done").at(0)["ok"].get<bool>());
}

// A failed expectation is counted but does not end the script: "done" still arrives, with the
// number failed.
TEST_F(ScriptTest, FailedExpectsExitOneWithTheReason) {
    // No case changes the world, so they can share it. A missing object fails even "active false":
    // it does not pass for an inactive one.
    struct Case {
        std::string line, reason;
    } cases[] = {
        {"expect key taps 3", "key taps is not saved"},
        {"expect text Go Two lines", R"(text of Go is "Two\nlines", expected "Two lines")"},
        {"expect text Hidden x", "Hidden is inactive"},
        {"expect active Go false", "Go is active"},
        {"expect active Nowhere false", "no object named Nowhere"},
        {"expect shown Glow true", "Glow is not shown: its image is off"},
        {"expect shown Faded/Inner true",
         "Faded/Inner is not shown: the fade group of Faded is at 0"},
        {"expect shown Hidden true", "Hidden is not shown: it is inactive"},
        {"expect shown Go false", "Go is shown"},
        {"expect scene 2", "scene is -1, expected 2"},
    };
    for (const Case& c : cases) {
        lines_.clear();
        EXPECT_EQ(run(c.line + "\nwait 0.1\n"), 1) << c.line;
        auto expects = events("expect");
        ASSERT_EQ(expects.size(), 1u);
        EXPECT_FALSE(expects[0]["ok"].get<bool>());
        EXPECT_EQ(expects[0]["reason"], c.reason);
        EXPECT_EQ(events("done").at(0)["failed"], 1);
    }
}

// Unlike a failed expectation, an action without its target ends the run at once, so the tap on Go
// must leave no count.
TEST_F(ScriptTest, AnActionOnAMissingObjectStopsTheScript) {
    EXPECT_EQ(run("tap Nowhere\ntap Go\n"), 1);
    auto errors = events("error");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0]["reason"], "no active object named Nowhere");
    EXPECT_EQ(errors[0]["line"], 1);
    EXPECT_EQ(host_.store().getInt("taps"), 0) << "the rest did not run";
}

// A drag may end on another object's centre (the finger carried from one circle to another).
TEST_F(ScriptTest, DragToANamedObjectEndsOnItsCentre) {
    GameObject& mark = host_.world().createObject("Mark", host_.find("Canvas"));
    mark.size = {50, 50};
    // Far above the slider at y -300, so the drag must keep hold of it after the pointer leaves
    // its rect; only x sets the value.
    mark.setAnchoredPosition({-200, 900});
    EXPECT_EQ(run("drag Slider to Mark over 0.2\n"), 0);
    EXPECT_FLOAT_EQ(slider_->value(), 0.25f);  // x -200 on a track from -400 to 400
    lines_.clear();
    EXPECT_EQ(run("drag Slider to Nowhere over 0.2\ntap Go\n"), 1);
    EXPECT_EQ(events("error").at(0)["reason"], "no active object named Nowhere");
    EXPECT_EQ(host_.store().getInt("taps"), 0);
}

// Needs only the parser, no world. The comment and the blank line put in front count too, which
// makes each bad line the third. Scene -2 is refused although -1 is accepted in the script above.
TEST(ScriptParse, BadLinesAreRefusedWithTheirNumber) {
    for (std::string bad :
         {"jump 3", "wait", "wait soon", "drag Go to 1,2", "drag Go 1,2 over 1",
          "drag Go by Mark over 1", "expect active Go maybe", "expect shown Go", "expect colour Go",
          "tap", "release now",
          // Times and places that are not finite or out of all reason.
          "wait nan", "wait inf", "wait 1e10", "wait -1", "move Go over inf", "move Go over nan",
          "drag Go to 1,2 over 1e300", "drag Go to inf,1 over 1", "drag Go to 1e30,0 over 1",
          "tap inf,1", "move 1,nan", "drag 1e30,0 to 1,1 over 1", "expect scene 1e10",
          "expect scene 1.5", "expect scene -2", "expect scene nan"}) {
        std::vector<ScriptCommand> commands;
        std::string error;
        EXPECT_FALSE(parseScript("# first\n\n" + bad + "\n", commands, error)) << bad;
        EXPECT_TRUE(error.starts_with("line 3: ")) << error;
    }
}

}  // namespace
}  // namespace wyr
