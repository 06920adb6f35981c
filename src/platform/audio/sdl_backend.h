#pragma once
// Internal to platform/audio: the SDL2_mixer back end. Kept out of mixer.h so that header stays
// free of SDL and of back-end details.
#include <memory>
#include <string>

#include "platform/audio/mixer.h"

namespace wyr::audio {

// Opens the device (falling back to SDL's dummy driver); null when neither works. `line` is set
// to the one log line describing the outcome either way; fellBack tells whether the device failed.
std::unique_ptr<Backend> openSdlBackend(std::string& line, bool& fellBack);

}  // namespace wyr::audio
