// One picture being made, shared by the two makers (pictures.h): reading and checking the file,
// cutting a large SVG into bands of rows, making one band (or the whole picture), and recording
// it. The makers decide where and when each step runs; nothing here locks or waits.
#pragma once

#include "engine/sdl/pictures.h"

#include <atomic>
#include <memory>
#include <string>

namespace engine {

// How a large picture is cut: pictures of at least `from_pixels` pixels into up to `most` bands,
// each of at least `min_rows` rows and, when `band_pixels` is above 0, of about that many pixels.
struct BandPlan {
    int from_pixels = 0;
    int most = 1;
    int min_rows = 48;
    int band_pixels = 0;
};

// Pictures made ahead of need are cut finer, into slices of about this many pixels (a 1280-pixel
// wide picture in bands of about 50 rows): one slice costs a few milliseconds even in the browser,
// so a slice fits beside a frame's own work, and quitting waits for no more than one.
constexpr int slice_pixels = 64 * 1024;
constexpr BandPlan ahead_plan{2 * slice_pixels, 256, 8, slice_pixels};

struct PictureJob {
    PictureKey key;
    std::string file;
    std::string text; // an SVG's text, shared by its bands
    SvgRoot root;
    int width = 0, height = 0; // an SVG's size in pixels when its root tag gives it (else 0)
    int bands = 1;
    SDL_Surface* surface = nullptr;
    std::string error;
    std::string refused; // why the file cannot be made into a picture

    PictureJob(PictureKey k, const std::string& assets);
    PictureJob(const PictureJob&) = delete;
    PictureJob& operator=(const PictureJob&) = delete;
    ~PictureJob();

    // Reads and checks the file, finds an SVG's size and decides the bands (the first task, before
    // any band exists); from then on a task is left for each band.
    void prepare(const BandPlan& plan);
    // Tasks not yet done: the first, which reads the file, then each band. The job alone counts
    // them (prepare() sets them, record() counts them down), on whichever thread runs its tasks.
    int left() const { return left_.load(); }

    // One band (or the whole picture) made; safe on any thread, as bands write distinct rows of
    // the job's picture and nothing else of it.
    struct Made {
        SDL_Surface* whole = nullptr; // a picture made in one piece
        bool ok = false;
        std::string error;
    };
    Made make(int band) const;
    // Records a made band (the caller holds whatever guards the job); true when it was the last.
    bool record(Made m);
    // The picture was made elsewhere (the browser's decoder) and put in `surface`: nothing is left.
    void made_elsewhere() { left_ = 0; }
    // The finished picture, handed over with `error` set when there is none.
    SDL_Surface* hand_over(std::string& why);

  private:
    void cut(const BandPlan& plan);

    std::atomic<int> left_{1};
};

// Makes pictures asked for later away from the thread that draws (the browser's own image decoder,
// which rasterises SVG far faster than the loader does in WebAssembly). A picture made there stays
// there until it is wanted, so it takes none of the game's memory meanwhile.
class PictureOffload {
  public:
    enum class State { making, ready, failed };
    virtual ~PictureOffload() = default;
    // Starts making a prepared SVG job of known size; false when it cannot be (made here then).
    virtual bool start(PictureJob& job) = 0;
    // How a started job stands; a failed one is forgotten there (and made here).
    virtual State state(PictureJob& job) = 0;
    // Copies a ready job's picture into job.surface and forgets it there; false when that fails.
    virtual bool fetch(PictureJob& job) = 0;
    // Forgets a started job (taken before it was ready, or forgotten).
    virtual void cancel(PictureJob& job) = 0;
};

// The inline maker (pictures_inline.cpp), with an offload for what is made ahead or without one.
std::unique_ptr<PictureMaker> make_inline_maker(std::string assets, std::unique_ptr<PictureOffload> offload);

// Chosen by CMake, one file each. The maker of this build (PictureMaker::make):
// pictures_threaded.cpp where there are threads (inline when given no workers), else
// pictures_unthreaded.cpp. The offload for what is made ahead: pictures_browser.cpp in the browser,
// else pictures_no_offload.cpp (none).
std::unique_ptr<PictureMaker> make_build_maker(std::string assets, int workers);
std::unique_ptr<PictureOffload> make_picture_offload();

} // namespace engine
