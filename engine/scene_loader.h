// Builds a scene from its data (the format is in docs/scene-format.md).
//
// Loading has three passes: objects and components with their plain fields; references, once
// every object exists; then checks that need references (message names against their targets).
// Any problem throws DataError naming the file, the object path and the key.
#pragma once

#include "engine/registry.h"
#include "engine/scene.h"

#include <memory>
#include <string>

namespace engine {

class World;

class SceneLoader {
  public:
    static std::unique_ptr<Scene> load(World& world, const std::string& name, const Json& data,
                                       const std::string& file);
};

} // namespace engine
