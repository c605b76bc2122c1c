// Assets: sprite collections and sound clips, by path relative to the assets folder, loaded once.
#pragma once

#include "engine/audio.h"
#include "engine/sprite.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace engine {

class Assets {
  public:
    explicit Assets(std::filesystem::path root) : root_(std::move(root)) {}

    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path resolve(const std::string& relative) const { return root_ / relative; }

    // Throw DataError naming the file when it is missing or malformed.
    const SpriteCollection& collection(const std::string& path);
    const AudioClip& clip(const std::string& path);

  private:
    std::filesystem::path root_;
    std::map<std::string, std::unique_ptr<SpriteCollection>, std::less<>> collections_;
    std::map<std::string, std::unique_ptr<AudioClip>, std::less<>> clips_;
};

} // namespace engine
