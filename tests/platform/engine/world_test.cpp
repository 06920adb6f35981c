/*
 * Steps a World by hand and checks the order and timing of what its components do: life-cycle
 * hooks, delayed calls, sequences, scene loads, hierarchy changes and teardown. Hooks are mostly
 * observed through Recorder, which adds "id.hook" entries to the shared trace(); the fixture
 * clears it before each test, and tests clear it again to look at a single phase. Small components
 * defined here cause the awkward events from inside a hook, such as spawning, loading, throwing or
 * destroying. Starts, delayed calls, requested scene loads and the freeing of destroyed objects
 * happen during step(), so tests hold handles or Refs to whatever may be gone afterwards.
 */
#include "platform/engine/world.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "support/recorder.h"

using namespace wyr;
using testsupport::Recorder;
using testsupport::trace;

namespace {

// Sixty of these make a second, so delays below convert to frames: 0.5 s is 30 steps.
constexpr double kFrame = 1.0 / 60;

// Creates one child from inside update; the done flag stops later frames from adding more. The id
// is set in the callback, which runs before the child wakes, so even its first trace entry reads
// "c.wake".
struct Spawner : Component {
    WYR_CLASS_NO_METHODS(Spawner)
  public:
    bool done = false;

  protected:
    void update() override {
        if (done) return;
        done = true;
        world().instantiate([](GameObject& o) { o.addComponent<Recorder>().id = "c"; }, nullptr,
                            "child");
    }
};

// Asks for another scene from inside an object that the load will remove. The request must not
// take effect at once, because this update is still running in that object.
struct Loader : Component {
    WYR_CLASS_NO_METHODS(Loader)
  public:
    int after = -1;

