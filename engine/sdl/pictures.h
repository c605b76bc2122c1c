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
