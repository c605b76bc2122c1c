/*
 * Turns the JSON list of scenes into checked name and path pairs, then feeds those scenes to the
 * world. The list is returned only after every entry has passed, so a bad list is reported before
 * any scene is added. Reading a scene's file and adding it are separate steps that a caller may
 * run back to back or in different frames. Data errors raised while a file is read get its
 * relative path put in front.
 */
#include "app/build_list.h"

#include "engine/assets.h"
#include "engine/quoted.h"

#include <set>

namespace app {

namespace {

engine::Json read_json(const std::filesystem::path& root, const std::string& relative) {
    try {
        return engine::read_json_file(root / relative);
    } catch (const engine::DataError& e) {
        throw engine::DataError(relative + ": " + e.what());
    }
}

} // namespace

std::vector<ListedScene> read_build_list(const std::filesystem::path& assets) {
    const std::string list = "scenes/build.json";
    if (std::string why = engine::file_problem(assets, list); !why.empty())
        throw engine::DataError(list + ": cannot read it: " + why);
    engine::Json build = read_json(assets, list);
    // Returns the error instead of throwing it, so each call site shows its own throw.
    auto bad = [&](const std::string& key, const std::string& why) {
        return engine::DataError(list + ": key " + engine::quoted_name(key) + ": " + why);
    };
    // The order matters: each test relies on the ones before it. Refusing an empty list lets
    // callers take the first scene without checking.
    if (!build.is_object() || !build.contains("scenes") || !build["scenes"].is_array() ||
        build["scenes"].empty())
        throw bad("scenes", "expected a list of scenes, the start-up scene first");
    // Each scene is built once at start-up: a list this long is a mistake, not a game.
    constexpr std::size_t max_scenes = 100;
    if (build["scenes"].size() > max_scenes)
        throw bad("scenes", "more than " + std::to_string(max_scenes) + " scenes in one build (it lists " +
                                std::to_string(build["scenes"].size()) + ")");
    std::set<std::string> names;
    std::vector<ListedScene> scenes;
    for (std::size_t i = 0; i < build["scenes"].size(); ++i) {
        const engine::Json& e = build["scenes"][i];
        // Positions count from 0, so a bad path in the second entry is reported as scenes[1].file.
        std::string key = "scenes[" + std::to_string(i) + "]";
        if (!e.is_object() || !e.contains("name") || !e["name"].is_string() ||
            e["name"].get<std::string>().empty())
            throw bad(key + ".name", "expected the scene's name");
        if (!e.contains("file") || !e["file"].is_string())
            throw bad(key + ".file", "expected the scene file's path");
        for (auto& [k, v] : e.items())
            if (k != "name" && k != "file")
                throw bad(key + "." + k, "unknown key (a scene has name and file)");
        std::string name = e["name"].get<std::string>();
        // Scenes are looked up by name, so names must be unique. Two names may share one file.
        if (!names.insert(name).second)
            throw bad(key + ".name", "scene " + engine::quoted_name(name) + " is listed twice");
        std::string file = e["file"].get<std::string>();
        // Only checks that the file can be read; its contents are parsed later, by
        // read_listed_scene.
        if (std::string why = engine::file_problem(assets, file); !why.empty()) throw bad(key + ".file", why);
        scenes.push_back({name, file});
    }
    return scenes;
}

void add_listed_scene(engine::World& world, const std::filesystem::path& assets, const ListedScene& scene) {
    add_listed_scene(world, scene, read_listed_scene(assets, scene));
}

// Does not touch the world, so it can run in an earlier frame than the adding.
engine::Json read_listed_scene(const std::filesystem::path& assets, const ListedScene& scene) {
    return read_json(assets, scene.file);
}

void add_listed_scene(engine::World& world, const ListedScene& scene, engine::Json data) {
    world.add_scene(scene.name, std::move(data), scene.file);
}

void load_build(engine::World& world, const std::filesystem::path& assets) {
    // A scene file that fails here leaves the scenes before it already added.
    for (const ListedScene& scene : read_build_list(assets))
        add_listed_scene(world, assets, scene);
}

} // namespace app
