// The build's scene list: scenes/build.json in the assets folder, and every scene it names.
#pragma once

#include "engine/world.h"

#include <filesystem>
#include <string>
#include <vector>

namespace app {

struct ListedScene {
    std::string name, file;
};

// Reads and checks DIR/scenes/build.json ({"scenes": [{"name": ..., "file": ...}, ...]}, the
// start-up scene first): the scenes in its order, each file there to read. Throws
// engine::DataError naming the file and the key.
std::vector<ListedScene> read_build_list(const std::filesystem::path& assets);

// Adds one listed scene to the world, which builds it once. Throws engine::DataError naming the
// scene's file and the key.
void add_listed_scene(engine::World& world, const std::filesystem::path& assets, const ListedScene& scene);
// The same in two steps (a spread start takes a frame for each): the scene's file read, then added.
engine::Json read_listed_scene(const std::filesystem::path& assets, const ListedScene& scene);
void add_listed_scene(engine::World& world, const ListedScene& scene, engine::Json data);

// Every scene of the list, added in its order.
void load_build(engine::World& world, const std::filesystem::path& assets);

} // namespace app
