/*
 * Maps progression statuses, ad actions and ad types to lower-case labels; the returned views
 * point at string literals, so they stay valid for the whole run.
 */
#include "platform/services/analytics.h"

namespace wyr::services {

std::string_view toString(ProgressionStatus s) {
    switch (s) {
        case ProgressionStatus::Start:
            return "start";
        case ProgressionStatus::Complete:
            return "complete";
        case ProgressionStatus::Fail:
            return "fail";
    }
    // Reached by a value outside the enum, such as a cast integer. Leaving out a default label
    // lets compilers warn when a new enumerator has no case.
    return "?";
}

std::string_view toString(AdAction a) {
    switch (a) {
        case AdAction::Show:
            return "show";
        case AdAction::FailedShow:
            return "failed show";
        case AdAction::Clicked:
            return "clicked";
        case AdAction::RewardReceived:
            return "reward received";
        case AdAction::Request:
            return "request";
        case AdAction::Loaded:
            return "loaded";
    }
    return "?";
}

std::string_view toString(AdType t) {
    switch (t) {
        case AdType::Interstitial:
            return "interstitial";
        case AdType::RewardedVideo:
            return "rewarded video";
        case AdType::Banner:
            return "banner";
        case AdType::OfferWall:
            return "offer wall";
    }
    return "?";
}

}  // namespace wyr::services
