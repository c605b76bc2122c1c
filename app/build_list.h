// The build's scene list: scenes/build.json in the assets folder, and every scene it names.
#pragma once

#include "engine/world.h"

#include <filesystem>

namespace app {

// Reads DIR/scenes/build.json ({"scenes": [{"name": ..., "file": ...}, ...]}, the start-up scene
// first) and adds each scene to the world, which builds it once. Throws engine::DataError naming
// the file and the key.
void load_build(engine::World& world, const std::filesystem::path& assets);

} // namespace app
