// Pictures for the SDL backend: art files made into surfaces at the size they are drawn.
//
// SVG art is rasterised with SDL_image at the drawn size, its longer side rounded up to a step of
// about 6% (so a button that swells a little while held keeps its picture); other files load as
// they are. A picture is asked for with request() and collected with take().
//
// With worker threads (the DOLLROOM_THREADS build switch) requests start at once on the workers
// and a large SVG is cut into bands of rows made side by side, so a frame that needs new pictures
// waits for its slowest band rather than for every picture in turn. Requests marked `later` run
// only when nothing asked for now is waiting. Without threads take() makes the picture on the
// calling thread and `later` requests are dropped. Only surfaces are made here: the thread that
// owns the renderer turns them into textures.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>

namespace engine {

struct PictureKey {
    std::string path; // relative to the assets folder
    int size = 0;     // SVG: pixels of the longer side; 0 for a file drawn as it is
    bool operator<(const PictureKey& o) const { return size != o.size ? size < o.size : path < o.path; }
};

// The key for drawing `path` with the longer side `pixels` long.
PictureKey picture_key(const std::string& path, float pixels);

// The root <svg> tag: where it is, and its viewBox, width and height when they are plain numbers.
struct SvgRoot {
    std::size_t begin = 0, end = 0; // the tag's text, "<svg" to ">" inclusive
    std::string other;              // its other attributes, each after one space
    bool has_view = false, has_size = false;
    float view[4] = {};
    float width = 0, height = 0;
};
// Reads the root tag of an SVG's text as the picture code does; false without a whole one.
bool parse_svg_root(const std::string& text, SvgRoot& root);

class PictureMaker {
  public:
    // `assets`: the folder keys are relative to; `workers`: threads to start (0: none).
    PictureMaker(std::string assets, int workers);
    PictureMaker(const PictureMaker&) = delete;
    PictureMaker& operator=(const PictureMaker&) = delete;
    // Waits for the work that is running; pictures not taken are freed.
    ~PictureMaker();

    // Starts making a picture unless it is already asked for.
    void request(const PictureKey& key, bool later = false);
    // The picture (waiting for it, or making it now), owned by the caller from here; null with
    // `error` set when the file could not be made into one.
    SDL_Surface* take(const PictureKey& key, std::string& error);
    // Forgets every request not yet taken (the window changed size: new sizes are needed).
    void forget();
    // Holds `later` requests back until released (nothing of them runs meanwhile).
    void hold_later(bool hold);

    // Worker threads this machine is given: one fewer than its cores, at most 4; 0 in a build
    // without threads.
    static int default_workers();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace engine
