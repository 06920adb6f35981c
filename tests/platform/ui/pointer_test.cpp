#include <gtest/gtest.h>

#include "platform/testing/test_host.h"
#include "platform/ui/ui.h"

using namespace wyr;

namespace {

GameObject& box(World& w, GameObject& parent, const char* name, Vec2 pos, Vec2 size) {
    GameObject& o = w.createObject(name, &parent);
    o.setAnchoredPosition(pos);
    o.size = size;
    o.addComponent<Image>();
    return o;
}

TEST(PointerTest, HitTestHonoursCanvasOrderSiblingOrderAndFadeGroups) {
    TestHost host;
    World& w = host.world();
    GameObject& low = createCanvas(w, "Low", 0);
    GameObject& high = createCanvas(w, "High", 5);
    GameObject& under = box(w, low, "Under", {0, 0}, {400, 400});
    GameObject& top = box(w, high, "Top", {0, 0}, {200, 200});
    EXPECT_EQ(PointerRouter::hitTest(w, {0, 0}), &top);
    EXPECT_EQ(PointerRouter::hitTest(w, {150, 0}), &under);

    GameObject& a = box(w, low, "A", {-500, 0}, {100, 100});
    GameObject& b = box(w, low, "B", {-500, 0}, {100, 100});  // later sibling, drawn on top
    EXPECT_EQ(PointerRouter::hitTest(w, {-500, 0}), &b);
    b.setSiblingIndex(0);
    EXPECT_EQ(PointerRouter::hitTest(w, {-500, 0}), &a);

    auto& fade = high.addComponent<FadeGroup>();
    fade.blocksRaycasts = false;
    EXPECT_EQ(PointerRouter::hitTest(w, {0, 0}), &under);
    top.getComponent<Image>()->raycastTarget = false;
    fade.blocksRaycasts = true;
    EXPECT_EQ(PointerRouter::hitTest(w, {0, 0}), &under);
    under.setActive(false);
    EXPECT_EQ(PointerRouter::hitTest(w, {0, 0}), nullptr);
}

TEST(PointerTest, ClickCountsOnlyWhenReleasedOverThePressedButton) {
    TestHost host;
    World& w = host.world();
    GameObject& c = createCanvas(w, "C", 0);
    GameObject& btn = box(w, c, "Btn", {0, 0}, {200, 100});
    int clicks = 0;
    btn.addComponent<Button>().onClick.add([&] { ++clicks; });
    host.tap(Vec2{0, 0});
    EXPECT_EQ(clicks, 1);
    host.press({0, 0});
    host.move({500, 500});
    host.release();
    EXPECT_EQ(clicks, 1);
    btn.getComponent<Button>()->interactable = false;
    host.tap(Vec2{0, 0});
    EXPECT_EQ(clicks, 1);
}

TEST(PointerTest, PressAndReleaseInOneFrameAreBothSeen) {
    TestHost host;
    World& w = host.world();
    GameObject& c = createCanvas(w, "C", 0);
    GameObject& btn = box(w, c, "Btn", {0, 0}, {200, 100});
    int clicks = 0;
    btn.addComponent<Button>().onClick.add([&] { ++clicks; });
    host.pointer().press({0, 0});
    host.pointer().release({0, 0});
    host.frame();
    EXPECT_TRUE(host.pointer().state().wentDown);
    EXPECT_EQ(clicks, 0);
    host.frame();
    EXPECT_TRUE(host.pointer().state().wentUp);
    EXPECT_EQ(clicks, 1);
}

// A release comes in a frame of its own after the finger's last move, so what follows the finger
// each frame sees where it was let go: moves and a release queued in one frame are two frames, a
// release away from the last position is a move first. A tap stays a press and a release.
TEST(PointerTest, AReleaseWaitsForAFrameWithoutMoves) {
    TestHost host;
    PointerRouter& p = host.pointer();
    p.press({0, 0});
    p.release({0, 0});
    host.frame();
    EXPECT_TRUE(p.state().held && p.state().wentDown);
    host.frame();
    EXPECT_TRUE(!p.state().held && p.state().wentUp) << "a tap: the next frame";

    host.press({0, 0});
    p.move({50, 0});
    p.move({100, 0});
    p.release();
    host.frame();
    EXPECT_TRUE(p.state().held);
    EXPECT_EQ(p.state().position, (Vec2{100, 0}));
    host.frame();
    EXPECT_TRUE(!p.state().held && p.state().wentUp);

    host.press({0, 0});
    p.release({300, 0});  // let go elsewhere: SDL reports the position with the button
    host.frame();
    EXPECT_TRUE(p.state().held);
    EXPECT_EQ(p.state().position, (Vec2{300, 0}));
    host.frame();
    EXPECT_FALSE(p.state().held);
    EXPECT_TRUE(p.idle());
}

TEST(PointerTest, SliderPressMovesToPointerAndDragFollows) {
    TestHost host;
    World& w = host.world();
    GameObject& c = createCanvas(w, "C", 0);
    GameObject& s = box(w, c, "Slider", {0, 0}, {1000, 100});
    Slider& slider = s.addComponent<Slider>();
    slider.minValue = 0;
    slider.maxValue = 10;
    slider.setValueWithoutNotify(5);
    int presses = 0, releases = 0;
    slider.onPress.add([&] { ++presses; });
    slider.onRelease.add([&] { ++releases; });
    host.press({-400, 0});
    EXPECT_NEAR(slider.value(), 1, 1e-4);
    host.move({300, 0});
    host.move({400, 0});
    EXPECT_NEAR(slider.value(), 9, 1e-4);
    host.release();
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(releases, 1);
}

TEST(PointerTest, ScrollDragMovesContentWithinBoundsAndCancelsButtonClick) {
    TestHost host;
    World& w = host.world();
    GameObject& c = createCanvas(w, "C", 0);
    GameObject& view = box(w, c, "View", {0, 0}, {1125, 2436});
    GameObject& content = w.createObject("Content", &view);
    GameObject& btn = box(w, content, "Level1", {0, 0}, {200, 200});
    int clicks = 0;
    btn.addComponent<Button>().onClick.add([&] { ++clicks; });
    auto& sv = view.addComponent<ScrollView>();
    sv.content = content.handle();
    sv.minY = -1000;
    sv.maxY = 1000;
    host.drag({0, 0}, {0, 300}, 0.2);
    EXPECT_EQ(clicks, 0);
    EXPECT_GE(content.localPosition.y, 299);  // the drag, then a little inertia
    EXPECT_LT(content.localPosition.y, 400);
    host.drag({0, 0}, {0, 3000}, 0.2);
    EXPECT_EQ(content.localPosition.y, 1000);
}

}  // namespace

