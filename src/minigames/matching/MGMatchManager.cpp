/*
 * Runs one round of a pair-matching game. start draws the questions, creates a start and an end
 * circle per question and puts up to two of each on slots; the others wait in the mock lists until
 * a match or ForceToMatch brings them. CheckMatchState judges the pair held in startCircle and
 * endCircle, so both must be set before it runs. Matched pairs leave circleStartList and
 * circleEndList, and the round ends when no pair is left or the countdown runs out.
 * FinishGameEffect then passes the coins to the end panel.
 */
#include "minigames/matching/MGMatchManager.h"

#include <algorithm>

#include "core/SaveLoadManager.h"
#include "minigames/MiniGameRound.h"
#include "minigames/end_panel/EndMiniGamePanel.h"
#include "minigames/matching/MatchCircle.h"
#include "platform/engine/log.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui_tweens.h"

WYR_METHODS(MGMatchManager, WYR_M(CheckMatchState), WYR_M(PrepareQuestions), WYR_M(MatchControl),
            WYR_M(ForceToMatch), WYR_M(CheckCircleList), WYR_M(Timer), WYR_M(FinishGameEffect))

namespace {

using wyr::ObjectHandle;

constexpr float kMoveTime = 0.2f;
constexpr float kMergeTime = 0.15f;
constexpr float kFlashTime = 0.5f;
constexpr int kCoinsPerPair = 20;

// Needs 0 <= i < size, which is not checked. The remaining elements keep their order, which
// matters where one index is used in two lists.
ObjectHandle takeAt(std::vector<ObjectHandle>& list, int i) {
    ObjectHandle h = list[static_cast<size_t>(i)];
    list.erase(list.begin() + i);
    return h;
}

void remove(std::vector<ObjectHandle>& list, const ObjectHandle& h) {
    list.erase(std::remove(list.begin(), list.end(), h), list.end());
}

MatchCircle& circleOf(const ObjectHandle& h) {
    MatchCircle* c = h->getComponent<MatchCircle>();
    if (!c) throw wyr::MissingReference("MGMatchManager: circle without MatchCircle");
    return *c;
}

int count(const std::vector<ObjectHandle>& list) {
    return static_cast<int>(list.size());
}

}  // namespace

// An unset canvas field falls back to a scene search, repeated on later calls because the result
// is not stored.
wyr::GameObject& MGMatchManager::Canvas() {
    if (wyr::GameObject* c = canvas.get()) return *c;
    wyr::Canvas* found = world().findObjectOfType<wyr::Canvas>();
    if (!found) throw wyr::MissingReference("MGMatchManager: no canvas");
    return found->gameObject();
}

void MGMatchManager::start() {
    moneyText->text = std::to_string(SaveLoadManager::Instance()->collectedMoney);

    selectedTitle = minigames::chooseCategory(world().random(), kQuestionMatchTitleTypes,
                                              QuestionMatchTitleType::FamousCouples, randTitle);
    minigames::drawQuestions(world().random(), questions, selectedTitle, numberOfQuestions,
                             questionList, questionToAskList);
    const int n = std::min(static_cast<int>(questionList.size()), numberOfQuestions);

    for (int k = 0; k < n; ++k) {
        const std::string no = std::to_string(k + 1);
        circleStartList.push_back(
            world()
                .instantiate(startCircleTemplate, startCirlceSpawnPoint.get(), "StartCircle" + no)
                .handle());
        circleEndList.push_back(
            world()
                .instantiate(endCircleTemplate, endCirlceSpawnPoint.get(), "EndCircle" + no)
                .handle());
    }
    leftCircleNumber = n;

    // Working copies: circleStartList and circleEndList go on meaning the pairs not yet matched.
    // The first copies lose circles as they reach a slot, the second as they receive a question,
    // and the point copies hold the free slots.
    circleStartMockList = circleStartMockList2 = circleStartList;
    circleEndMockList = circleEndMockList2 = circleEndList;
    startCirclePointMockList = startCirclePointList;
    endCirclePointMockList = endCirclePointList;

    PrepareCircles(2, 2);
    PrepareQuestions();
    leftText->text = std::to_string(n) + " left";
    // Nothing a player could match (no pairs in the category, or no slot to show them on): over
    // at once with nothing matched, instead of waiting out the countdown.
    if (circleStartOnSceneList.empty() || circleEndOnSceneList.empty()) {
        wyr::log::warning("MGMatchManager: no pair can be shown; the game ends");
        minigameEnded = true;
        startSequence(FinishGameEffect(), "FinishGameEffect");
    }
}

