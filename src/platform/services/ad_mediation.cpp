/*
 * Plays an ad network inside the game: loads fill after a delay by a random draw, and
 * interstitials and videos appear as full-screen cards made of world objects. A load takes a slot
 * from Idle to Loading, and update() makes it Ready or Idle again; closing an interstitial or
 * video returns its slot to Idle, so the next ad needs a new load. Outcomes of show calls are
 * queued and run at the end of update(), not inside the caller. start() must come first, since
 * loads are ignored until then.
 */
#include "platform/services/ad_mediation.h"

#include <cctype>
#include <cmath>
#include <fstream>

#include "platform/engine/json_file.h"
#include "platform/engine/log.h"
#include "platform/services/attribution.h"
#include "platform/ui/ui.h"

namespace wyr::services {

// An empty string passes only for length 0. The casts are needed because the character tests are
// undefined for negative char values.
bool isToken(const std::string& s, size_t length) {
    if (s.size() != length) return false;
    for (char c : s)
        if (!(std::islower(static_cast<unsigned char>(c)) ||
              std::isdigit(static_cast<unsigned char>(c))))
            return false;
    return true;
}

bool isUuid(const std::string& s) {
    if (s.size() != 36) return false;
    for (size_t i = 0; i < s.size(); ++i) {
        // Dashes follow groups of 8, 4, 4 and 4 digits: index 8, then 8 + 1 + 4 = 13, 18 and 23.
        // The other 32 places take hex digits of either case.
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? s[i] != '-' : !std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
    }
    return true;
}

HouseAdMediation::HouseAdMediation(EventLog& log, HouseAdSettings settings)
    : log_(log), settings_(std::move(settings)) {}

// Fields in extra overwrite base fields of the same name. The default argument is JSON null, which
// is not an object and adds nothing.
void HouseAdMediation::logEvent(const std::string& type, const std::string& format,
                                nlohmann::json extra) {
    nlohmann::json e{{"service", "ads"}, {"type", type}, {"format", format}};
    if (extra.is_object())
        for (auto it = extra.begin(); it != extra.end(); ++it) e[it.key()] = it.value();
    log_.append(std::move(e));
}

void HouseAdMediation::start(const AdConfig& config,
                             std::function<void(bool, const std::string&)> onInitialized) {
    config_ = config;
    started_ = true;
    destroyed_ = false;
    remote_ = nlohmann::json::object();
    if (!settings_.remoteConfigPath.empty()) {
        JsonFile file = readJsonFile(settings_.remoteConfigPath);
        if (file.status == JsonFile::Status::Unusable) {
            log::error("Remote configuration " + file.problem + "; defaults apply");
        } else if (file.status == JsonFile::Status::Ok && !file.value.is_object()) {
            log::error("Remote configuration " + settings_.remoteConfigPath +
                       " is malformed; defaults apply");
        } else if (file.status == JsonFile::Status::Ok) {
            remote_ = std::move(file.value);
        }
    }
    logEvent("start", "sdk");
    onInitialized_ = std::move(onInitialized);
    // The callback does not run here: update() counts these 0.1 seconds down and then calls it.
    // Loads are accepted meanwhile, as started_ is already true.
    initTimer_ = 0.1;
}

// Values that are not strings come back as their JSON text: 5 gives "5" and true gives "true". An
// absent key or a null gives the fallback.
std::string HouseAdMediation::remoteConfigString(const std::string& key,
                                                 const std::string& fallback) const {
    auto it = remote_.find(key);
    if (it == remote_.end()) return fallback;
    if (it->is_string()) return it->get<std::string>();
    if (it->is_null()) return fallback;
    return it->dump();
}

// A slot that is loading, ready or showing is left as it is, so repeated loads neither restart the
// delay nor log another request.
void HouseAdMediation::request(Format f, Slot& s) {
    if (!started_ || s.state == State::Loading || s.state == State::Ready ||
        s.state == State::Showing)
        return;
    s.state = State::Loading;
    s.timer = settings_.fillDelay;
    // Indexed by the Format value, so the order must match the enum; update() has its own copy of
    // this list.
    static const char* names[] = {"interstitial", "rewarded", "banner", "offerwall"};
    logEvent("request", names[static_cast<int>(f)]);
}

void HouseAdMediation::loadInterstitial() {
    request(Format::Interstitial, inter_);
}
void HouseAdMediation::loadRewardedVideo() {
    request(Format::Rewarded, video_);
}
void HouseAdMediation::loadBanner(BannerPosition) {
    request(Format::Banner, banner_);
}
void HouseAdMediation::loadOfferWall() {
    request(Format::OfferWall, offerWall_);
}

void HouseAdMediation::showInterstitial() {
    // One card at a time: a refusal leaves the slot's state alone, so a ready interstitial stays
    // ready while a video is on screen.
    if (inter_.state != State::Ready || showing()) {
        post([this] {
            if (handlers.onInterstitialFailToShow) handlers.onInterstitialFailToShow();
        });
        return;
    }
    inter_.state = State::Showing;
    shownFormat_ = Format::Interstitial;
    shownTag_.clear();
    if (World* w = World::current()) buildOverlay(*w, Format::Interstitial);
    logEvent("show", "interstitial", {{"ecpm", settings_.ecpm}});
    post([this] {
        if (handlers.onInterstitialShow) handlers.onInterstitialShow();
    });
}

void HouseAdMediation::showRewardedVideo(const std::string& tag) {
    if (video_.state != State::Ready || showing()) {
        post([this] {
            if (handlers.onVideoFailToShow) handlers.onVideoFailToShow();
        });
        return;
    }
    video_.state = State::Showing;
    shownFormat_ = Format::Rewarded;
    shownTag_ = tag;
    // Cleared for each video; otherwise one closed early after a completed one would be logged as
    // completed.
    rewardGiven_ = false;
    if (World* w = World::current()) buildOverlay(*w, Format::Rewarded);
    logEvent("show", "rewarded", {{"tag", tag}, {"ecpm", settings_.ecpm}});
    post([this] {
        if (handlers.onVideoShow) handlers.onVideoShow();
    });
}

// Showing does not use the banner up: the slot stays Ready, so later loads are ignored. No handler
// is called, whether the banner is ready or not.
void HouseAdMediation::showBanner() {
    if (banner_.state != State::Ready) return;
    bannerVisible_ = true;
    logEvent("show", "banner");
}

void HouseAdMediation::hideBanner() {
    bannerVisible_ = false;
}

// No card is built: the slot is used up at once and the dismissal is posted as if the player had
// closed the wall. When it is not ready, nothing is reported.
void HouseAdMediation::showOfferWall() {
    if (offerWall_.state != State::Ready) return;
    offerWall_.state = State::Idle;
    logEvent("show", "offerwall");
    post([this] {
        if (handlers.onOfferWallDismiss) handlers.onOfferWallDismiss();
    });
}

void HouseAdMediation::spendVirtualCurrency() {
    post([this] {
        if (handlers.onVirtualCurrencySpent) handlers.onVirtualCurrencySpent("house", "coins", 0);
    });
}

void HouseAdMediation::startTestSuite(const std::vector<std::string>& zones) {
    std::string list;
    for (auto& z : zones) list += (list.empty() ? "" : ", ") + z;
    log::info("house ads test suite for zones: " + list);
}

void HouseAdMediation::destroy() {
    // Done first so that a card on screen is removed and its dismissal queued; the queue is kept,
    // and a later update() still delivers it.
    closeShownAd();
    destroyed_ = true;
    started_ = false;
}

// Builds the card and restarts its clock. The three handles stored here are how update() and
// finishShow() find the countdown, button and canvas again. The click callback holds a pointer to
// this service, which must therefore outlive the canvas.
void HouseAdMediation::buildOverlay(World& world, Format f) {
    bool rewarded = f == Format::Rewarded;
    GameObject& canvas = createCanvas(world, rewarded ? "RewardedAd" : "InterstitialAd", 1000);
    auto add = [&](const char* name, Vec2 pos, Vec2 size) -> GameObject& {
        GameObject& o = world.createObject(name, &canvas);
        o.setAnchoredPosition(pos);
        o.size = size;
        return o;
    };
    Image& bg = add("AdCard", {0, 0}, {kCanvasWidth, kCanvasHeight}).addComponent<Image>();
    bg.sprite = "ad_card";  // takes every touch: nothing under the ad reacts
    auto text = [&](const char* name, std::string s, Vec2 pos, float size, Color c) -> Text& {
        Text& t = add(name, pos, {900, 300}).addComponent<Text>();
        t.text = std::move(s);
        t.fontSize = size;
        t.bold = true;
        t.color = c;
        return t;
    };
    Color white{1, 1, 1, 1}, ink = Color::hex(0x2B2D42);
    text("AdTitle", rewarded ? "Reward video" : "A word from us", {0, 760}, 84, white);
    text("AdBody",
         rewarded ? "Thanks for watching!\nYour reward unlocks when\nthe countdown ends."
                  : "Enjoying Would You Rather?\nTell a friend and compare\nyour answers!",
         {0, 120}, 60, ink);
    countdownText_ = text("AdCountdown", "", {0, -520}, 72, ink).gameObject().handle();
    GameObject& close = add("AdCloseButton", {440, 1060}, {140, 140});
    close.addComponent<Image>().sprite = "button_round";
    GameObject& icon = world.createObject("Icon", &close);
    icon.size = {80, 80};
    auto& ic = icon.addComponent<Image>();
    ic.sprite = "icon_close";
    ic.raycastTarget = false;
    close.addComponent<Button>().onClick.add([this] { closeShownAd(); }, "AdCloseButton");
    close.setActive(rewarded);  // an interstitial's close button waits for its countdown
    closeButton_ = close.handle();
    overlay_ = canvas.handle();
    shownTime_ = 0;
}

// A video closed at 2 of 5 seconds still has rewardGiven_ false, so it is logged as not completed
// and onVideoComplete is not called. Interstitials do not use the flag.
void HouseAdMediation::closeShownAd() {
    if (!showing()) return;
    bool completed = rewardGiven_;
    finishShow(completed);
}

void HouseAdMediation::finishShow(bool completed) {
    // The canvas may already be gone with its scene, but the slot and handles still have to be
    // reset. Clearing the handles lets a dismiss handler show another ad.
    if (GameObject* o = overlay_.get()) o->world().destroy(*o);
    overlay_ = closeButton_ = countdownText_ = {};
    if (shownFormat_ == Format::Interstitial) {
        inter_.state = State::Idle;
        logEvent("dismiss", "interstitial");
        post([this] {
            if (handlers.onInterstitialDismiss) handlers.onInterstitialDismiss();
            if (handlers.onInterstitialStatusChange) handlers.onInterstitialStatusChange("idle");
        });
    } else {
        video_.state = State::Idle;
        logEvent("dismiss", "rewarded", {{"tag", shownTag_}, {"completed", completed}});
        post([this] {
            if (handlers.onVideoDismiss) handlers.onVideoDismiss();
            if (handlers.onVideoStatusChange) handlers.onVideoStatusChange("idle");
        });
    }
}

void HouseAdMediation::update(World& world, double dt) {
    world_ = &world;
    if (initTimer_ >= 0 && !paused_) {
        initTimer_ -= dt;
        if (initTimer_ < 0) {
            // Called on a copy, so a callback that calls start() can replace onInitialized_ while
            // it runs. The timer is now below zero, which keeps this from firing again until the
            // next start().
            auto fn = onInitialized_;
            if (fn) World::guarded("ad mediation start-up", [&] { fn(true, ""); });
        }
    }
    if (started_ && !paused_) {
        struct Entry {
            Slot* slot;
            Format format;
        };
        for (Entry e : {Entry{&inter_, Format::Interstitial}, Entry{&video_, Format::Rewarded},
                        Entry{&banner_, Format::Banner}, Entry{&offerWall_, Format::OfferWall}}) {
            Slot& s = *e.slot;
            if (s.state != State::Loading) continue;
            s.timer -= dt;
            if (s.timer > 0) continue;
            // A draw of 0.4 fills at a rate of 0.5 but not at 0.3. The state is set before the
            // handler runs, so a ready handler can show the ad and a fail handler can load again.
            bool fill = world.random().value() < settings_.fillRate;
            s.state = fill ? State::Ready : State::Idle;
            double ecpm = settings_.ecpm;
            static const char* names[] = {"interstitial", "rewarded", "banner", "offerwall"};
            logEvent(fill ? "ready" : "nofill", names[static_cast<int>(e.format)]);
            World::guarded("ad handler", [&] {
                switch (e.format) {
                    case Format::Interstitial:
                        if (fill && handlers.onInterstitialReady)
                            handlers.onInterstitialReady("house", ecpm);
                        if (!fill && handlers.onInterstitialFail)
                            handlers.onInterstitialFail("no fill");
                        break;
                    case Format::Rewarded:
                        if (fill && handlers.onVideoReady) handlers.onVideoReady("house", ecpm);
                        if (!fill && handlers.onVideoFail) handlers.onVideoFail("no fill");
                        break;
                    case Format::Banner:
                        if (fill && handlers.onBannerReady) handlers.onBannerReady("house", ecpm);
                        if (!fill && handlers.onBannerFail) handlers.onBannerFail("no fill");
                        break;
                    case Format::OfferWall:
                        if (fill && handlers.onOfferWallReady)
                            handlers.onOfferWallReady("house", ecpm);
                        if (!fill && handlers.onOfferWallFail) handlers.onOfferWallFail("no fill");
                        break;
                }
            });
        }
    }
    if (showing()) {
        if (!overlay_.get()) {
            finishShow(rewardGiven_);  // the scene went away under the ad
        } else {
            shownTime_ += dt;
            Text* t = countdownText_.get() ? countdownText_->getComponent<Text>() : nullptr;
            if (shownFormat_ == Format::Interstitial) {
                // Rounded up below, so 2.8 seconds left reads 3, and the text goes blank at zero.
                // Running out only reveals the button; the card stays until it is closed.
                double left = settings_.interstitialCountdown - shownTime_;
                if (t)
                    t->text = left > 0
                                  ? "Close in " + std::to_string(static_cast<int>(std::ceil(left)))
                                  : "";
                if (left <= 0)
                    if (GameObject* c = closeButton_.get()) c->setActive(true);
            } else {
                double left = settings_.rewardedSeconds - shownTime_;
                if (t)
                    t->text = left > 0
                                  ? "Reward in " + std::to_string(static_cast<int>(std::ceil(left)))
                                  : "";
                // The video ends by itself here. onVideoComplete runs at once while finishShow()
                // queues the dismissal, so the game hears of the reward before the close.
                if (left <= 0 && !rewardGiven_) {
                    rewardGiven_ = true;
                    logEvent("complete", "rewarded", {{"tag", shownTag_}});
                    World::guarded("ad handler", [&] {
                        if (handlers.onVideoComplete) handlers.onVideoComplete();
                    });
                    finishShow(true);
                }
            }
        }
    }
    // Taken out of the member first, because handlers may call show methods that post more; those
    // wait for the next update() instead of changing the vector being walked.
    auto pending = std::move(pending_);
    pending_.clear();
    for (auto& fn : pending) World::guarded("ad handler", fn);
}

// A service the world lacks is skipped. Attribution goes first, so its callbacks run before the ad
// handlers of the same step.
void ServicesSystem::step(World& world, double dt) {
    if (auto* a = world.service<Attribution>()) a->update();
    if (auto* m = world.service<AdMediation>()) m->update(world, dt);
}

}  // namespace wyr::services
