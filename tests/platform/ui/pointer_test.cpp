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

}  // namespace