// The circle remembers its slot in point, from which CheckMatchState frees it and ForceToMatch
// finds who stands on it. The slot must already be off the free list.
void MGMatchManager::PlaceOnSlot(wyr::GameObject& circle, ObjectHandle slot) {
    wyr::tweenPosition(circle, slot->position(), kMoveTime);
    circleOf(circle.handle()).point = slot;
    circle.setParent(&Canvas(), true);
}

// Puts an end circle back among the waiting ones. Its slot does not return to
// endCirclePointMockList, because ForceToMatch gives it to the partner right away.
void MGMatchManager::SendEndCircleBack(const ObjectHandle& circle) {
    remove(circleEndOnSceneList, circle);
    circleEndMockList.push_back(circle);
    MatchCircle& c = circleOf(circle);
    c.point = {};
    wyr::GameObject* spawn = endCirlceSpawnPoint.get();
    if (!spawn) throw wyr::MissingReference("MGMatchManager: no endCirlceSpawnPoint");
    // Brought onto the slot in this very step, or grown under the finger: stop that first.
    world().system<wyr::TweenEngine>().killTweensOf(*circle);
    c.ResetScale();
    wyr::tweenPosition(*circle, spawn->position(), kMoveTime);
    circle->setParent(spawn, true);
}

// selectedCircleNo carries the last start index into the end loop. As both lists begin in the same
// order, the opening 2 and 2 contain a pair when each side has two slots. With five pairs, indexes
// 1 then 3 take StartCircle2 and StartCircle5; index 3 used twice takes EndCircle4, then
// EndCircle5.
void MGMatchManager::PrepareCircles(int numberOfStartCircles, int numberOfEndCircles) {
    wyr::Random& random = world().random();
    for (int k = 0; k < numberOfStartCircles; ++k) {
        // Fewer circles or slots than asked for: bring what there is.
        if (circleStartMockList.empty() || startCirclePointMockList.empty()) break;
        selectedCircleNo = random.range(0, count(circleStartMockList));
        wyr::log::info("selected circle no: " + std::to_string(selectedCircleNo));
        ObjectHandle circle = takeAt(circleStartMockList, selectedCircleNo);
        circleStartOnSceneList.push_back(circle);
        ObjectHandle slot =
            takeAt(startCirclePointMockList, random.range(0, count(startCirclePointMockList)));
        PlaceOnSlot(*circle, slot);
        if (k == 0 && !minigameStarted) {
            tutorial->setActive(true);
            tutorial->localPosition = slot->localPosition;
        }
        tutorial->setAsLastSibling();
    }
    for (int k = 0; k < numberOfEndCircles; ++k) {
        // The count asked for can exceed the end circles still waiting: stop when none is left.
        if (circleEndMockList.empty() || endCirclePointMockList.empty()) break;
        int index = selectedCircleNo;
        // The index no longer fits the shorter end list, so a new one is drawn. While start
        // circles wait, the one before it is used, but not below 0: r = 2 takes index 1, r = 0
        // takes 0.
        if (selectedCircleNo >= count(circleEndMockList)) {
            int r = random.range(0, count(circleEndMockList));
            selectedCircleNo = r;
            index = circleStartMockList.empty() ? r : std::max(r - 1, 0);
        }
        ObjectHandle circle = takeAt(circleEndMockList, index);
        circleEndOnSceneList.push_back(circle);
        ObjectHandle slot =
            takeAt(endCirclePointMockList, random.range(0, count(endCirclePointMockList)));
        PlaceOnSlot(*circle, slot);
    }
}

