// The yardstick for the game's start, exit and frames: a minimal SDL2 program that opens nothing it
// does not need. It starts SDL's video, opens a window like the game's, makes an accelerated
// renderer, draws one small SVG, presents, says so on stdout and quits, closing all of it.
//
//   bare_sdl PICTURE.svg                    start, one frame, quit
//   bare_sdl PICTURE.svg --loop SECONDS FPS  then presents a frame FPS times a second, as a game
//                                            loop that draws every frame does
//   bare_sdl PICTURE.svg --still SECONDS     then waits for events, drawing only when one comes
// The two last say at the end how many frames they presented.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void draw(SDL_Renderer* renderer, SDL_Texture* texture, int w, int h, int frame) {
    SDL_SetRenderDrawColor(renderer, 253, 236, 242, 255);
    SDL_RenderClear(renderer);
    SDL_Rect where{600 + frame % 40, 320, w, h};
    SDL_RenderCopy(renderer, texture, nullptr, &where);
    SDL_RenderPresent(renderer);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: bare_sdl PICTURE.svg [--loop SECONDS FPS | --still SECONDS]\n");
        return 2;
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "bare_sdl: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720,
                                          SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_Renderer* renderer =
        window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC)
               : nullptr;
    SDL_Surface* picture = renderer ? IMG_Load(argv[1]) : nullptr;
    SDL_Texture* texture = picture ? SDL_CreateTextureFromSurface(renderer, picture) : nullptr;
    if (!texture) {
        std::fprintf(stderr, "bare_sdl: %s\n", SDL_GetError());
        return 1;
    }
    const int w = picture->w, h = picture->h;
    SDL_FreeSurface(picture);
    draw(renderer, texture, w, h, 0);
    std::puts("first frame presented");
    std::fflush(stdout);
    if (argc > 2) {
        const double seconds = std::atof(argv[3]);
        const bool loop = std::strcmp(argv[2], "--loop") == 0;
        const double fps = loop && argc == 5 ? std::atof(argv[4]) : 60;
        const Uint64 start = SDL_GetPerformanceCounter(), rate = SDL_GetPerformanceFrequency();
        auto since = [&] { return static_cast<double>(SDL_GetPerformanceCounter() - start) / rate; };
        int frames = 1;
        for (double next = 0; since() < seconds;) {
            SDL_Event ev;
            if (loop) {
                while (SDL_PollEvent(&ev)) {
                }
                next += 1 / fps;
                if (double rest = next - since(); rest > 0) SDL_Delay(static_cast<Uint32>(rest * 1000));
                draw(renderer, texture, w, h, frames++);
            } else if (SDL_WaitEventTimeout(&ev, static_cast<int>((seconds - since()) * 1000) + 1)) {
                while (SDL_PollEvent(&ev)) {
                }
                draw(renderer, texture, w, h, frames++);
            }
        }
        std::printf("frames presented: %d\n", frames);
    }
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    IMG_Quit();
    SDL_Quit();
    return 0;
}
