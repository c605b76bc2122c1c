// No offload (picture_job.h): outside the browser, pictures made ahead are made by the maker itself.
#include "engine/sdl/picture_job.h"

namespace engine {

std::unique_ptr<PictureOffload> make_picture_offload() {
    return nullptr;
}

} // namespace engine