// Gives the two circles of a pair their texts and one shared circleNo, the number CheckMatchState
// compares. The second mock lists still hold the circles already on slots, so PrepareCircles may
// run first.
void MGMatchManager::PrepareQuestions() {
    wyr::Random& random = world().random();
    const int n = count(circleStartList);
    for (int i = 0; i < n && !questionToAskList.empty() && !circleStartMockList2.empty(); ++i) {
        int q = random.range(0, static_cast<int>(questionToAskList.size()));
        // A copy, because after the erase a reference would no longer name this record.
        QuestionMatchSO record = questionToAskList[static_cast<size_t>(q)];
        questionToAskList.erase(questionToAskList.begin() + q);
        int b = random.range(0, count(circleStartMockList2));
        // One index b serves both lists, so they must keep equal length and order.
        MatchCircle& start = circleOf(takeAt(circleStartMockList2, b));
        MatchCircle& end = circleOf(takeAt(circleEndMockList2, b));
        start.circleText->text = record.startText;
        start.circleNo = record.questionNo;
        end.circleText->text = record.endText;
        end.circleNo = record.questionNo;
    }
}

// Calls after the end of the round are ignored, so late input cannot change matchCounter before
// the coins are worked out.
void MGMatchManager::CheckMatchState() {
    if (minigameEnded) return;
    MatchCircle& start = circleOf(startCircle);
    MatchCircle& end = circleOf(endCircle);
    if (start.circleNo == end.circleNo) {
        wyr::GameObject& s = start.gameObject();
        wyr::GameObject& e = end.gameObject();
        // PlaceOnSlot made both circles children of the canvas, so their local positions can be
        // averaged: x of -200 and 300 meet at 50.
        wyr::Vec3 merge{(s.localPosition.x + e.localPosition.x) / 2,
                        (s.localPosition.y + e.localPosition.y) / 2, 0};
        s.setAsLastSibling();
        e.setAsLastSibling();
        for (wyr::GameObject* o : {&s, &e}) {
            wyr::tweenLocalPosition(*o, merge, kMergeTime);
            wyr::tweenLocalRotation(*o, {0, 0, 0}, kMergeTime);
        }
        start.ResetScale();
        end.ResetScale();

        startSequence(RemoveMatchedCircles(0.5f), "RemoveMatchedCircles");
        startSequence(ChangeBgColor(successColor), "ChangeBgColor");
        startSequence(start.ChangeCircleColor(successCircleSprite, successColor),
                      "ChangeCircleColor");
        startSequence(end.ChangeCircleColor(successCircleSprite, successColor),
                      "ChangeCircleColor");
        startSequence(ShowShineEffect(0.15f, merge), "ShowShineEffect");
        wyr::log::info("matched!!!");
        matchCounter += 1;

        if (!circleStartMockList.empty()) {
            startCirclePointMockList.push_back(start.point);
            endCirclePointMockList.push_back(end.point);
            // The pair's slots are already back on the free lists and count here: with three free
            // end slots, 1 to 3 end circles are asked for.
            int n = world().random().range(1, count(endCirclePointMockList) + 1);
            PrepareCircles(1, n);
        }
        // The pair must be off these lists before MatchControl, or it would count as a match still
        // on screen.
        remove(circleStartOnSceneList, startCircle);
        remove(circleEndOnSceneList, endCircle);
        leftCircleNumber -= 1;
        leftText->text = std::to_string(leftCircleNumber) + " left";
        MatchControl();
        ForceToMatch();
    } else {
        startSequence(ChangeBgColor(failColor), "ChangeBgColor");
        startSequence(start.ChangeCircleColor(failCircleSprite, failColor), "ChangeCircleColor");
        startSequence(end.ChangeCircleColor(failCircleSprite, failColor), "ChangeCircleColor");
        wyr::log::info("not matched!!!");
        if (!thereIsMatch) ForceToMatch();
        // Cleared after ForceToMatch, which may need endCircle to find a slot to reuse.
        startCircle = {};
        endCircle = {};
    }
}

