#pragma once
// Internal to platform/audio: SDL2_mixer loaded at run time instead of linked. Linked, it and the
// codec libraries it needs (FluidSynth with GLib, JACK, libsndfile, ...) were loaded and bound
// before main, and sat in the global symbol scope that every later library load (the GL driver's
// among them) searches. Loaded here, on a worker after the window's first frame, it costs the
// start-up nothing, and a machine without it runs silent instead of not starting.
#include <memory>
#include <string>

namespace wyr::audio {

struct MixerLibrary;  // the functions the back end calls: platform/audio/mixer_functions.h

// The shared object's name, as SDL2_mixer 2.x installs it.
inline constexpr const char* kMixerSoname = "libSDL2_mixer-2.0.so.0";

// Opens `soname` and looks up every function; null with `why` set (the loader's message, or the
// missing function) when that fails. Once loaded, it stays loaded for the rest of the process.
std::shared_ptr<const MixerLibrary> loadMixerLibrary(const char* soname, std::string& why);

// SDL2_mixer for this process, loaded on first use and kept; later calls wait for the first and
// get its result. Safe on any thread.
const MixerLibrary* mixerLibrary(std::string& why);

}  // namespace wyr::audio