  protected:
    void update() override {
        world().loadScene(1);
        after = world().activeSceneIndex();  // the rest of the frame runs in the old scene
    }
};

// Throws on every update, as following an empty Ref does. The text "levelBar" is expected back in
// the log line.
struct Bad : Component {
    WYR_CLASS_NO_METHODS(Bad)
  protected:
    void update() override { throw MissingReference("levelBar"); }
};

struct Canceller : Component {
    WYR_CLASS(Canceller)
  public:
    // A plain pointer that does not notice destruction, so the victim has to outlive the call to
    // first.
    Recorder* victim = nullptr;
    void first() { victim->cancelInvoke("ping"); }
};

// Notes the frame number each time the sequence runs on, so the gaps between entries show how long
// each wait took.
struct Waiter : Component {
    WYR_CLASS(Waiter)
  public:
    std::vector<uint64_t> frames;
    Sequence run() {
        frames.push_back(world().frameCount());
        // A wait of zero seconds still gives up the current frame: the next entry is one frame
        // later.
        co_await WaitSeconds{0};
        frames.push_back(world().frameCount());
        co_await WaitSeconds{1};
        frames.push_back(world().frameCount());
    }
};

struct Thrower : Component {
    WYR_CLASS(Thrower)
  public:
    int after = 0;
    Sequence boom() {
        // Moves the failure out of startSequence, which runs the first stretch at once, and into a
        // later step of the world.
        co_await NextFrame{};
        Ref<Recorder> none;
        none->ping();  // missing reference
        ++after;
    }
};

// Lists the methods that can be reached by name through invoke and startSequence. A name that is
// not known there is reported as an error instead of being called.
WYR_METHODS(Canceller, WYR_M(first))
WYR_METHODS(Waiter, WYR_M(run))
WYR_METHODS(Thrower, WYR_M(boom))

struct WorldTest : ::testing::Test {
    // GoogleTest builds a new fixture for each test, so every test starts with an empty world. The
    // trace is shared between them and has to be cleared separately.
    World world;
    void SetUp() override { trace().clear(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world.step(kFrame);
    }
    // Object name and recorder id are the same, so trace entries and findObject use one name. The
    // returned reference is only good until the object is freed.
    Recorder& make(const std::string& id, GameObject* parent = nullptr) {
        auto& r = world.createObject(id, parent).addComponent<Recorder>();
        r.id = id;
        return r;
    }
};

TEST_F(WorldTest, HandleReadsAbsentAfterDestroyAndSlotReuse) {
    GameObject& a = world.createObject("a");
    ObjectHandle h = a.handle();
    Ref<Recorder> ref(&a.addComponent<Recorder>());
    world.destroy(a);
    EXPECT_TRUE(h);  // freed only at the end of the frame
    frames(1);
    EXPECT_FALSE(h);
    EXPECT_EQ(ref.get(), nullptr);
    // get() reports an absent target as null, while the arrow operator throws, so code that skips
    // the check fails cleanly instead of using freed memory.
    EXPECT_THROW(ref->ping(), MissingReference);
    GameObject& b = world.createObject("b");  // reuses the slot
    // The old handle must stay absent even though its slot is occupied again, otherwise it would
    // silently refer to b.
    EXPECT_EQ(h.get(), nullptr);
    EXPECT_TRUE(b.handle());
}

TEST_F(WorldTest, LifecycleOrderStartOnceBeforeFirstUpdateDestroyDeferred) {
    Recorder& r = make("r");
    EXPECT_EQ(trace(), (std::vector<std::string>{"r.wake", "r.enable"}));
    frames(2);
    EXPECT_EQ(trace(),
              (std::vector<std::string>{"r.wake", "r.enable", "r.start", "r.update", "r.update"}));
    trace().clear();
    // Switching off and on takes effect at once, without a frame in between. The component has
    // already started, so it gets no second start, only its next update.
    r.gameObject().setActive(false);
    r.gameObject().setActive(true);
    frames(1);
    EXPECT_EQ(trace(), (std::vector<std::string>{"r.disable", "r.enable", "r.update"}));
    trace().clear();
    // Disabling happens inside destroy(), the destroy hook only at the end of the frame. No update
    // appears in between.
    world.destroy(r.gameObject());
    EXPECT_EQ(trace(), (std::vector<std::string>{"r.disable"}));
    frames(1);
    EXPECT_EQ(trace(), (std::vector<std::string>{"r.disable", "r.destroy"}));
}

TEST_F(WorldTest, ObjectCreatedDuringFrameStartsNextFrame) {
    world.createObject("s").addComponent<Spawner>();
    frames(1);
    EXPECT_EQ(trace(), (std::vector<std::string>{"c.wake", "c.enable"}));
    frames(1);
    EXPECT_EQ(trace(), (std::vector<std::string>{"c.wake", "c.enable", "c.start", "c.update"}));
}

TEST_F(WorldTest, WakeRunsAfterConfigurationInsideConstructionScope) {
    {
        // Holds back the wakes until the scope closes, which lets the id be set first. Without it,
        // wake could not count on fields that are assigned after addComponent.
        World::ConstructionScope scope(world);
        Recorder& r = make("r");
        r.id = "configured";
        EXPECT_TRUE(trace().empty());
    }
    EXPECT_EQ(trace(), (std::vector<std::string>{"configured.wake", "configured.enable"}));
}

TEST_F(WorldTest, InactiveObjectWakesOnFirstActivation) {
    GameObject& o = world.createObject("o");
    o.setActive(false);
    // A component added to an inactive object stays asleep, so its fields can be set without a
    // construction scope.
    o.addComponent<Recorder>().id = "r";
    EXPECT_TRUE(trace().empty());
    o.setActive(true);
    EXPECT_EQ(trace(), (std::vector<std::string>{"r.wake", "r.enable"}));
}

TEST_F(WorldTest, SelfDestroyingWakeNeverStartsOrUpdates) {
    GameObject& d = world.createObject("dup");
    ObjectHandle h = d.handle();
    {
        World::ConstructionScope scope(world);
        auto& x = d.addComponent<Recorder>();
        x.id = "x";
        x.destroySelfOnWake = true;
    }
    frames(3);
    // A component that destroys its own object in wake is not enabled, so there is no disable
    // entry either, just the destroy hook when the frame ends.
    EXPECT_EQ(trace(), (std::vector<std::string>{"x.wake", "x.destroy"}));
    EXPECT_FALSE(h);
}

TEST_F(WorldTest, SceneLoadServedAtEndOfFrameAndPersistentObjectsSurvive) {
    std::vector<int> built;
    auto scene = [&](int i) {
        // The index is copied because it is a parameter of the factory and gone by the time the
        // world runs the builder. The list of built scenes is captured by reference so that it can
        // be read below.
        return [&, i](World& w) {
            built.push_back(i);
            w.createObject("scene" + std::to_string(i));
        };
    };
    world.setScenes({scene(0), scene(1)});
    world.loadSceneNow(0);
    GameObject& keep = world.createObject("keep");
    world.markPersistent(keep);
    GameObject* s0 = world.findObject("scene0");
    ASSERT_TRUE(s0);
    // Taken now because s0 itself must not be used after the load; the handle can still be asked
    // whether the object is there.
    ObjectHandle old = s0->handle();

    Ref<Loader> loader(&s0->addComponent<Loader>());
    frames(1);
    EXPECT_EQ(world.activeSceneIndex(), 1);
    EXPECT_FALSE(old);
    EXPECT_FALSE(loader);
    EXPECT_TRUE(keep.handle());
    EXPECT_TRUE(world.findObject("scene1"));
    // Each scene is built once: 0 by loadSceneNow, which acts immediately, and 1 at the end of the
    // frame in which it was requested.
    EXPECT_EQ(built, (std::vector<int>{0, 1}));
}

TEST_F(WorldTest, LoadingAnIndexOutsideTheListKeepsTheScene) {
    world.setScenes({[](World& w) { w.createObject("only"); }});
    world.loadSceneNow(0);
    LogCapture cap;
    world.loadScene(3);
    frames(1);
    EXPECT_EQ(world.activeSceneIndex(), 0);
    EXPECT_TRUE(world.findObject("only"));
    EXPECT_TRUE(cap.containsPrefix("Cannot load scene 3"));
}

TEST_F(WorldTest, DelayedCallsFireOnTimeRepeatCancelAndSurviveDeactivation) {
    Recorder& r = make("r");
    // Due after 30 frames: nothing may happen in the first 29, and the thirtieth makes the call.
    r.invoke("ping", 0.5);
    frames(29);
    EXPECT_EQ(r.pings, 0);
    frames(1);
    EXPECT_EQ(r.pings, 1);

    // The first call comes after 0.1 s, 6 frames, and the next 0.2 s later, 12 frames. The count
    // therefore goes from 1 to 2 and then to 3.
    r.invokeRepeating("ping", 0.1, 0.2);
    r.gameObject().setActive(false);  // delayed calls keep firing on inactive objects
    frames(6);
    EXPECT_EQ(r.pings, 2);
    frames(12);
    EXPECT_EQ(r.pings, 3);
    r.cancelInvoke("ping");
    frames(60);
    EXPECT_EQ(r.pings, 3);
}

TEST_F(WorldTest, LargeFrameNeverFiresACallCancelledByAnEarlierOne) {
    Recorder& victim = make("v");
    auto& c = world.createObject("c").addComponent<Canceller>();
    c.victim = &victim;
    c.invoke("first", 1.0);
    victim.invoke("ping", 1.5);
    // A single 5 s step makes both calls due together. The one at 1.0 s runs first and cancels the
    // one at 1.5 s, so due calls cannot simply be gathered up front and then all run. The extra
    // step catches a call that would merely fire late.
    world.step(5.0);
    world.step(kFrame);
    EXPECT_EQ(victim.pings, 0);
}

TEST_F(WorldTest, UnknownMethodNameIsAnErrorNamingClassAndMethod) {
    Recorder& r = make("r");
    LogCapture cap;
    r.invoke("nope", 0);
    frames(1);
    EXPECT_TRUE(cap.contains("Unknown method Recorder.nope"));
    EXPECT_FALSE(r.startSequence("alsoNope"));
    // One error from the delayed call and one from the sequence, both counted by the world.
    EXPECT_EQ(world.nameErrors(), 2);
}

TEST_F(WorldTest, SequenceRunsFirstStepAtOnceAndEndsWhenObjectDeactivated) {
    Recorder& r = make("r");
    ASSERT_TRUE(r.startSequence("countFrames"));
    EXPECT_EQ(trace().back(), "r.seq");
    trace().clear();
    frames(2);
    int runs = static_cast<int>(std::count(trace().begin(), trace().end(), "r.seq"));
    EXPECT_EQ(runs, 2);
    trace().clear();
    // Deactivating the object ends its sequences for good; switching it on again does not resume
    // them.
    r.gameObject().setActive(false);
    r.gameObject().setActive(true);
    frames(3);
    EXPECT_EQ(std::count(trace().begin(), trace().end(), "r.seq"), 0);
    // Disabling only the component leaves its sequences running.
    r.startSequence("countFrames");
    r.setEnabled(false);
    trace().clear();
    frames(2);
    EXPECT_EQ(std::count(trace().begin(), trace().end(), "r.seq"), 2);
}

TEST_F(WorldTest, WaitSecondsResumesOnTheFrameTheTimeIsReached) {
    auto& w = world.createObject("w").addComponent<Waiter>();
    frames(1);
    w.startSequence("run");
    frames(61);
    // The sequence starts during frame 1, resumes from the zero wait in frame 2, and a second of
    // 60 frames later reaches frame 62. That is why 61 further frames are stepped.
    EXPECT_EQ(w.frames, (std::vector<uint64_t>{1, 2, 62}));
}

TEST_F(WorldTest, SequenceStoppedByNameAndFailureAbandonsOnlyThatSequence) {
    auto& t = world.createObject("t").addComponent<Thrower>();
    LogCapture cap;
    t.startSequence("boom");
    // The first frame resumes the sequence and hits the empty Ref. The second shows that the
    // abandoned sequence is not resumed, as the error count stays at 1.
    frames(2);
    EXPECT_EQ(t.after, 0);
    EXPECT_EQ(cap.errors().size(), 1u);
    Recorder& r = make("r");
    r.startSequence("countFrames");
    r.stopSequence("countFrames");
    // The first stretch ran inside startSequence and left an entry, so the trace is cleared before
    // checking that no more follow.
    trace().clear();
    frames(2);
    EXPECT_TRUE(trace().empty() || std::count(trace().begin(), trace().end(), "r.seq") == 0);
}

TEST_F(WorldTest, FindObjectOfTypeAndTagsReturnActiveObjectsInCreationOrder) {
    Recorder& a = make("a");
    Recorder& b = make("b");
    b.gameObject().tag = "x";
    a.gameObject().tag = "x";
    EXPECT_EQ(world.findObjectOfType<Recorder>(), &a);
    a.gameObject().setActive(false);
    EXPECT_EQ(world.findObjectOfType<Recorder>(), &b);
    // Both objects carry the tag, but a is inactive by now and is left out.
    auto tagged = world.findObjectsWithTag("x");
    ASSERT_EQ(tagged.size(), 1u);
    EXPECT_EQ(tagged[0], &b.gameObject());
}

TEST_F(WorldTest, HierarchyTransformsAndSiblingOrder) {
    GameObject& p = world.createObject("p");
    p.localPosition = {10, 0, 0};
    p.localScale = {2, 2, 1};
    p.localEulerAngles.z = 90;
    GameObject& c = world.createObject("c", &p);
    c.localPosition = {5, 0, 0};
    // The parent is applied as scale, then turn, then offset: (5, 0) becomes (10, 0), turned by 90
    // degrees (0, 10), and moved by (10, 0) it ends at (10, 10).
    Vec3 w = c.position();
    EXPECT_NEAR(w.x, 10, 1e-4);
    EXPECT_NEAR(w.y, 10, 1e-4);
    c.setPosition({0, 0, 0});
    EXPECT_NEAR(c.position().x, 0, 1e-4);
    GameObject& d = world.createObject("d", &p);
    EXPECT_EQ(d.siblingIndex(), 1);
    // A new child goes to the end, here index 1 after c. Moving d to 0 pushes c back.
    d.setSiblingIndex(0);
    EXPECT_EQ(p.child(0), &d);
    EXPECT_THROW(p.child(5), MissingReference);
    EXPECT_EQ(world.findObject("p/c"), &c);
}

// Re-parenting that keeps the world position, as a circle moved from its spawn point onto the
// canvas: under a moved, scaled and turned parent it stays where it is, and its local position
// is what the new parent needs for that.
TEST_F(WorldTest, ReparentingKeepsTheWorldPositionWhenAsked) {
    GameObject& from = world.createObject("from");
    from.localPosition = {10, -4, 0};
    from.localScale = {2, 2, 1};
    GameObject& to = world.createObject("to");
    to.localPosition = {-3, 5, 0};
    to.localScale = {0.5f, 0.5f, 1};
    to.localEulerAngles.z = 90;
    GameObject& c = world.createObject("c", &from);
    c.localPosition = {1, 1, 0};
    const Vec3 before = c.position();  // (12, -2)
    // To stay at (12, -2) the new local position has to be (-14, -30): halved it is (-7, -15),
    // turned by 90 degrees (15, -7), and offset by (-3, 5) it is (12, -2) again.
    c.setParent(&to, true);
    EXPECT_EQ(c.parent(), &to);
    EXPECT_NEAR(c.position().x, before.x, 1e-4);
    EXPECT_NEAR(c.position().y, before.y, 1e-4);
    // Without a parent, the local position is the world position.
    c.setParent(nullptr, true);
    EXPECT_NEAR(c.localPosition.x, before.x, 1e-4);
    EXPECT_NEAR(c.localPosition.y, before.y, 1e-4);
    c.setParent(&from);  // not kept: the local position stays
    // The local x of 12 is now read in the old parent's frame: doubled and offset by 10, it gives
    // 34.
    EXPECT_NEAR(c.position().x, 10 + 2 * before.x, 1e-4);
}

TEST_F(WorldTest, HookFailureIsAbandonedAndTheGameGoesOn) {
    world.createObject("bad").addComponent<Bad>();
    // Created after the failing object, so its update comes later in the same frame and would be
    // missed if the exception ended the loop.
    Recorder& r = make("r");
    LogCapture cap;
    frames(2);
    EXPECT_EQ(r.updates, 2);
    EXPECT_TRUE(cap.containsPrefix("Bad.update abandoned: levelBar"));
}

TEST_F(WorldTest, SceneEventCallsInOrderAndSkipsFailingCall) {
    Recorder& r = make("r");
    SceneEvent ev;
    std::vector<int> order;
    ev.add([&] { order.push_back(1); });
    ev.add([] { throw MissingReference("gone"); }, "broken");
    ev.bind(&r, "ping");
    ev.add([&] { order.push_back(3); });
    // The second call throws, yet the bound ping and the last call still run, and nothing escapes
    // from invoke.
    ev.invoke();
    EXPECT_EQ(order, (std::vector<int>{1, 3}));
    EXPECT_EQ(r.pings, 1);
}

TEST(RandomTest, IntegerDrawsIncludeMinExcludeMax) {
    Random rnd(7);
    bool sawMin = false;
    // The fixed seed makes the draws repeatable. Only 2, 3 and 4 are possible, so 2000 draws are
    // ample to meet the minimum.
    for (int i = 0; i < 2000; ++i) {
        int v = rnd.range(2, 5);
        ASSERT_GE(v, 2);
        ASSERT_LT(v, 5);
        sawMin |= v == 2;
    }
    EXPECT_TRUE(sawMin);
    // Equal bounds leave no value below the maximum; the result is then the minimum itself.
    EXPECT_EQ(rnd.range(3, 3), 3);
}

}  // namespace

namespace wyr {
namespace {

// A scene built dry has its objects but runs nothing, then or later, even when its builder
// fails half-way; the world that was current stays current.
// A recorder that also acts in its wake or its onDisable.
struct Acting : Recorder {
    WYR_CLASS_NO_METHODS(Acting)
  public:
    // Either may be left empty, in which case the component behaves as a plain Recorder.
    std::function<void()> onWake, onOff;

