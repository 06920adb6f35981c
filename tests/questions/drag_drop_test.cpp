// Drag-and-drop answering on a small scene: a world figure (DragDropNew) between two drop targets
// on a world layer, the highlights tagged "leftCloud" / "rightCloud" on a canvas, and a canvas
// figure (DragDrop) with two drop areas. The answers go through the real recording path (question
// controller, statistics store, saved progress).
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "core/SaveLoadManager.h"
#include "online/VeskoManager.h"
#include "platform/remote_db/remote_db.h"
#include "platform/testing/test_host.h"
#include "platform/ui/pointer.h"
#include "platform/ui/ui.h"
#include "questions/DragDrop.h"
#include "questions/DragDropNew.h"
#include "questions/DropArea.h"
#include "questions/DropTarget.h"
#include "questions/QuestionManager.h"

namespace {

using namespace wyr;

// Canvas points of the layout: the figure rests at the bottom, the targets sit left and right.
constexpr Vec2 kHome{0, -400};
constexpr Vec2 kLeft{-300, 200};
constexpr Vec2 kRight{300, 200};
constexpr float kSnap = 200;  // canvas units

// The statistics in a throw-away SQLite file, the clock waiting for its requests: the counts
// the store holds after an answer show the side it recorded.
class Store {
  public:
    explicit Store(TestHost& host) {
        dir_ = std::filesystem::temp_directory_path() /
               ("wyr_drag_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        remote_db::Settings s;
        s.stats = "sqlite:" + (dir_ / "stats.sqlite").string();
        remote_db::configure(s);
        host.waitForStoreRequests(std::chrono::seconds(30));
    }
    ~Store() {
        remote_db::shutdown();
        std::filesystem::remove_all(dir_);
    }
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

  private:
    std::filesystem::path dir_;
};

VeskoManager& statistics(GameObject& o) {
    auto& v = o.addComponent<VeskoManager>();
    v.statisticSource = StatisticType::fromVeskoDB;
    return v;
}

class DragDropTest : public ::testing::Test {
  protected:
    TestHost host;
    Store db{host};
    Ref<DragDropNew> figure;
    Ref<DropTarget> left, right;
    Ref<Image> leftCloud, rightCloud;
    Ref<QuestionManager> qm;
    Ref<VeskoManager> store;
    std::vector<std::string> events;  // scene events raised, by label

    void SetUp() override {
        host.store().setInt("level", 1);
        host.store().setInt("question", 1);
        host.store().setInt("money", 0);
    }

    void build(bool options = true) {
        World& w = host.world();
        w.createObject("Main Camera").addComponent<Camera>();
        GameObject& managers = w.createObject("Managers");
        managers.addComponent<SaveLoadManager>();
        store = &statistics(managers);
        GameObject& canvas = createCanvas(w, "Canvas", 0);
        auto cloud = [&](const char* name, const char* tag) {
            GameObject& o = w.createObject(name, &canvas);
            o.tag = tag;
            auto& img = o.addComponent<Image>();
            img.setEnabled(false);
            return Ref<Image>(&img);
        };
        leftCloud = cloud("LeftCloud", "leftCloud");
        rightCloud = cloud("RightCloud", "rightCloud");
        // An unconfigured controller: no catalogue, so it shows nothing; the answers reach it.
        qm = &w.createObject("QuestionManager").addComponent<QuestionManager>();
        qm->dragDropOptions = options;
        for (const char* n : {"Statistics", "Next"}) {
            GameObject& o = w.createObject(n, &canvas);
            o.setActive(false);
            (std::string(n) == "Next" ? qm->nextButton : qm->fakeStatistic) = o.handle();
        }
        GameObject& bar = w.createObject("LevelBar", &canvas);
        qm->levelBar = bar.handle();

        GameObject& layer = createWorldLayer(w, "World", 1);
        GameObject& fig = w.createObject("Figure", &layer);
        fig.localPosition = canvasToWorld(kHome);
        fig.size = {1, 1};
        fig.addComponent<HitArea>().size = {1, 1};
        GameObject& idle = w.createObject("Idle", &fig);
        GameObject& held = w.createObject("Held", &fig);
        held.setActive(false);
        figure = &fig.addComponent<DragDropNew>();
        figure->idleChar = idle.handle();
        figure->draggingChar = held.handle();
        left = target("LeftTarget", kLeft, SideType::Left);
        right = target("RightTarget", kRight, SideType::Right);
        host.frame();
    }