// Compares start with end circles until two numbers agree. Starts 3 and 5 against ends 5 and 7: 3
// fails twice, 5 agrees at once, and both breaks stop the search before another comparison resets
// the flag. With one side empty the flag keeps its old value.
void MGMatchManager::MatchControl() {
    if (!circleStartOnSceneList.empty() && !circleEndOnSceneList.empty()) {
        for (const ObjectHandle& s : circleStartOnSceneList) {
            bool found = false;
            for (const ObjectHandle& e : circleEndOnSceneList) {
                if (circleOf(s).circleNo == circleOf(e).circleNo) {
                    thereIsMatch = true;
                    found = true;
                    break;
                }
                thereIsMatch = false;
            }
            if (found) break;
        }
    }
    wyr::log::info("done!!!");
}

// Brings at most one circle, the waiting partner of one on screen. With a free start slot it looks
// for the start circle of a random end circle; otherwise it looks for the end circle of a random
// start circle.
void MGMatchManager::ForceToMatch() {
    if (thereIsMatch) return;
    wyr::log::error("no matching pair on screen: bringing one");
    wyr::Random& random = world().random();
    if (!startCirclePointMockList.empty()) {
        if (!circleEndOnSceneList.empty()) {
            const MatchCircle& end = circleOf(circleEndOnSceneList[static_cast<size_t>(
                random.range(0, count(circleEndOnSceneList)))]);
            for (int i = 0; i < count(circleStartMockList); ++i) {
                if (circleOf(circleStartMockList[static_cast<size_t>(i)]).circleNo != end.circleNo)
                    continue;
                ObjectHandle circle = takeAt(circleStartMockList, i);
                circleStartOnSceneList.push_back(circle);
                ObjectHandle slot = takeAt(startCirclePointMockList,
                                           random.range(0, count(startCirclePointMockList)));
                PlaceOnSlot(*circle, slot);
                break;
            }
        }
    } else if (!circleStartOnSceneList.empty()) {
        const MatchCircle& start = circleOf(circleStartOnSceneList[static_cast<size_t>(
            random.range(0, count(circleStartOnSceneList)))]);
        for (int i = 0; i < count(circleEndMockList); ++i) {
            if (circleOf(circleEndMockList[static_cast<size_t>(i)]).circleNo != start.circleNo)
                continue;
            ObjectHandle slot;
            if (!endCirclePointMockList.empty()) {
                slot =
                    takeAt(endCirclePointMockList, random.range(0, count(endCirclePointMockList)));
            } else if (wyr::GameObject* current = endCircle.get()) {
                // With no free end slot, the slot of the end circle last tried is reused.
                slot = circleOf(current->handle()).point;
                remove(endCirclePointMockList, slot);
            }
            if (!slot) break;  // no slot anywhere to put it on
            // The slot is taken (by the wrong end circle just tried, or by one brought onto the
            // freed slot after a match): that circle goes back to wait, or it would hide the
            // partner brought here and no pair could be matched.
            for (const ObjectHandle& other : std::vector<ObjectHandle>(circleEndOnSceneList))
                if (circleOf(other).point == slot) SendEndCircleBack(other);
            // SendEndCircleBack appends to this list, so i still names the partner.
            ObjectHandle circle = takeAt(circleEndMockList, i);
            circleEndOnSceneList.push_back(circle);
            PlaceOnSlot(*circle, slot);
            break;
        }
    }
    thereIsMatch = true;
}

// circleStartList also holds pairs still waiting, so an empty screen alone does not end the round.
void MGMatchManager::CheckCircleList() {
    if (circleStartList.empty()) {
        minigameEnded = true;
        startSequence(FinishGameEffect(), "FinishGameEffect");
        wyr::log::info("game ended!!!");
    } else {
        wyr::log::info("keep going");
    }
}