  protected:
    void wake() override {
        // The base hook comes first so that the trace shows this component's own entry before
        // anything its action causes. onDisable keeps the same order.
        Recorder::wake();
        if (onWake) onWake();
    }
    void onDisable() override {
        Recorder::onDisable();
        if (onOff) onOff();
    }
};

// Components woken at the end of a construction scope see what the wakes before them changed:
// an object (or its parent) switched off by an earlier wake, its own or another object's, keeps
// its later components asleep until it is switched on again.
TEST_F(WorldTest, WakeThatSwitchesObjectsOffKeepsTheirLaterComponentsAsleep) {
    struct Case {
        const char* what;
        int target;  // 0 the waking object, 1 its parent, 2 an object built after it
    };
    for (const Case& c : {Case{"its own object", 0}, Case{"its parent", 1},
                          Case{"another object", 2}}) {
        SCOPED_TRACE(c.what);
        trace().clear();
        GameObject* parent = nullptr;
        GameObject* self = nullptr;
        GameObject* other = nullptr;
        {
            World::ConstructionScope scope(world);
            parent = &world.createObject("parent");
            self = &world.createObject("self", parent);
            Acting& a = self->addComponent<Acting>();
            a.id = "a";
            self->addComponent<Recorder>().id = "b";
            other = &world.createObject("other");
            other->addComponent<Recorder>().id = "c";
            GameObject* off = c.target == 0 ? self : c.target == 1 ? parent : other;
            // The pointer is copied into the lambda because wakes run when the scope closes, and
            // by then the local variable off is already gone.
            a.onWake = [off] { off->setActive(false); };
        }
        // For the first two targets, a loses its active state while waking, so it is not enabled
        // and b stays asleep; c is unaffected. For the third, a and b complete normally and c
        // sleeps.
        const std::vector<std::string> asleep =
            c.target == 2 ? std::vector<std::string>{"a.wake", "a.enable", "b.wake", "b.enable"}
                          : std::vector<std::string>{"a.wake", "c.wake", "c.enable"};
        EXPECT_EQ(trace(), asleep);
        trace().clear();
        (c.target == 0 ? self : c.target == 1 ? parent : other)->setActive(true);
        // Switching on wakes the sleeping component first and enables afterwards. Since a has
        // already woken, it only gets its enable, and its action does not run a second time.
        const std::vector<std::string> woken =
            c.target == 2 ? std::vector<std::string>{"c.wake", "c.enable"}
                          : std::vector<std::string>{"b.wake", "a.enable", "b.enable"};
        EXPECT_EQ(trace(), woken);
        world.destroy(*parent);
        world.destroy(*other);
        // Frees the objects before the next case builds new ones under the same names.
        frames(1);
    }
}

// Tearing a tree down visits every object once, in order, even when a hook on the way tears
// down another, wider tree (its walk nests inside this one's).
TEST_F(WorldTest, TeardownThatTearsDownAnotherTreeOnTheWayVisitsEachObjectOnce) {
    GameObject& root = world.createObject("root");
    root.addComponent<Recorder>().id = "root";
    GameObject& a = world.createObject("a", &root);
    Acting& hook = a.addComponent<Acting>();
    hook.id = "a";
    for (const char* id : {"a1", "a2"})
        world.createObject(id, &a).addComponent<Recorder>().id = id;
    make("b", &root);
    GameObject& wide = world.createObject("wide");
    wide.addComponent<Recorder>().id = "wide";
    for (const char* id : {"w1", "w2", "w3", "w4"})
        world.createObject(id, &wide).addComponent<Recorder>().id = id;
    // Runs while root's teardown has reached a but not yet a1, a2 and b. The inner walk must leave
    // the outer one's position intact, or siblings would be skipped or visited twice.
    hook.onOff = [&] { world.destroy(wide); };
    trace().clear();
    world.destroy(root);
    frames(1);
    // Disabling goes from parent to children, the destroy hooks from children to parent. The wide
    // tree is destroyed first because its teardown finished inside root's.
    EXPECT_EQ(trace(), (std::vector<std::string>{
                           "root.disable", "a.disable", "wide.disable", "w1.disable",
                           "w2.disable", "w3.disable", "w4.disable", "a1.disable", "a2.disable",
                           "b.disable", "w1.destroy", "w2.destroy", "w3.destroy", "w4.destroy",
                           "wide.destroy", "a1.destroy", "a2.destroy", "a.destroy", "b.destroy",
                           "root.destroy"}));
}

// A freed child leaves the rest of its parent's children in their order, wherever it stood.
TEST_F(WorldTest, FreedChildLeavesItsSiblingsInOrder) {
    GameObject& parent = world.createObject("parent");
    for (const char* name : {"a", "b", "c", "d"}) world.createObject(name, &parent);
    auto names = [&] {
        std::string out;
        for (int i = 0; i < parent.childCount(); ++i) out += parent.child(i)->name();
        return out;
    };
    // Removes from the middle, then the front, then the end: "abcd" becomes "abd", "bd" and "b". A
    // frame after each destroy makes sure the child is really freed.
    for (const char* gone : {"c", "a", "d"}) {
        world.destroy(*parent.find(gone));
        frames(1);
    }
    EXPECT_EQ(names(), "b");
    // New children line up behind the survivor, giving "bef". Taking e out must close the gap
    // without swapping b and f.
    for (const char* name : {"e", "f"}) world.createObject(name, &parent);
    world.destroy(*parent.find("e"));
    frames(1);
    EXPECT_EQ(names(), "bf");
}

TEST_F(WorldTest, DryBuildMakesTheObjectsAndRunsNoComponent) {
    world.setScenes({[](World& w) {
                         w.createObject("a").addComponent<Recorder>().id = "a";
                         // Looks up the object made one line before, so objects must be findable
                         // while the dry build is still under way.
                         w.createObject("b", w.findObject("a")).addComponent<Recorder>().id = "b";
                     },
                     [](World& w) {
                         w.createObject("c").addComponent<Recorder>().id = "c";
                         // The failure comes after c was created, so c must remain findable
                         // although the builder did not finish.
                         throw MissingReference("store");
                     }});
    LogCapture log;
    for (int scene : {0, 1}) {
        World scratch;
        scratch.setScenes(world.scenes());
        scratch.buildSceneDry(scene);
        EXPECT_NE(scratch.findObject(scene == 0 ? "a/b" : "c"), nullptr);
        // A step after the build checks that the components are not merely late: they must not
        // wake or start in a normal frame either.
        scratch.step(kFrame);
    }
    EXPECT_EQ(World::current(), &world);
    EXPECT_TRUE(trace().empty());
    EXPECT_TRUE(log.errors().empty());
}

}  // namespace
}  // namespace wyr

namespace {

// Components whose class keeps Component's empty update are left out of the update loop; every
// way of having an update of one's own still gets it every frame, in creation order.
struct PublicUpdate : Component {
    WYR_CLASS_NO_METHODS(PublicUpdate)
  public:
    // Has to be set before the first step, since update follows it without a check.
    std::vector<std::string>* calls = nullptr;
    void update() override { calls->push_back(gameObject().name()); }
};
// The same override with protected access. Telling whether a class has its own update must not
// depend on whether that override can be reached from outside.
struct ProtectedUpdate : Component {
    WYR_CLASS_NO_METHODS(ProtectedUpdate)
  public:
    std::vector<std::string>* calls = nullptr;

