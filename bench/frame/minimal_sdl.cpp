// The baseline for start-up time and memory: the least an SDL program does to show a frame
// (video, a 450 x 975 window, an accelerated renderer, one clear and present). Built on its own
// by scripts/bench-frame with -DWYR_MINIMAL_SDL_MAIN; in bench_frame it compiles to nothing.
#ifdef WYR_MINIMAL_SDL_MAIN
#include <SDL.h>

#include <cstdio>

int main(int, char**) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* w =
        SDL_CreateWindow("minimal", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 450, 975, 0);
    SDL_Renderer* r = w ? SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    if (!r) return 1;
    SDL_SetRenderDrawColor(r, 123, 92, 250, 255);
    SDL_RenderClear(r);
    SDL_RenderPresent(r);
    std::puts("first frame presented");
    std::fflush(stdout);
    SDL_DestroyRenderer(r);
    SDL_DestroyWindow(w);
    SDL_Quit();
    return 0;
}
#endif
