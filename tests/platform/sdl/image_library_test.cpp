// SDL2_image is loaded at run time: both functions the game calls are found in the real library,
// and a library that cannot be loaded (or something else under its name) is named with the reason.
#include "platform/sdl/image_library.h"

#include <gtest/gtest.h>

#include <string>

namespace wyr::sdl {
namespace {

TEST(ImageLibrary, BindsEveryFunctionOfTheInstalledLibraryAndRasterisesThroughIt) {
    std::string why;
    auto library = loadImageLibrary(kImageSoname, why);
    ASSERT_TRUE(library) << why;
    EXPECT_TRUE(why.empty()) << why;
    // The process-wide one is the same library, loaded once.
    const ImageLibrary* shared = imageLibrary(why);
    ASSERT_TRUE(shared) << why;
    EXPECT_EQ(shared, imageLibrary(why));
    const std::string svg =
        "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='20'>"
        "<rect width='10' height='20' fill='#ff0000'/></svg>";
    SDL_RWops* src = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
    SDL_Surface* s = loadSizedSvg(src, 30, 0);
    SDL_RWclose(src);
    ASSERT_TRUE(s) << SDL_GetError();
    EXPECT_EQ(s->w, 30);
    EXPECT_EQ(s->h, 60);
    SDL_FreeSurface(s);
}

TEST(ImageLibrary, SaysWhyWhenTheLibraryOrOneOfItsFunctionsIsMissing) {
    struct Case {
        const char* soname;
        const char* reason;  // in the message
    } cases[] = {
        {"libSDL2_image-no-such-version.so.0", "libSDL2_image-no-such-version.so.0"},
        // SDL itself loads, but has none of SDL_image's functions.
        {"libSDL2-2.0.so.0", "no IMG_LoadSizedSVG_RW in it"},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_FALSE(loadImageLibrary(c.soname, why)) << c.soname;
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.soname << ": " << why;
    }
}

}  // namespace
}  // namespace wyr::sdl
