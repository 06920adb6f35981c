#pragma once
// The fortune cookie that closes a won sixth-sense II game: three taps crack it, crack it more
// and break it; the fortune fades in and the shared end panel opens 5 s after the third tap.
//
// Wiring (scene builder): on the cookie's object, which carries its Image (the tap target) and a
// Button bound to "Click". cookies[0] and [1] are the looks after the first and second tap;
// text carries a FadeGroup (built fully transparent) whose SECOND CHILD holds the message Text;
// cookiesMessage are the fortunes.
#include <string>
#include <vector>

#include "minigames/sixth_sense/SixthSenseII.h"
#include "platform/engine/world.h"

class Cookie : public wyr::Component {
    WYR_CLASS(Cookie)
  public:
    std::vector<std::string> cookies;
    wyr::Ref<SixthSenseII> sixthSenseIı;  // the last letter is a dotless i (U+0131)
    wyr::ObjectHandle text;
    int C = 0;
    std::vector<std::string> cookiesMessage;

    void Click();
    void CookieMessage();
    wyr::Sequence ShowEndMiniGamePanel();

  protected:
    void start() override;
};