namespace {

struct Hover : Component, IPointerEnterHandler, IPointerExitHandler {
    WYR_CLASS_NO_METHODS(Hover)
  public:
    std::vector<std::string>* events = nullptr;
    void onPointerEnter(PointerEventData&) override {
        events->push_back("enter " + gameObject().name());
    }
    void onPointerExit(PointerEventData&) override {
        events->push_back("exit " + gameObject().name());
    }
};

// A finger pressed on one element and dragged over another: the other hears enter and exit, and
// the release still goes to the pressed one (a line drawn from circle to circle).
TEST(PointerTest, EnterAndExitReachOtherElementsWhileAPressIsHeld) {
    TestHost host;
    World& w = host.world();
    GameObject& c = createCanvas(w, "C", 0);
    std::vector<std::string> events;
    GameObject& from = box(w, c, "From", {-300, 0}, {200, 200});
    GameObject& over = box(w, c, "Over", {300, 0}, {200, 200});
    int ups = 0;
    auto& pressed = from.addComponent<PointerEvents>();
    pressed.onUp.add([&] { ++ups; });
    over.addComponent<Hover>().events = &events;
    host.press({-300, 0});
    host.move({0, 0});
    EXPECT_TRUE(events.empty());
    host.move({300, 10});
    EXPECT_EQ(events, std::vector<std::string>{"enter Over"});
    host.move({300, 400});
    EXPECT_EQ(events, (std::vector<std::string>{"enter Over", "exit Over"}));
    host.move({290, 0});
    host.release();
    EXPECT_EQ(ups, 1);
    EXPECT_EQ(events.size(), 3u);
}

// Frames run with nothing listening for enter and exit (no hover test then); a listener that
// comes later hears them, and one that goes stops the test again without a stale enter.
TEST(PointerTest, ListenersAddedLaterHearEnterAndExit) {
    TestHost host;
    World& w = host.world();
    GameObject& c = createCanvas(w, "C", 0);
    std::vector<std::string> events;
    GameObject& spot = box(w, c, "Spot", {0, 0}, {200, 200});
    host.move({0, 0});
    host.advance(0.1);
    spot.addComponent<Hover>().events = &events;
    host.advance(0.1);
    EXPECT_EQ(events, std::vector<std::string>{"enter Spot"});
    host.move({400, 400});
    EXPECT_EQ(events, (std::vector<std::string>{"enter Spot", "exit Spot"}));
    GameObject& later = box(w, c, "Later", {400, 400}, {200, 200});
    later.addComponent<Hover>().events = &events;
    host.advance(0.1);
    EXPECT_EQ(events.back(), "enter Later");
}

}  // namespace

