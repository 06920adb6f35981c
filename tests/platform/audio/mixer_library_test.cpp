// SDL2_mixer is loaded at run time: every function the back end calls is found in the real
// library, and a machine without it (or with something else under its name) runs silent with one
// warning instead of not starting.
#include "platform/audio/mixer_library.h"

#include <gtest/gtest.h>

#include "platform/audio/mixer.h"
#include "platform/audio/sdl_backend.h"
#include "platform/engine/log.h"

namespace wyr::audio {
namespace {

TEST(MixerLibrary, BindsEveryFunctionOfTheInstalledLibrary) {
    std::string why;
    auto library = loadMixerLibrary(kMixerSoname, why);
    ASSERT_TRUE(library) << why;
    EXPECT_TRUE(why.empty()) << why;
    // The process-wide one is the same library, loaded once.
    const MixerLibrary* shared = mixerLibrary(why);
    ASSERT_TRUE(shared) << why;
    EXPECT_EQ(shared, mixerLibrary(why));
}

TEST(MixerLibrary, SaysWhyWhenTheLibraryOrOneOfItsFunctionsIsMissing) {
    struct Case {
        const char* soname;
        const char* reason;  // in the message
    } cases[] = {
        {"libSDL2_mixer-no-such-version.so.0", "libSDL2_mixer-no-such-version.so.0"},
        // SDL itself loads, but has none of the mixer's functions.
        {"libSDL2-2.0.so.0", "no Mix_OpenAudio in it"},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_FALSE(loadMixerLibrary(c.soname, why)) << c.soname;
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.soname << ": " << why;
    }
}

TEST(MixerLibrary, WithoutTheLibraryTheMixerRunsSilentWithOneWarning) {
    LogCapture log;
    auto mixer = openMixer(nullptr, "libSDL2_mixer-2.0.so.0: cannot open shared object file");
    EXPECT_EQ(mixer->backendName(), "null");
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, LogLevel::Warning);
    EXPECT_EQ(log.lines()[0].text,
              "audio: SDL_mixer cannot be loaded (libSDL2_mixer-2.0.so.0: cannot open shared object "
              "file); running silent (null back end)");
    // Still a mixer: voices start, keep time and end.
    auto clip = std::make_shared<Clip>();
    clip->samples.assign(441, 0);
    const VoiceId v = mixer->play(clip, Group::SFX, 1.f, 1.f, false);
    EXPECT_TRUE(mixer->isPlaying(v));
    mixer->update(0.02);
    EXPECT_FALSE(mixer->isPlaying(v));
}

}  // namespace
}  // namespace wyr::audio
