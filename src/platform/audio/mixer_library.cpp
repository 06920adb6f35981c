/*
 * Fills a table of SDL2_mixer function pointers from a library opened at run time, and keeps one
 * such table for the whole process. A table is handed out only when every lookup succeeded, so
 * callers check the one pointer and not each function.
 */
#include "platform/audio/mixer_library.h"

#include <mutex>

#include "platform/audio/mixer_functions.h"
#include "platform/engine/shared_library.h"

namespace wyr::audio {

using shared_library::bind;

std::shared_ptr<const MixerLibrary> loadMixerLibrary(const char* soname, std::string& why) {
    void* lib = shared_library::open(soname, why);
    if (!lib) return nullptr;
    auto m = std::make_unique<MixerLibrary>();
    // The &= below does not short-circuit, so the remaining names are still looked up after one
    // fails.
    bool ok = bind(lib, "Mix_OpenAudio", m->OpenAudio, why);
    ok &= bind(lib, "Mix_CloseAudio", m->CloseAudio, why);
    ok &= bind(lib, "Mix_QuerySpec", m->QuerySpec, why);
    ok &= bind(lib, "Mix_AllocateChannels", m->AllocateChannels, why);
    ok &= bind(lib, "Mix_PlayChannelTimed", m->PlayChannelTimed, why);
    ok &= bind(lib, "Mix_HaltChannel", m->HaltChannel, why);
    ok &= bind(lib, "Mix_Playing", m->Playing, why);
    ok &= bind(lib, "Mix_Volume", m->Volume, why);
    ok &= bind(lib, "Mix_GetChunk", m->GetChunk, why);
    ok &= bind(lib, "Mix_FreeChunk", m->FreeChunk, why);
    ok &= bind(lib, "Mix_LoadMUS", m->LoadMUS, why);
    ok &= bind(lib, "Mix_FreeMusic", m->FreeMusic, why);
    ok &= bind(lib, "Mix_PlayMusic", m->PlayMusic, why);
    ok &= bind(lib, "Mix_HaltMusic", m->HaltMusic, why);
    ok &= bind(lib, "Mix_PlayingMusic", m->PlayingMusic, why);
    ok &= bind(lib, "Mix_VolumeMusic", m->VolumeMusic, why);
    if (!ok) {
        shared_library::giveUp(lib, soname, why);
        return nullptr;
    }
    return m;
}

// The first call's outcome is final: a failed load is not retried, and its reason is kept in a
// static so later callers get it too. The static owns the table, so callers must not delete the
// pointer.
const MixerLibrary* mixerLibrary(std::string& why) {
    static std::once_flag once;
    static std::shared_ptr<const MixerLibrary> library;
    static std::string failure;
    std::call_once(once, [] { library = loadMixerLibrary(kMixerSoname, failure); });
    why = failure;
    return library.get();
}

}  // namespace wyr::audio