// Takes the pair out of the round before the delay and hides it after, leaving time for the merge.
// FinishGameEffect goes through the same lists, so it leaves this pair alone.
wyr::Sequence MGMatchManager::RemoveMatchedCircles(float delayTime) {
    // This match's pair, kept here: a next match within the delay changes the fields.
    ObjectHandle start = startCircle;
    ObjectHandle end = endCircle;
    currrentStartCircle = start;
    currrentEndCircle = end;
    circleOf(start).matched = true;
    circleOf(end).matched = true;
    remove(circleStartList, start);
    remove(circleEndList, end);
    CheckCircleList();
    wyr::WaitSeconds wait{delayTime};
    co_await wait;
    if (wyr::GameObject* s = start.get()) s->setActive(false);
    if (wyr::GameObject* e = end.get()) e->setActive(false);
}

wyr::Sequence MGMatchManager::ChangeBgColor(wyr::Color color) {
    wyr::Ref<wyr::Image> bg = bgImage;
    wyr::tweenColor(*bg, color, kFlashTime);
    wyr::WaitSeconds wait{kFlashTime};
    co_await wait;
    if (wyr::Image* image = bg.get()) wyr::tweenColor(*image, defaultColor, kFlashTime);
}

wyr::Sequence MGMatchManager::ShowShineEffect(float waitTime, wyr::Vec3 pos) {
    ObjectHandle shine = shineEffect;
    wyr::WaitSeconds first{waitTime};
    co_await first;
    shine->localPosition = pos;
    shine->setActive(true);
    // The two waits add up to 0.5 s: after 0.15 s for the merge the shine shows for 0.35 s,
    // matching the delay before the pair is hidden.
    wyr::WaitSeconds second{0.5 - waitTime};
    co_await second;
    shine->setActive(false);
}

void MGMatchManager::update() {
    if (!minigameEnded) Timer();
}

// countdownStep returns true on each call once the time is below 0, so minigameEnded keeps the
// ending from starting again. With 0.01 s left, a 0.02 s frame gives -0.01 and ends the round in
// that frame.
void MGMatchManager::Timer() {
    if (minigames::countdownStep(timerC, timerB, timerText,
                                 static_cast<float>(world().deltaTime())) &&
        !minigameEnded) {
        minigameEnded = true;
        startSequence(FinishGameEffect(), "FinishGameEffect");
    }
}

// Shrinks the timer and the counter, shows the number of matches, then opens the end panel about
// 2.2 s after the start (0.6 + 1.6).
wyr::Sequence MGMatchManager::FinishGameEffect() {
    wyr::tweenScale(*timer, 0, 0.5f);
    wyr::tweenScale(leftText->gameObject(), 0, 0.5f);
    matchLine->setActive(false);
    for (const std::vector<ObjectHandle>* list : {&circleStartList, &circleEndList})
        for (const ObjectHandle& h : *list)
            if (wyr::GameObject* c = h.get()) {
                wyr::tweenScale(*c, 0, 0.5f);
                c->setActive(false);
            }
    wyr::WaitSeconds banner{0.6};
    co_await banner;
    matchText->setActive(true);
    if (auto* label = matchText->child(0)->getComponent<wyr::Text>())
        label->text = std::to_string(matchCounter) + " Match";
    wyr::WaitSeconds panel{1.6};
    co_await panel;
    EndMiniGamePanel* end = endMiniGamePanel->getComponent<EndMiniGamePanel>();
    if (!end)
        throw wyr::MissingReference("MGMatchManager: endMiniGamePanel has no EndMiniGamePanel");
    // Written before makeEndGame, which copies the amount to its label: 5 matches give 100 coins.
    end->collectedMoney = matchCounter * kCoinsPerPair;
    matchText->setActive(false);
    end->makeEndGame();
}
