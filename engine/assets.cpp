#include "engine/assets.h"

#include "engine/registry.h"

#include <fstream>

namespace engine {

const SpriteCollection& Assets::collection(const std::string& path) {
    if (auto it = collections_.find(path); it != collections_.end()) return *it->second;
    auto file = resolve(path);
    std::ifstream in(file);
    if (!in) throw DataError("missing asset \"" + path + "\" (looked for " + file.string() + ")");
    Json j;
    try {
        j = Json::parse(in);
    } catch (const Json::parse_error& e) {
        throw DataError("sprite collection \"" + path + "\" is not valid JSON: " + e.what());
    }
    auto c = std::make_unique<SpriteCollection>();
    c->path = path;
    auto bad = [&](const std::string& key, const std::string& what) {
        return DataError("sprite collection \"" + path + "\": key \"" + key + "\": " + what);
    };
    if (!j.is_object() || !j.contains("frames") || !j["frames"].is_array())
        throw bad("frames", "expected a list of frames");
    for (std::size_t i = 0; i < j["frames"].size(); ++i) {
        const Json& f = j["frames"][i];
        std::string key = "frames[" + std::to_string(i) + "]";
        if (!f.is_object() || !f.contains("name") || !f["name"].is_string())
            throw bad(key + ".name", "expected a name");
        if (!f.contains("image") || !f["image"].is_string())
            throw bad(key + ".image", "expected an image path");
        if (!f.contains("size") || !f["size"].is_array() || f["size"].size() != 2 ||
            !f["size"][0].is_number() || !f["size"][1].is_number())
            throw bad(key + ".size", "expected [width, height] in world units");
        SpriteCollection::Frame frame{f["name"].get<std::string>(),
                                      f["image"].get<std::string>(),
                                      {f["size"][0].get<float>(), f["size"][1].get<float>()}};
        if (!std::filesystem::exists(resolve(frame.image)))
            throw bad(key + ".image", "missing asset \"" + frame.image + "\"");
        c->frames.push_back(std::move(frame));
    }
    if (c->frames.empty()) throw bad("frames", "a collection needs at least one frame");
    auto& ref = *c;
    collections_.emplace(path, std::move(c));
    return ref;
}

const AudioClip& Assets::clip(const std::string& path) {
    if (auto it = clips_.find(path); it != clips_.end()) return *it->second;
    if (!std::filesystem::is_regular_file(resolve(path)))
        throw DataError("missing asset \"" + path + "\" (looked for " + resolve(path).string() + ")");
    auto c = std::make_unique<AudioClip>();
    c->path = path;
    auto& ref = *c;
    clips_.emplace(path, std::move(c));
    return ref;
}

} // namespace engine