  protected:
    void update() override { calls->push_back(gameObject().name()); }
};
// Declares no update of its own; the one from its base class must still be recognised.
struct InheritedUpdate : ProtectedUpdate {
    WYR_CLASS_NO_METHODS(InheritedUpdate)
};
struct NoUpdate : Component {
    WYR_CLASS_NO_METHODS(NoUpdate)
};

TEST(WorldUpdateTest, EveryOwnOrInheritedUpdateRunsInCreationOrder) {
    World world;
    std::vector<std::string> calls;
    world.createObject("inherited").addComponent<InheritedUpdate>().calls = &calls;
    world.createObject("public").addComponent<PublicUpdate>().calls = &calls;
    world.createObject("none").addComponent<NoUpdate>();
    world.createObject("protected").addComponent<ProtectedUpdate>().calls = &calls;
    GameObject& off = world.createObject("off");
    off.addComponent<PublicUpdate>().calls = &calls;
    off.setActive(false);
    world.step(1.0 / 60);
    world.step(1.0 / 60);
    // Creation order decides, with the object that has no update absent and the inactive one left
    // out.
    const std::vector<std::string> once{"inherited", "public", "protected"};
    std::vector<std::string> twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(calls, twice);
    calls.clear();
    off.setActive(true);  // started next frame, then updated after the others
    world.step(1.0 / 60);
    std::vector<std::string> withOff = once;
    withOff.push_back("off");
    EXPECT_EQ(calls, withOff);
}

// Runs the action it is given once, in its update, before the components created after it.
struct Actor : PublicUpdate {
    WYR_CLASS_NO_METHODS(Actor)
  public:
    std::function<void()> act;
    void update() override {
        PublicUpdate::update();
        // Empties act before calling it, so the action runs once even though update comes every
        // frame. The call is made on a local copy, which stays valid whatever happens to act.
        if (auto a = std::exchange(act, nullptr)) a();
    }
};

// What an earlier update does to the hierarchy counts for the updates after it in the same
// frame, however often the loop has seen the same objects before.
TEST(WorldUpdateTest, HierarchyChangesByAnEarlierUpdateCountInTheSameFrame) {
    World world;
    std::vector<std::string> calls;
    Actor& first = world.createObject("first").addComponent<Actor>();
    first.calls = &calls;
    GameObject& box = world.createObject("box");
    // Two levels below box, so switching box off has to reach b through an object that is not
    // itself changed.
    GameObject& b = world.createObject("b", &world.createObject("inner", &box));
    b.addComponent<PublicUpdate>().calls = &calls;
    GameObject& off = world.createObject("off");
    off.setActive(false);
    GameObject& shelf = world.createObject("shelf");
    shelf.setActive(false);
    world.createObject("late", &shelf).addComponent<PublicUpdate>().calls = &calls;
    world.createObject("last").addComponent<PublicUpdate>().calls = &calls;
    // Two quiet frames start the active components and let the loop see them repeatedly before
    // anything changes. The one on late stays unstarted because shelf is inactive.
    world.step(1.0 / 60);
    world.step(1.0 / 60);

    using Names = std::vector<std::string>;
    // frame lists who updates in the very frame in which the action runs, next who does in the one
    // after. The cases share one world and build on each other, so their order matters. Moving b
    // about does not change its turn, which follows creation.
    struct Case {
        const char* what;
        std::function<void()> act;
        Names frame, next;
    } cases[] = {
        {"grandparent switched off",
         [&] { box.setActive(false); },
         {"first", "last"},
         {"first", "last"}},
        {"grandparent switched on",
         [&] { box.setActive(true); },
         {"first", "b", "last"},
         {"first", "b", "last"}},
        {"moved under an inactive object",
         [&] { b.setParent(&off); },
         {"first", "last"},
         {"first", "last"}},
        {"moved back",
         [&] { b.setParent(box.child(0)); },
         {"first", "b", "last"},
         {"first", "b", "last"}},
        // Not started yet: it starts, and first updates, in the next frame.
        {"parent of one never started switched on",
         [&] { shelf.setActive(true); },
         {"first", "b", "last"},
         {"first", "b", "late", "last"}},
        {"destroyed",
         [&] { world.destroy(b); },
         {"first", "late", "last"},
         {"first", "late", "last"}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Handed to the first object, whose update precedes the others, so the change happens in
        // the middle of the loop. The second step runs without an action.
        first.act = c.act;
        calls.clear();
        world.step(1.0 / 60);
        EXPECT_EQ(calls, c.frame);
        calls.clear();
        world.step(1.0 / 60);
        EXPECT_EQ(calls, c.next);
    }
}

}  // namespace
