// Any bytes as an art file and as a sound, through the game's real loaders with their bounds: as
// an SVG and as a PNG made into a picture by the picture maker, drawn by SDL's software renderer
// the way a frame draws a sprite (at a place, size and turn the bytes choose, often far larger
// than the output), and as a clip checked and decoded by SDL_mixer. A file may be refused or fail
// to decode; it must never crash, hang or leave a sanitizer report.
#include "engine/sdl/pictures.h"
#include "engine/sdl/quad.h"
#include "engine/sdl/sound_bounds.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

struct Setup {
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("dollroom_fuzz_media_" + std::to_string(::getpid()));
    std::unique_ptr<engine::PictureMaker> maker;
    SDL_Surface* target = nullptr;
    SDL_Renderer* renderer = nullptr;
    bool sound = false;
    Setup() {
        std::filesystem::create_directories(dir);
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
        sound = SDL_Init(SDL_INIT_AUDIO) == 0 && Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 128) == 0;
        maker = engine::PictureMaker::make(dir.string(), 0);
        target = SDL_CreateRGBSurfaceWithFormat(0, 1280, 720, 32, SDL_PIXELFORMAT_RGBA32);
        renderer = SDL_CreateSoftwareRenderer(target);
    }
    ~Setup() {
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(target);
        std::filesystem::remove_all(dir);
    }
};

void write(const std::filesystem::path& file, const std::uint8_t* data, std::size_t size) {
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// The picture drawn at a place, size and turn taken from the input's first bytes.
void draw(Setup& s, SDL_Surface* picture, const std::uint8_t* data, std::size_t size) {
    SDL_Texture* texture = SDL_CreateTextureFromSurface(s.renderer, picture);
    SDL_FreeSurface(picture);
    if (!texture) return;
    auto byte = [&](std::size_t i) { return i < size ? data[i] : std::uint8_t{0}; };
    float width = 1.0f + static_cast<float>(byte(0)) * 40.0f,
          height = 1.0f + static_cast<float>(byte(1)) * 40.0f;
    float x = static_cast<float>(byte(2)) * 8.0f - 400.0f, y = static_cast<float>(byte(3)) * 6.0f - 400.0f;
    float turn = static_cast<float>(byte(4)) * 6.2832f / 256.0f;
    static const float us[4] = {0, 1, 1, 0}, vs[4] = {0, 0, 1, 1};
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i) {
        float dx = (us[i] - 0.5f) * width, dy = (vs[i] - 0.5f) * height;
        v[i].position = {x + dx * std::cos(turn) - dy * std::sin(turn),
                         y + dx * std::sin(turn) + dy * std::cos(turn)};
        v[i].color = {255, 255, 255, 255};
        v[i].tex_coord = {us[i], vs[i]};
    }
    SDL_RenderClear(s.renderer);
    engine::draw_quad(s.renderer, texture, v, {1280, 720}, true);
    SDL_RenderPresent(s.renderer);
    SDL_DestroyTexture(texture);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Setup s;
    for (const char* name : {"in.svg", "in.png"}) {
        write(s.dir / name, data, size);
        // SVGs at a size the bytes choose, up to 2040 pixels: large ones are what the software
        // renderer's sums overflowed with.
        float side = 8.0f + 16.0f * static_cast<float>(size ? data[size - 1] % 128 : 0);
        engine::PictureKey key = engine::picture_key(name, side);
        std::string error;
        if (SDL_Surface* picture = s.maker->take(key, error)) draw(s, picture, data, size);
        s.maker->forget();
    }
    std::string clip = (s.dir / "in.wav").string();
    write(clip, data, size);
    if (s.sound && engine::sound_problem(clip).empty())
        if (SDL_RWops* rw = SDL_RWFromFile(clip.c_str(), "rb"))
            if (Mix_Chunk* chunk = Mix_LoadWAV_RW(rw, 1)) Mix_FreeChunk(chunk);
    return 0;
}
