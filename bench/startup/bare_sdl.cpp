// The yardstick for the game's start and exit: a bare SDL2 program that opens a window like the
// game's, makes an accelerated renderer, opens the sound device as the game does (SDL_mixer, the
// driver SDL_AUDIODRIVER names or SDL's own choice; none is no failure), draws one small SVG,
// presents, says so on stdout, and quits, closing all of it.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: bare_sdl PICTURE.svg\n");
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
    bool sound =
        SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 && Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) == 0;
    SDL_Surface* picture = renderer ? IMG_Load(argv[1]) : nullptr;
    SDL_Texture* texture = picture ? SDL_CreateTextureFromSurface(renderer, picture) : nullptr;
    if (!texture) {
        std::fprintf(stderr, "bare_sdl: %s\n", SDL_GetError());
        return 1;
    }
    SDL_SetRenderDrawColor(renderer, 253, 236, 242, 255);
    SDL_RenderClear(renderer);
    SDL_Rect where{600, 320, picture->w, picture->h};
    SDL_RenderCopy(renderer, texture, nullptr, &where);
    SDL_RenderPresent(renderer);
    std::puts("first frame presented");
    std::fflush(stdout);
    SDL_FreeSurface(picture);
    SDL_DestroyTexture(texture);
    if (sound) Mix_CloseAudio();
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
