// Assets: sprite collections and sound clips, by path relative to the assets folder, loaded once.
//
// Every path in data is relative to the assets folder and stays inside it: an absolute path, one
// that climbs out with "..", and one that names a folder or a device rather than a file are bad
// data, refused at load with the path named.
#pragma once

#include "engine/audio.h"
#include "engine/registry.h"
#include "engine/sprite.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace engine {

// Why the data path `relative` cannot be read as a file of the folder `root`, or an empty string
// when it can.
std::string file_problem(const std::filesystem::path& root, const std::string& relative);
// The whole of a regular file, or nothing when it cannot be opened or read through.
std::optional<std::string> read_file(const std::filesystem::path& file);
// Data files are at most this large (the largest scene is a few hundred KB).
inline constexpr std::uintmax_t max_data_file_bytes = 16u << 20;
// An object in data has at most this many keys (a component has a few dozen fields at most).
inline constexpr std::size_t max_keys = 256;
// Reads and parses a JSON file, all of it; throws DataError ("cannot read ...", "not valid JSON:
// ...", one larger than max_data_file_bytes, an object with more than max_keys keys).
Json read_json_file(const std::filesystem::path& file);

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
