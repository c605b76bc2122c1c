// Pictures for the SDL backend: art files made into surfaces at the size they are drawn.
//
// SVG art is rasterised with SDL_image at the drawn size, its longer side rounded up to a step of
// about 6% (so a button that swells a little while held keeps its picture); other files load as
// they are. A picture is asked for with request() and collected with take(). Only surfaces are
// made here: the thread that owns the renderer turns them into textures.
//
// Two makers share this contract, chosen by CMake (PictureMaker::make):
// - the threaded one (desktop builds): requests start at once on worker threads, and a large SVG
//   is cut into bands of rows made side by side, so a frame that needs new pictures waits for its
//   slowest band rather than for every picture in turn;
// - the inline one (the browser, and no workers): take() makes the picture on the calling thread,
//   and pictures asked for `later` are made ahead of need in slices of rows, a few each frame,
//   within the time work_ahead() is given; in the browser they are handed to the browser's own
//   image decoder instead, and collected when they are back.
// Requests marked `later` run only when nothing asked for now is waiting.
//
// Files are refused, with a reason, before anything large is made of them: one whose first bytes
// are not those of the format its name promises (the decoders know a GIF, a BMP or an SVG by its
// bytes, whatever the name), an SVG over max_svg_bytes, or with more numbers than max_svg_work
// allows at the size asked for (the rasteriser's time grows with its path points times the rows
// they cross; numbers are counted as the SVG reader reads them, so ".9.9" is two), or with dash
// patterns that would cut its paths into more than max_svg_dashes pieces, a PNG whose header says
// a side is over max_picture_side. A PNG is read by the PNG decoder alone.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <memory>
#include <string>

namespace engine {

// The longest side of any picture made, in pixels.
constexpr int max_picture_side = 4096;
// Bounds on an SVG file: its bytes, and the numbers in it (coordinates, sizes, colours' digits)
// times the picture's longer side in pixels: a third of a second of rasterising for a path that
// zigzags across the whole picture, while the game's most detailed art (3,700 numbers) passes at
// 4096.
constexpr std::size_t max_svg_bytes = 1 << 20;
constexpr std::size_t max_svg_work = 16'000'000;
// The dashes a drawing's dash patterns may cut its paths into (each costs the reader memory of
// its own): the game's art needs a few thousand.
constexpr std::size_t max_svg_dashes = 1'000'000;

struct PictureKey {
    std::string path; // relative to the assets folder
    int size = 0;     // SVG: pixels of the longer side; 0 for a file drawn as it is
    bool operator<(const PictureKey& o) const { return size != o.size ? size < o.size : path < o.path; }
    bool operator==(const PictureKey& o) const = default;
};

// The key for drawing `path` with the longer side `pixels` long (at most max_picture_side; a
// size that is no number counts as the smallest).
PictureKey picture_key(const std::string& path, float pixels);

// The root <svg> tag of an SVG's text: where it is, and its viewBox, width and height when they
// are plain numbers.
struct SvgRoot {
    std::size_t begin = 0, end = 0; // the tag's text, "<svg" to ">" inclusive
    std::string other;              // its other attributes, each after one space
    bool has_view = false, has_size = false;
    float view[4] = {};
    float width = 0, height = 0;
};

// Finds and reads the root tag; false when there is none or it is cut short.
bool parse_svg_root(const std::string& text, SvgRoot& root);

// An SVG's text drawn at width x height pixels; null when it cannot be (SDL_GetError says why).
SDL_Surface* svg_from_text(const std::string& text, int width, int height);

class PictureMaker {
  public:
    // The maker for this build: threaded with `workers` threads when the build has threads and
    // `workers` is above 0, else the inline one. `assets`: the folder keys are relative to.
    static std::unique_ptr<PictureMaker> make(std::string assets, int workers);
    // Worker threads this machine is given: one fewer than its cores, at most 4; 0 in a build
    // without threads.
    static int default_workers();

    PictureMaker() = default;
    PictureMaker(const PictureMaker&) = delete;
    PictureMaker& operator=(const PictureMaker&) = delete;
    // Cancels what is not yet made and waits only for work already running; pictures not taken
    // are freed.
    virtual ~PictureMaker() = default;

    // Starts making a picture unless it is already asked for.
    virtual void request(const PictureKey& key, bool later = false) = 0;
    // The picture (waiting for it, or making it now), owned by the caller from here; null with
    // `error` set when the file could not be made into one.
    virtual SDL_Surface* take(const PictureKey& key, std::string& error) = 0;
    // Forgets every request not yet taken (the window changed size: new sizes are needed).
    virtual void forget() = 0;
    // Holds `later` requests back until released (nothing of them runs meanwhile).
    virtual void hold_later(bool hold) = 0;
    // Called once a frame by the thread that draws, after the frame: makes slices of pictures
    // asked for later for about `seconds` (the inline maker; threads need no lending hand).
    virtual void work_ahead(double seconds) { (void)seconds; }
    // Whether the picture asked for is made, so take() would not wait or make anything.
    virtual bool ready(const PictureKey& key) const = 0;
    // Whether pictures made ahead should become textures before they are drawn: not where they
    // wait outside the program's memory until taken (the browser's decoder keeps them), as taking
    // them all ahead would bring every one into the program's heap.
    virtual bool textures_ahead() const { return true; }
    // Whether work_ahead() has pictures to make (the inline maker; workers need no frames).
    virtual bool working_ahead() const { return false; }
    // Whether pictures are made without take() or work_ahead() lending a thread (worker threads):
    // then a frame need not wait for the pictures it asks for.
    virtual bool in_background() const { return false; }
    // Forgets one request not yet taken, and what of it is made.
    virtual void drop(const PictureKey& key) = 0;
};

} // namespace engine
