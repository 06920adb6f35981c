#pragma once
// Internal to platform/audio: the SDL2_mixer back end. Kept out of mixer.h so that header stays
// free of SDL and of back-end details.
#include <memory>
#include <string>

#include "platform/audio/mixer.h"

namespace wyr::audio {

struct MixerLibrary;

// Opens the device through `library` (falling back to SDL's dummy driver); null when neither
// works or there is no library (`missing` then says why). `line` is set to the one log line
// describing the outcome either way; fellBack tells whether the device or the library failed.
std::unique_ptr<Backend> openSdlBackend(const MixerLibrary* library, const std::string& missing,
                                        std::string& line, bool& fellBack);

// Mixer::open on the given library: the back end above, its line logged (a warning when it fell
// back), the null back end when there is none.
std::unique_ptr<Mixer> openMixer(const MixerLibrary* library, const std::string& missing);

}  // namespace wyr::audio
