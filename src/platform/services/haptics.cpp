/*
 * Logs the patterns that would be felt and keeps them apart from those merely requested.
 */
#include "platform/services/haptics.h"

#include <string>

#include "platform/engine/log.h"

namespace wyr::services {

std::string_view toString(HapticType t) {
    // Indexed by the enum value, so the order must match: 4 is "light impact".
    static constexpr std::string_view names[] = {
        "selection",     "success",      "warning",      "failure",     "light impact",
        "medium impact", "heavy impact", "rigid impact", "soft impact", "none"};
    auto i = static_cast<int>(t);
    return i >= 0 && i < 10 ? names[i] : "unknown";
}

void RecordingHaptics::play(HapticType type) {
    // Recorded before the check, so requests made while off count too.
    requested_.push_back(type);
    if (!enabled_ || type == HapticType::None) return;
    played_.push_back(type);
    log::info("haptic: " + std::string(toString(type)));
}

}  // namespace wyr::services
