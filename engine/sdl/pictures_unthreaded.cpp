// The picture maker of a build without threads (picture_job.h): the inline one, always.
#include "engine/sdl/picture_job.h"

namespace engine {

std::unique_ptr<PictureMaker> make_build_maker(std::string assets, int) {
    return make_inline_maker(std::move(assets), make_picture_offload());
}

int PictureMaker::default_workers() {
    return 0;
}

} // namespace engine