    Ref<DropTarget> target(const char* name, Vec2 at, SideType side) {
        World& w = host.world();
        GameObject& o = w.createObject(name, host.find("World"));
        o.localPosition = canvasToWorld(at);
        o.addComponent<SpriteRenderer>().color.a = 0;
        auto& t = o.addComponent<DropTarget>();
        t.areaSide = side;
        t.distanceToSnap = kSnap * kWorldPerCanvas;
        t.effectorDragDrops = {figure.get()};
        const std::string who = name;
        auto record = [this, who](SceneEvent& e, const char* what) {
            e.add([this, who, what] { events.push_back(who + " " + what); }, what);
        };
        record(t.onCharDraggedStartLeft, "dragStartLeft");
        record(t.onCharDraggedStartRight, "dragStartRight");
        record(t.onCharDraggedEndLeft, "dragEndLeft");
        record(t.onCharDraggedEndRight, "dragEndRight");
        record(t.onCharSnapEnterLeft, "snapEnterLeft");
        record(t.onCharSnapEnterRight, "snapEnterRight");
        record(t.onCharSnapExitLeft, "snapExitLeft");
        record(t.onCharSnapExitRight, "snapExitRight");
        record(t.onDropLeft, "dropLeft");
        record(t.onDropRight, "dropRight");
        return &t;
    }

