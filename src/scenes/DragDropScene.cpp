#include "scenes/DragDropScene.h"

#include <string>
#include <vector>

#include "core/SFXManager.h"
#include "platform/tween/tween.h"
#include "platform/ui/pointer.h"
#include "questions/DragDrop.h"
#include "questions/DragDropNew.h"
#include "questions/DropArea.h"
#include "questions/DropTarget.h"
#include "questions/QuestionManager.h"
#include "scenes/Build.h"
#include "scenes/QuestionSceneParts.h"
#include "scenes/SceneParts.h"
#include "scenes/TextFit.h"
#include "scenes/TouchWatcher.h"
#include "ui/SettingsUI.h"
#include "ui/TutorialHands.h"
#include "ui/UIEffects.h"

namespace scenes {

namespace {

using wyr::GameObject;
using wyr::Vec2;
using wyr::World;
namespace pal = palette;
using namespace question;

// ---- layout of the drag-and-drop scene (canvas units, origin at the centre, y up) ----
constexpr float kCloudX = 285;
constexpr float kCloudY = 300;
constexpr Vec2 kCloudSize{500, 420};
constexpr Vec2 kGlowSize{560, 480};
// Where a figure lands on a cloud: the lit pad of the world pair sits there.
constexpr float kPadY = kCloudY - 150;
// A dropped figure stands on its side's pad at this scale, below the option's label.
constexpr float kLandedScale = 0.72f;
constexpr float kLandY = kPadY + 110;
constexpr Vec2 kPadSize{300, 112};
constexpr Vec2 kHome{0, -330};
constexpr Vec2 kFigureSize{300, 366};
constexpr float kStatisticsY = -700;
// The tutorial's caption stands under the figure, clear of the hand's path up to the cloud.
constexpr float kTutorialCaptionY = kHome.y - kFigureSize.y / 2 - 130;
// The snap radius of the world pair: a figure whose centre comes this near a pad snaps to it.
constexpr float kSnapCanvas = 250;

wyr::Vec3 world(Vec2 canvas) {
    return wyr::canvasToWorld(canvas);
}

// One look of a world figure, the size of the figure, outlined in white when lit.
GameObject& worldLook(World& w, GameObject& figure, const char* name, const std::string& sprite) {
    GameObject& g = w.createObject(name, &figure);
    g.size = figure.size;
    auto& s = g.addComponent<wyr::SpriteRenderer>();
    s.sprite = sprite;
    s.material.outlineColor = pal::white;
    s.material.outlineWidth = 9;
    return g;
}

// The figure at rest breathes, a slow pulse of a few percent, so it reads as something to pick
// up. Only the idle look pulses: the held look and the figure's own scale belong to the drag.
void breathe(GameObject& idleLook) {
    auto& pulse = idleLook.addComponent<ScaleUpDownUIEffect>();
    pulse.staticScaler = true;
    pulse.scaleUpValue = 0.04f;
    pulse.scaleEffectTime = 0.9f;
    pulse.scaleStartWaitTime = 0.6f;
    pulse.easeType = wyr::Ease::InOutSine;
}

// A figure taken by a side answers with the slider's choice sound and its light haptic.
void landedFeedback() {
    SFXManager::Instance()->PlaySoundEffect("Choice");
}

void setOutline(wyr::ObjectHandle look, bool on) {
    if (auto* s = look->getComponent<wyr::SpriteRenderer>())
        s->material.setFloat("_OutlineEnabled", on ? 1.f : 0.f);
}

// The world pair: a figure with a hit area and the two pads it snaps to. Both targets take any
// side's character and record their own side (singleDroppebale), so whichever pad the figure is
// dropped on is the answer; the highlight of that side's cloud lights while it is snapped.
void worldPair(GameObject& root, const content::Figure& f) {
    World& w = root.world();
    // The figure comes first so it moves before the targets look at it each frame: a release in
    // the frame after the figure reaches a pad still finds it snapped.
    GameObject& fig = w.createObject("DragFigure", &root);
    fig.localPosition = world(kHome);
    fig.size = {kFigureSize.x * wyr::kWorldPerCanvas, kFigureSize.y * wyr::kWorldPerCanvas};
    auto& hit = fig.addComponent<wyr::HitArea>();
    hit.size = fig.size;
    GameObject& idle = worldLook(w, fig, "Idle", f.idle);
    breathe(idle);
    GameObject& held = worldLook(w, fig, "Held", f.held);
    held.setActive(false);
    auto& character = fig.addComponent<DragDropNew>();
    character.idleChar = idle.handle();
    character.draggingChar = held.handle();
    character.areaSide = SideType::Left;  // the targets record their own side
    auto zone = [&](const char* name, float x, SideType side) -> DropTarget& {
        GameObject& z = w.createObject(name, &root);
        z.localPosition = world({x, kPadY});
        z.size = {kPadSize.x * wyr::kWorldPerCanvas, kPadSize.y * wyr::kWorldPerCanvas};
        auto& s = z.addComponent<wyr::SpriteRenderer>();
        s.sprite = "drop_pad";
        s.color = {0, 0, 0, 0};  // shown by the effect operations
        s.material.outlineColor = pal::sun;
        s.material.outlineWidth = 8;
        auto& t = z.addComponent<DropTarget>();
        t.areaSide = side;
        t.singleDroppebale = true;
        t.onlySideCanDrop = false;  // the mode that takes answers
        t.distanceToSnap = kSnapCanvas * wyr::kWorldPerCanvas;
        return t;
    };
    DropTarget& left = zone("LeftDropZone", -kCloudX, SideType::Left);
    DropTarget& right = zone("RightDropZone", kCloudX, SideType::Right);

    fig.setAsLastSibling();  // drawn over the pads
    left.effectorDragDrops = {&character};
    right.effectorDragDrops = {&character};

    const wyr::ObjectHandle figure = fig.handle(), heldLook = held.handle();
    const wyr::Ref<DragDropNew> ch(&character);
    const wyr::Ref<wyr::HitArea> hitRef(&hit);
    auto both = [](wyr::SceneEvent& a, wyr::SceneEvent& b, auto bindTo) {
        bindTo(a);
        bindTo(b);
    };
    for (DropTarget* t : {&left, &right}) {
        DropTarget* other = t == &left ? &right : &left;
        const wyr::Ref<DropTarget> otherRef(other);
        // Picked up: both pads show as shadows where the figure can go; the figure lifts.
        both(t->onCharDraggedStartLeft, t->onCharDraggedStartRight, [&](wyr::SceneEvent& e) {
            e.bind(t, "makeShadow");
            e.add([figure] { wyr::tweenScale(*figure, 1.08f, 0.15f); }, "figure lift");
        });
        both(t->onCharDraggedEndLeft, t->onCharDraggedEndRight, [&](wyr::SceneEvent& e) {
            e.bind(t, "unMakeShadow");
            e.add(
                [figure, ch] {
                    if (!ch->isSnapped) wyr::tweenScale(*figure, 1, 0.15f);
                },
                "figure down");
        });
        // Near a side: its pad lights and is outlined, the figure grows and is outlined too.
        both(t->onCharSnapEnterLeft, t->onCharSnapEnterRight, [&](wyr::SceneEvent& e) {
            e.bind(t, "makeSnapEffect");
            e.bind(t, "makeOutline");
            e.add(
                [figure, heldLook] {
                    setOutline(heldLook, true);
                    wyr::tweenScale(*figure, 1.16f, 0.12f).ease(wyr::Ease::OutBack);
                },
                "figure lit");
        });
        both(t->onCharSnapExitLeft, t->onCharSnapExitRight, [&](wyr::SceneEvent& e) {
            e.bind(t, "unMakeSnapEffect");
            e.bind(t, "unMakeOutline");
            e.add(
                [figure, heldLook] {
                    setOutline(heldLook, false);
                    wyr::tweenScale(*figure, 1.08f, 0.12f);
                },
                "figure unlit");
        });
        // Dropped: the figure settles with a bounce on its side and can no longer be picked up;
        // the other pad fades.
        const wyr::Vec3 landing =
            world({t->areaSide == SideType::Left ? -kCloudX : kCloudX, kLandY});
        both(t->onDropLeft, t->onDropRight, [&](wyr::SceneEvent& e) {
            e.add(
                [figure, heldLook, hitRef, otherRef, landing] {
                    hitRef->setEnabled(false);
                    setOutline(heldLook, false);
                    wyr::tweenPosition(*figure, landing, 0.2f);
                    wyr::tweenScale(*figure, kLandedScale, 0.35f)
                        .from(1.2f)
                        .ease(wyr::Ease::OutBack);
                    otherRef->unMakeShadow();
                    landedFeedback();
                },
                "figure dropped");
        });
    }
}

// The canvas pair: the figure follows the finger through the canvas drag events and is dropped
// onto one of two areas over the clouds; the cloud under the finger lights while it is held.
void canvasPair(GameObject& root, const content::Figure& f) {
    World& w = root.world();
    root.addComponent<wyr::Canvas>().sortingOrder = 1;  // with the world layer
    // The drag field is in world units; the pair is laid out in canvas units.
    GameObject& units = w.createObject("Units", &root);
    units.localScale = {wyr::kWorldPerCanvas, wyr::kWorldPerCanvas, 1};

    GameObject& fig = node(w, units, "DragFigure", kHome, kFigureSize);
    wyr::Image& grip = fig.addComponent<wyr::Image>();
    grip.color = {1, 1, 1, 0};  // the looks are drawn by the children; this takes the finger
    grip.raycastTarget = true;
    wyr::FadeGroup& group = fig.addComponent<wyr::FadeGroup>();
    GameObject& idle = image(w, fig, "Idle", f.idle, {0, 0}, kFigureSize).gameObject();
    breathe(idle);
    GameObject& held = image(w, fig, "Held", f.held, {0, 0}, kFigureSize).gameObject();
    held.setActive(false);
    auto& item = fig.addComponent<DragDrop>();
    item.idleChar = idle.handle();
    item.draggingChar = held.handle();

    const wyr::Ref<wyr::FadeGroup> dragged(&group);
    auto zone = [&](const char* name, float x, SideType side, const char* cloudTag) {
        wyr::Image& area = image(w, units, name, "", {x, kCloudY}, kCloudSize, {1, 1, 1, 0});
        area.raycastTarget = true;
        GameObject& landed = image(w, area.gameObject(), "Landed", f.held, {0, kLandY - kCloudY},
                                   kFigureSize * kLandedScale)
                                 .gameObject();
        landed.setActive(false);
        auto& drop = area.gameObject().addComponent<DropArea>();
        drop.areaSide = side;
        drop.landedLook = landed.handle();
        drop.onLanded.add(landedFeedback, "choice sound");
        // While the figure is held over it, the side's cloud lights (the figure is held while
        // its group lets hits through and is still in sight).
        auto& hover = area.gameObject().addComponent<wyr::PointerEvents>();
        const std::string tag = cloudTag;
        auto light = [dragged, tag](bool on) {
            if (!dragged || dragged->blocksRaycasts || dragged->alpha <= 0) return;
            for (GameObject* cloud : World::currentOrThrow().findObjectsWithTag(tag))
                if (auto* img = cloud->getComponent<wyr::Image>()) img->setEnabled(on);
        };
        hover.onEnter.add([light] { light(true); }, "cloud lit");
        hover.onExit.add([light] { light(false); }, "cloud unlit");
    };
    zone("LeftDropZone", -kCloudX, SideType::Left, "leftCloud");
    zone("RightDropZone", kCloudX, SideType::Right, "rightCloud");
    fig.setAsLastSibling();  // drawn and hit over the areas
}

// An option: the cloud with its label and, behind it, the highlight tagged for its side.
wyr::Text& optionCloud(World& w, GameObject& canvas, const char* name, const char* glowName,
                       const char* tag, const char* sprite, const char* textName, float x) {
    GameObject& option = node(w, canvas, name, {x, kCloudY}, kCloudSize);
    wyr::Image& glow = image(w, option, glowName, "drop_cloud_glow", {0, 0}, kGlowSize);
    glow.gameObject().tag = tag;
    glow.setEnabled(false);  // lit by the drop zones
    image(w, option, "Cloud", sprite, {0, 0}, kCloudSize);
    wyr::Text& t = label(w, option, textName, "", {0, 110}, {400, 160}, 58, pal::white);
    t.outlineColor = withAlpha(pal::ink, 0.3f);
    TextFit& fit = t.gameObject().addComponent<TextFit>();
    fit.label = &t;
    fit.maxFontSize = 58;
    return t;
}

}  // namespace

wyr::World::Template dragDropObject(const content::Figure& figure) {
    return [figure](GameObject& root) {
        root.setName("DragDropObject");
        if (figure.pair == content::DragPair::World)
            worldPair(root, figure);
        else
            canvasPair(root, figure);
    };
}

void buildDragDropScene(World& w) {
    const std::string assetDir = content::assetDirectory();
    bool ok = false;
    content::Content data = loadContent(w, assetDir, ok);
    if (!ok) return;
    for (QuestionSO& q : data.questions)
        if (const content::Figure* f = content::findFigure(data.figures, q.figure))
            q.dragDropObject = dragDropObject(*f);
    services(w, assetDir);

    // Drawing order: the scene's canvas, the world layer with the figure, then the overlay.
    GameObject& canvas = wyr::createCanvas(w, "Canvas", 0);
    background(w, canvas, "bg_question");
    TopRows top = topRows(w, canvas);
    wyr::Text& titleText = title(w, canvas);
    wyr::Text& leftText = optionCloud(w, canvas, "LeftOption", "LeftCloud", "leftCloud",
                                      "drop_cloud_left", "LeftOptionText", -kCloudX);
    wyr::Text& rightText = optionCloud(w, canvas, "RightOption", "RightCloud", "rightCloud",
                                       "drop_cloud_right", "RightOptionText", kCloudX);

    GameObject& layer = wyr::createWorldLayer(w, "World", 1);
    GameObject& field = w.createObject("DragDropField", &layer);

    GameObject& overlay = wyr::createCanvas(w, "Overlay", 2);
    GameObject& stats = statistics(w, overlay, kStatisticsY);
    wyr::Button& next = nextButton(w, overlay);
    coinShow(w, overlay, kStatisticsY, top);

    // ---- tutorial: a hand carrying the figure to the right cloud; the first touch of the
    // figure dismisses it ----
    GameObject& tutorial =
        tutorialPanel(w, overlay, "DragTutorialPanel", kTutorialCaptionY, "Drag me to your side!");
    // The hand's path runs from (-107, -779) to (139, -426) in its parent: the parent is placed
    // and stretched so that path starts on the figure and ends on the right cloud, and the hand's
    // picture undoes the stretch.
    const Vec2 from{-107, -779}, to{139, -426}, end{kCloudX, kPadY};
    const Vec2 stretch{(end.x - kHome.x) / (to.x - from.x), (end.y - kHome.y) / (to.y - from.y)};
    GameObject& handTrack =
        node(w, tutorial, "HandTrack", {kHome.x - stretch.x * from.x, kHome.y - stretch.y * from.y},
             {10, 10});
    handTrack.localScale = {stretch.x, stretch.y, 1};
    GameObject& hand = node(w, handTrack, "Hand", from, {10, 10});
    GameObject& handPicture =
        image(w, hand, "Picture", "hand", {0, -90 / stretch.y}, {170, 204}).gameObject();
    handPicture.localScale = {1 / stretch.x, 1 / stretch.y, 1};
    handAnimScript& handAnim = hand.addComponent<handAnimScript>();
    handAnim.tutPanel = tutorial.handle();
    handAnim.settingButton = top.settingsButton;
    handAnim.secondAnim = true;
    TouchWatcher& touch = tutorial.addComponent<TouchWatcher>();
    touch.targetName = "DragFigure";
    touch.onTouched.bind(&handAnim, "exitTutorial");

    GameObject& settings = settingsPanel(w, overlay).gameObject();
    endLevelPanel(w, data.cards);

    QuestionManager& qm = controller(w, MecType::DragDrop, std::move(data.questions),
                                     {top, &titleText, &stats, &next, &settings});
    qm.leftOptionText = &leftText;
    qm.rightOptionText = &rightText;
    qm.dragDropField = field.handle();
    qm.tutorialPanelAnim = tutorial.handle();
    qm.dragDropOptions = true;
    qm.tutorialHand = &handAnim;
}

}  // namespace scenes