namespace {

// Records the drag events an element receives, by its name.
struct DragLog : Component,
                 IPointerDownHandler,
                 IPointerUpHandler,
                 IBeginDragHandler,
                 IDragHandler,
                 IEndDragHandler,
                 IDropHandler {
    WYR_CLASS_NO_METHODS(DragLog)
  public:
    std::vector<std::string>* events = nullptr;
    bool stopBlockingWhileDragged = false;
    void say(const std::string& what) { events->push_back(what + " " + gameObject().name()); }
    void onPointerDown(PointerEventData&) override { say("down"); }
    void onPointerUp(PointerEventData&) override { say("up"); }
    void onBeginDrag(PointerEventData&) override {
        say("begin");
        if (stopBlockingWhileDragged)
            gameObject().getComponent<FadeGroup>()->blocksRaycasts = false;
    }
    void onDrag(PointerEventData& e) override {
        if (events->empty() || events->back() != "drag " + gameObject().name()) say("drag");
        gameObject().setAnchoredPosition(gameObject().anchoredPosition() + e.delta);
    }
    void onEndDrag(PointerEventData&) override {
        say("end");
        if (auto* f = gameObject().getComponent<FadeGroup>()) f->blocksRaycasts = true;
    }
    void onDrop(PointerEventData& e) override {
        say(std::string("drop of ") + (e.pointerDrag ? e.pointerDrag->name() : "nothing") + " on");
    }
};

// Drag begin, drag and drag end go to the pressed element; the drop goes to what is under the
// finger at the release. An element whose fade group stops blocking hits while it is dragged lets
// the one under it take the drop; one that keeps blocking takes the drop itself.
TEST(PointerTest, DragEventsGoToTheDraggedElementAndTheDropToWhatIsUnder) {
    for (bool letThrough : {true, false}) {
        SCOPED_TRACE(letThrough ? "lets hits through" : "keeps blocking");
        TestHost host;
        World& w = host.world();
        GameObject& c = createCanvas(w, "C", 0);
        std::vector<std::string> events;
        GameObject& area = box(w, c, "Area", {300, 0}, {300, 300});
        area.addComponent<DragLog>().events = &events;
        GameObject& item = box(w, c, "Item", {-300, 0}, {150, 150});  // drawn over the area
        item.addComponent<FadeGroup>();
        auto& log = item.addComponent<DragLog>();
        log.events = &events;
        log.stopBlockingWhileDragged = letThrough;

        host.press({-300, 0});
        host.move({-295, 0});  // under the drag threshold: no drag yet
        EXPECT_EQ(events, std::vector<std::string>{"down Item"});
        for (int i = 1; i <= 6; ++i) host.move({-295 + 595 * (i / 6.f), 0});
        EXPECT_NEAR(item.anchoredPosition().x, 300, 0.01);
        host.release();
        const std::vector<std::string> want{
            "down Item",
            "begin Item",
            "drag Item",
            "up Item",
            letThrough ? "drop of Item on Area" : "drop of Item on Item",
            "end Item"};
        EXPECT_EQ(events, want);
        EXPECT_TRUE(item.getComponent<FadeGroup>()->blocksRaycasts) << "blocks again after";
    }
}

// World objects take the pointer through their hit areas, found through the camera at the area's
// depth, in drawing order with the canvases: a canvas drawn over the world layer is hit first
// where it has a target, and the world object elsewhere.
TEST(PointerTest, WorldHitAreasAreHitThroughTheCameraInDrawingOrder) {
    TestHost host;
    World& w = host.world();
    w.createObject("Main Camera").addComponent<Camera>();
    GameObject& under = createCanvas(w, "Under", 0);
    GameObject& back = box(w, under, "Back", {0, 0}, {1125, 2436});
    GameObject& layer = createWorldLayer(w, "World", 1);
    GameObject& figure = w.createObject("Figure", &layer);
    figure.localPosition = canvasToWorld({200, -400});
    figure.addComponent<HitArea>().size = {200 * kWorldPerCanvas, 300 * kWorldPerCanvas};
    GameObject& over = createCanvas(w, "Over", 2);
    GameObject& badge = box(w, over, "Badge", {260, -300}, {100, 100});

    EXPECT_EQ(PointerRouter::hitTest(w, {200, -400}), &figure);
    EXPECT_EQ(PointerRouter::hitTest(w, {290, -540}), &figure) << "a corner of its area";
    EXPECT_EQ(PointerRouter::hitTest(w, {310, -400}), &back) << "just outside it";
    EXPECT_EQ(PointerRouter::hitTest(w, {260, -300}), &badge) << "the canvas drawn over it";
    over.getComponent<Canvas>()->sortingOrder = 0;
    under.getComponent<Canvas>()->sortingOrder = -1;
    EXPECT_EQ(PointerRouter::hitTest(w, {260, -300}), &figure) << "now drawn under the world";
    figure.getComponent<HitArea>()->setEnabled(false);
    EXPECT_EQ(PointerRouter::hitTest(w, {200, -400}), &back);
}

}  // namespace