    Vec2 figureAt() { return worldToCanvas(figure.object()->position()); }
    int question() { return host.store().getInt("question"); }
    bool raised(const std::string& e) {
        for (auto& x : events)
            if (x == e) return true;
        return false;
    }
    // Holds the figure, brings it to `to` over a few frames and lets go there.
    void dropAt(Vec2 to) {
        host.drag(figureAt(), to, 0.2);
        host.advance(0.3);
    }
};

TEST_F(DragDropTest, PressAndReleaseWithinTwoPixelsMovesNothingAndRecordsNothing) {
    build();
    const Vec3 home = figure.object()->position();
    host.press(kHome);
    EXPECT_TRUE(figure->isDragging);
    EXPECT_TRUE(left->isAnythingDragging);
    host.move(kHome + Vec2{1.5f, 1});  // 1.8 units: not past the limit of 2
    EXPECT_EQ(figure.object()->position(), home);
    EXPECT_FALSE(figure->isDragLimitReached);
    host.release();
    host.advance(0.5);
    EXPECT_EQ(figure.object()->position(), home);
    EXPECT_FALSE(right->isAnythingDragging);
    EXPECT_EQ(question(), 1);
    EXPECT_FALSE(qm->answerTaken());
}

TEST_F(DragDropTest, ReleaseBeyondTheSnapRadiusSpringsHomeAndRecordsNothing) {
    build();
    const Vec3 home = figure.object()->position();
    host.drag(kHome, {0, 600}, 0.2);  // 500 units from either target
    EXPECT_FALSE(figure->isSnapped);
    EXPECT_TRUE(figure->draggingChar->activeSelf() == false && figure->idleChar->activeSelf());
    host.advance(0.1);
    EXPECT_NE(figure.object()->position(), home) << "on its way home";
    host.advance(0.2);
    EXPECT_EQ(figure.object()->position(), home);
    EXPECT_EQ(question(), 1);
    // Held, both targets showed their drag start; let go, their drag ends (right, then left).
    EXPECT_TRUE(raised("LeftTarget dragStartLeft") && raised("RightTarget dragStartLeft"));
    EXPECT_TRUE(raised("LeftTarget dragEndRight") && raised("LeftTarget dragEndLeft"));
}

// A quick flick: the finger reaches the side and lets go within one frame. The figure and the
// targets see the last position before the release, so the flick answers as a slow drag would.
TEST_F(DragDropTest, AFlickOntoASideInOneFrameAnswers) {
    build();
    host.press(kHome);
    host.pointer().move(kHome + Vec2{0, 100});
    host.pointer().move(kRight);
    host.pointer().release();
    host.advance(0.3);
    EXPECT_TRUE(raised("RightTarget dropLeft"));
    EXPECT_EQ(question(), 2);
}

// Any-side mode: the character's side picks the handlers; the recorded side is the character's,
// or the target's own with singleDroppebale. Middle picks right-hand handlers and highlights but
// reaches the store as itself (the store counts anything but Left as right).
struct SideCase {
    const char* name;
    SideType character;
    bool single;
    bool toLeftTarget;
    const char* drop;       // drop event raised
    const char* highlight;  // cloud lit
    bool recordedLeft;
};
class AnySideTest : public DragDropTest, public ::testing::WithParamInterface<SideCase> {};

TEST_P(AnySideTest, RecordsTheRightSideAndLightsTheRightCloud) {
    const SideCase& c = GetParam();
    build();
    figure->areaSide = c.character;
    left->singleDroppebale = right->singleDroppebale = c.single;
    host.press(kHome);
    for (int i = 1; i <= 6; ++i)
        host.move(kHome + ((c.toLeftTarget ? kLeft : kRight) - kHome) * (i / 6.f));
    EXPECT_TRUE(figure->isSnapped);
    EXPECT_EQ(std::string(c.highlight) == "left" ? leftCloud->enabled() : rightCloud->enabled(),
              true);
    EXPECT_FALSE(std::string(c.highlight) == "left" ? rightCloud->enabled() : leftCloud->enabled());
    host.release();
    host.advance(0.1);
    EXPECT_TRUE(raised(std::string(c.toLeftTarget ? "LeftTarget " : "RightTarget ") + c.drop));
    EXPECT_EQ(host.log().count("OnDropRight"), std::string(c.drop) == "dropRight" ? 1 : 0);
    EXPECT_EQ(store->numberOfLeftChoices, c.recordedLeft ? 51 : 50);
    EXPECT_EQ(store->numberOfRightChoices, c.recordedLeft ? 50 : 51);
    EXPECT_EQ(question(), 2);
    // Dropped: it stays where it was let go, in its held look, still snapped.
    EXPECT_TRUE(figure->draggingChar->activeSelf());
    EXPECT_TRUE(figure->isSnapped);
}

INSTANTIATE_TEST_SUITE_P(
    Sides, AnySideTest,
    ::testing::Values(
        SideCase{"LeftOnRight", SideType::Left, false, false, "dropLeft", "left", true},
        SideCase{"RightOnLeft", SideType::Right, false, true, "dropRight", "right", false},
        SideCase{"LeftOnRightSingle", SideType::Left, true, false, "dropLeft", "right", false},
        SideCase{"RightOnLeftSingle", SideType::Right, true, true, "dropRight", "left", true},
        SideCase{"MiddleIsRight", SideType::Middle, false, true, "dropRight", "right", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DragDropTest, WithoutOptionsTheEventsFireAndNoHighlightChanges) {
    build(/*options=*/false);
    host.press(kHome);
    for (int i = 1; i <= 6; ++i) host.move(kHome + (kRight - kHome) * (i / 6.f));
    EXPECT_TRUE(raised("RightTarget snapEnterLeft"));
    EXPECT_FALSE(rightCloud->enabled());
    EXPECT_FALSE(leftCloud->enabled());
    host.move({0, 600});
    EXPECT_TRUE(raised("RightTarget snapExitLeft"));
    host.release();
}

TEST_F(DragDropTest, SnapExitOnlyWhileDragged) {
    build();
    host.press(kHome);
    for (int i = 1; i <= 6; ++i) host.move(kHome + (kRight - kHome) * (i / 6.f));
    ASSERT_TRUE(right->isSnapping);
    // Carried off while not held (no drag), the target keeps it.
    figure->isDragging = false;
    figure.object()->setPosition(canvasToWorld({0, 600}));
    host.frame();
    EXPECT_TRUE(right->isSnapping);
    EXPECT_FALSE(raised("RightTarget snapExitLeft"));
    figure->isDragging = true;
    host.move({0, 600});
    EXPECT_FALSE(right->isSnapping);
    EXPECT_TRUE(raised("RightTarget snapExitLeft"));
    host.release();
}

// A question takes one answer: the same figure dropped again, or a release over two snapping
// targets, records, pays and advances once.
TEST_F(DragDropTest, OneAnswerPerQuestion) {
    build();
    dropAt(kRight);
    ASSERT_EQ(question(), 2);
    dropAt(kRight);  // picked up and dropped again: the target still snaps it
    EXPECT_EQ(question(), 2);
    EXPECT_EQ(store->numberOfLeftChoices, 51);  // the character's side, once
    EXPECT_EQ(store->numberOfRightChoices, 50);
    int drops = 0;
    for (auto& e : events) drops += e == "RightTarget dropLeft";
    EXPECT_EQ(drops, 2) << "the drop is handled, the answer is not";
}

TEST_F(DragDropTest, SeveralTargetsSnappingAtTheReleaseRecordOneAnswer) {
    build();
    // A second target just before the right one, in own-side-only mode: it snaps first, without
    // marking the character, and the right one snaps it on arrival.
    Ref<DropTarget> extra = target("ExtraTarget", kRight - Vec2{0, 100}, SideType::Left);
    extra->onlySideCanDrop = true;
    host.frame();
    host.press(kHome);
    for (int i = 1; i <= 6; ++i) host.move(kHome + (kRight - kHome) * (i / 6.f));
    ASSERT_TRUE(right->isSnapping && extra->isSnapping);
    host.release();
    host.advance(0.1);
    EXPECT_TRUE(raised("RightTarget dropLeft") && raised("ExtraTarget dropLeft"));
    EXPECT_EQ(question(), 2);
    EXPECT_EQ(store->numberOfLeftChoices + store->numberOfRightChoices, 101);
}

// Own-side-only mode never marks the character snapped, so a release there never counts: the mode
// no scene of ours uses (the scene tests check every figure).
TEST_F(DragDropTest, OwnSideOnlyNeverTakesAnAnswer) {
    build();
    right->onlySideCanDrop = true;
    left->onlySideCanDrop = true;
    figure->areaSide = SideType::Right;
    dropAt(kRight);
    EXPECT_TRUE(raised("RightTarget snapEnterRight"));
    EXPECT_FALSE(figure->isSnapped);
    EXPECT_EQ(question(), 1);
}

class LevelRuleTest : public DragDropTest, public ::testing::WithParamInterface<int> {};

TEST_P(LevelRuleTest, MultiplesOfThreeCompleteTheLevelFirst) {
    const int q = GetParam();
    host.store().setInt("question", q);
    build();
    dropAt(kLeft);
    EXPECT_EQ(question(), q + 1);
    EXPECT_EQ(host.store().getInt("level"), q % 3 == 0 ? 2 : 1);
}

INSTANTIATE_TEST_SUITE_P(Numbers, LevelRuleTest, ::testing::Values(1, 2, 3, 4, 5, 6, 9));

// The canvas pair: a drop on an area hides the element and records the area's side; a drop
// elsewhere springs it home; a drop naming no dragged object only logs.
TEST(CanvasPair, DropOnAnAreaHidesTheElementAndRecordsTheAreasSide) {
    TestHost host;
    Store db(host);
    host.store().setInt("level", 1);
    host.store().setInt("question", 1);
    World& w = host.world();
    GameObject& managers = w.createObject("Managers");
    managers.addComponent<SaveLoadManager>();
    VeskoManager& store = statistics(managers);
    GameObject& canvas = createCanvas(w, "Canvas", 0);
    auto area = [&](const char* name, Vec2 at, SideType side) -> DropArea& {
        GameObject& o = w.createObject(name, &canvas);
        o.setAnchoredPosition(at);
        o.size = {300, 300};
        o.addComponent<Image>();
        auto& a = o.addComponent<DropArea>();
        a.areaSide = side;
        return a;
    };
    area("LeftArea", kLeft, SideType::Left);
    area("RightArea", kRight, SideType::Right);
    GameObject& fig = w.createObject("Figure", &canvas);
    fig.setAnchoredPosition(kHome);
    fig.size = {200, 200};
    fig.addComponent<Image>();
    auto& group = fig.addComponent<FadeGroup>();
    fig.addComponent<DragDrop>();
    host.frame();

    host.drag(kHome, {0, 700}, 0.2);  // nowhere
    host.advance(0.3);
    EXPECT_EQ(fig.anchoredPosition(), kHome);
    EXPECT_TRUE(group.blocksRaycasts);
    EXPECT_EQ(host.store().getInt("question"), 1);
    EXPECT_TRUE(host.log().contains("Clicked!!!"));

    host.drag(kHome, kRight + Vec2{40, -30}, 0.2);
    EXPECT_TRUE(host.log().contains("Item Dropped in this area!!!"));
    EXPECT_EQ(fig.anchoredPosition(), kRight);
    EXPECT_EQ(group.alpha, 0);
    EXPECT_EQ(store.numberOfRightChoices, 51);
    EXPECT_EQ(host.store().getInt("question"), 2);

    PointerEventData nothing;
    host.log().clear();
    w.findObject("LeftArea")->getComponent<DropArea>()->onDrop(nothing);
    EXPECT_TRUE(host.log().contains("Item Dropped in this area!!!"));
    EXPECT_EQ(host.store().getInt("question"), 2);
}

}  // namespace
