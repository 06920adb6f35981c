#pragma once
// The matching game: prepares the pairs of one category, brings circles onto the slots of two
// sides a few at a time, judges a release, keeps a matching pair on screen, runs the countdown,
// and ends on the end panel with 20 coins a matched pair.
//
// Wiring (scene builder): the fields marked configuration below; the circle templates make an
// object with a MatchCircle (its side set) whose four input operations are bound; circles are
// created named StartCircleK / EndCircleK (K from 1, in creation order: the K-th of each form one
// pair). Slots are objects whose parent is `canvas` (the circles are re-parented there, and the
// hint hand takes a slot's local position); `canvas` left empty is the scene's first canvas.
// timerC is the countdown's start value.
#include <string>
#include <vector>

#include "core/Singleton.h"
#include "minigames/matching/QuestionMatchSO.h"
#include "platform/ui/ui.h"

class MGMatchManager : public Singleton<MGMatchManager> {
    WYR_CLASS(MGMatchManager)
  public:
    QuestionMatchTitleType selectedTitle = QuestionMatchTitleType::FamousCouples;
    int numberOfQuestions = 25;
    bool thereIsMatch = true;
    std::vector<QuestionMatchSO> questions;  // configuration
    std::vector<QuestionMatchSO> questionList;
    std::vector<QuestionMatchSO> questionToAskList;
    std::vector<wyr::ObjectHandle> startCirclePointList;  // configuration
    std::vector<wyr::ObjectHandle> endCirclePointList;    // configuration
    wyr::World::Template startCircleTemplate;             // configuration
    wyr::World::Template endCircleTemplate;               // configuration
    wyr::ObjectHandle startCirlceSpawnPoint;              // configuration
    wyr::ObjectHandle endCirlceSpawnPoint;                // configuration
    std::vector<wyr::ObjectHandle> circleStartList;
    std::vector<wyr::ObjectHandle> circleEndList;
    std::vector<wyr::ObjectHandle> circleStartOnSceneList;
    std::vector<wyr::ObjectHandle> circleEndOnSceneList;
    wyr::ObjectHandle startCircle;
    wyr::ObjectHandle endCircle;
    std::vector<wyr::ObjectHandle> circleStartMockList;
    std::vector<wyr::ObjectHandle> circleStartMockList2;
    std::vector<wyr::ObjectHandle> circleEndMockList;
    std::vector<wyr::ObjectHandle> circleEndMockList2;
    std::vector<wyr::ObjectHandle> startCirclePointMockList;
    std::vector<wyr::ObjectHandle> endCirclePointMockList;
    wyr::Ref<wyr::Text> leftText;
    wyr::Ref<wyr::Image> bgImage;
    wyr::Color defaultColor, failColor, successColor;                        // configuration
    std::string defaultCircleSprite, failCircleSprite, successCircleSprite;  // configuration
    wyr::ObjectHandle shineEffect;                                           // configuration
    wyr::ObjectHandle endMiniGamePanel;                                      // configuration
    wyr::ObjectHandle matchText;
    wyr::ObjectHandle matchLine;  // configuration
    wyr::ObjectHandle tutorial;   // configuration
    wyr::Ref<wyr::Text> moneyText;
    wyr::ObjectHandle timer;
    wyr::Ref<wyr::Text> timerText;
    float timerC = 10;
    bool minigameStarted = false;
    wyr::ObjectHandle canvas;  // where circles go onto their slots; configuration

    void CheckMatchState();
    void PrepareCircles(int numberOfStartCircles, int numberOfEndCircles);
    void PrepareQuestions();
    void MatchControl();
    void ForceToMatch();
    void CheckCircleList();
    void Timer();
    wyr::Sequence RemoveMatchedCircles(float delayTime);
    wyr::Sequence ChangeBgColor(wyr::Color color);
    wyr::Sequence ShowShineEffect(float waitTime, wyr::Vec3 pos);
    wyr::Sequence FinishGameEffect();

    // Read-outs for tests and the QA trace.
    int MatchCount() const { return matchCounter; }
    int LeftCount() const { return leftCircleNumber; }
    bool Ended() const { return minigameEnded; }

  protected:
    void start() override;
    void update() override;

  private:
    void PlaceOnSlot(wyr::GameObject& circle, wyr::ObjectHandle slot);
    void SendEndCircleBack(const wyr::ObjectHandle& circle);
    wyr::GameObject& Canvas();
    bool timerB = true;
    int leftCircleNumber = 0;
    wyr::ObjectHandle currrentStartCircle, currrentEndCircle;
    int selectedCircleNo = 0;
    bool minigameEnded = false;
    int matchCounter = 0;
    QuestionMatchTitleType randTitle = QuestionMatchTitleType::FamousCouples;
};
