#pragma once
// Haptics service: play a pattern of a kind, and a global on/off switch. On desktop it records
// and logs the patterns it would play.
#include <string_view>
#include <vector>

namespace wyr::services {

// Pattern kinds, numbered as the game stores them.
enum class HapticType {
    Selection = 0,
    Success,
    Warning,
    Failure,
    LightImpact,
    MediumImpact,
    HeavyImpact,
    RigidImpact,
    SoftImpact,
    None
};
std::string_view toString(HapticType t);

class Haptics {
  public:
    virtual ~Haptics() = default;
    // No fallback to a plain vibration, no controller rumble; ignored while switched off.
    virtual void play(HapticType type) = 0;
    virtual void setEnabled(bool on) = 0;
    virtual bool enabled() const = 0;
};

// Desktop: logs "haptic: <kind>" for every pattern it would play (while on) and keeps a record.
class RecordingHaptics final : public Haptics {
  public:
    void play(HapticType type) override;
    void setEnabled(bool on) override { enabled_ = on; }
    bool enabled() const override { return enabled_; }
    const std::vector<HapticType>& played() const { return played_; }  // felt
    const std::vector<HapticType>& requested() const { return requested_; }

  private:
    bool enabled_ = true;
    std::vector<HapticType> played_, requested_;
};

}  // namespace wyr::services
