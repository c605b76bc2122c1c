#include "engine/assets.h"

#include "engine/quoted.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <limits>

namespace engine {

std::string file_problem(const std::filesystem::path& root, const std::string& relative) {
    namespace fs = std::filesystem;
    const std::string quoted = engine::quoted_name(relative);
    fs::path p(relative);
    if (relative.empty()) return "an empty path names no file";
    // The file calls would stop at it, and check or load a file other than the one named.
    if (relative.find('\0') != std::string::npos) return "a path may not hold a NUL byte";
    if (p.has_root_path())
        return quoted + " is outside the assets folder (paths in data are relative to it, not absolute)";
    fs::path normal = p.lexically_normal();
    if (!normal.empty() && *normal.begin() == "..")
        return quoted + " is outside the assets folder (a path in data may not climb out of it with \"..\")";
    fs::path file = root / p;
    std::error_code ec;
    fs::file_status status = fs::status(file, ec);
    const std::string where = " (" + cut(file.string()) + ")";
    // ENOENT reads as not_found; any other failure (no right to read a folder on the way) as none.
    if (status.type() == fs::file_type::none && ec && ec != std::errc::too_many_symbolic_link_levels)
        return quoted + " cannot be read: " + ec.message() + where;
    if (!fs::exists(status)) return "missing asset " + quoted + " (looked for " + cut(file.string()) + ")";
    if (fs::is_directory(status)) return quoted + " is a folder, not a file" + where;
    if (!fs::is_regular_file(status)) return quoted + " is not a regular file" + where;
    return "";
}

// Gives the whole file or nothing, never a part of it. An empty file gives an empty string, not
// nullopt.
std::optional<std::string> read_file(const std::filesystem::path& file) {
    // Only a regular file has a size to read it at (a folder's may read as 2^63).
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
    try {
        std::ifstream in(file, std::ios::binary);
        if (!in) return std::nullopt;
        // Read at its size in one piece: growing a string as it is read would need twice that.
        in.seekg(0, std::ios::end);
        std::streamoff end = in.tellg();
        in.seekg(0);
        constexpr auto most = static_cast<std::uintmax_t>(std::numeric_limits<std::streamsize>::max());
        // tellg gives -1 on failure, and the upper bound ensures that the cast to streamsize below
        // keeps the value.
        if (end < 0 || !in || static_cast<std::uintmax_t>(end) > most) return std::nullopt;
        auto size = static_cast<std::streamsize>(end);
        std::string text(static_cast<std::size_t>(size), '\0');
        in.read(text.data(), size);
        // A short count means the file shrank after it was measured, and a byte left over means it
        // grew.
        if (in.gcount() != size || in.peek() != std::ifstream::traits_type::eof()) return std::nullopt;
        return text;
    } catch (const std::ios_base::failure&) {
        // A file that turned into a folder since: the stream's buffer throws when it is read.
        return std::nullopt;
    }
}

namespace {

// Whether a picture's path names an SVG or a PNG file.
bool picture_name(const std::string& path) {
    std::string tail = path.substr(path.size() - std::min<std::size_t>(path.size(), 4));
    for (char& c : tail)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tail == ".svg" || tail == ".png";
}

// Reads JSON as events and throws DataError at an object's key past max_keys.
struct KeyCounter final : nlohmann::json_sax<Json> {
    std::vector<std::size_t> keys;

    bool start_object(std::size_t) override {
        keys.push_back(0);
        return true;
    }
    bool end_object() override {
        keys.pop_back();
        return true;
    }
    bool key(string_t& k) override {
        if (++keys.back() > max_keys)
            throw DataError("an object with more than " + std::to_string(max_keys) + " keys (the " +
                            std::to_string(max_keys + 1) + "th is " + quoted_name(k) +
                            "): no data needs as many");
        return true;
    }
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }
};

} // namespace

Json read_json_file(const std::filesystem::path& file) {
    std::error_code ec;
    if (std::uintmax_t size = std::filesystem::file_size(file, ec); !ec && size > max_data_file_bytes)
        throw DataError("the file is " + std::to_string(size) + " bytes, more than the " +
                        std::to_string(max_data_file_bytes >> 20) + " MB a data file may be");
    std::optional<std::string> text = read_file(file);
    if (!text) throw DataError("cannot read " + file.string());
    // The parser stops at a NUL byte as at the end, and would take what comes before for all.
    if (std::size_t nul = text->find('\0'); nul != std::string::npos)
        throw DataError("not valid JSON: a NUL byte at byte " + std::to_string(nul));
    // Counted in a pass of its own before the parse: each key added to an object looks through the
    // keys before it.
    KeyCounter counter;
    Json::sax_parse(*text, &counter); // a syntax error is the parse's to say
    try {
        return Json::parse(*text);
    } catch (const Json::exception& e) {
        throw DataError(std::string("not valid JSON: ") + e.what());
    }
}

const SpriteCollection& Assets::collection(const std::string& path) {
    if (auto it = collections_.find(path); it != collections_.end()) return *it->second;
    if (std::string why = file_problem(root_, path); !why.empty()) throw DataError(why);
    Json j;
    try {
        j = read_json_file(resolve(path));
    } catch (const DataError& e) {
        throw DataError("sprite collection " + quoted_name(path) + ": " + e.what());
    }
    auto c = std::make_unique<SpriteCollection>();
    c->path = path;
    auto bad = [&](const std::string& key, const std::string& what) {
        return DataError("sprite collection " + quoted_name(path) + ": key " + quoted_name(key) + ": " +
                         what);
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
        // A frame is drawn at its size: one wider than any view would ask for a huge picture.
        constexpr double max_frame_size = 1000;
        auto size_ok = [&](const Json& s) {
            return s.is_array() && s.size() == 2 && std::all_of(s.begin(), s.end(), [&](const Json& e) {
                       return e.is_number() && e.get<double>() > 0 && e.get<double>() <= max_frame_size;
                   });
        };
        if (!f.contains("size") || !size_ok(f["size"]))
            throw bad(key + ".size", "expected [width, height] in world units, each above 0 and at most " +
                                         std::to_string(static_cast<int>(max_frame_size)));
        SpriteCollection::Frame frame{f["name"].get<std::string>(),
                                      f["image"].get<std::string>(),
                                      {f["size"][0].get<float>(), f["size"][1].get<float>()}};
        if (std::string why = file_problem(root_, frame.image); !why.empty()) throw bad(key + ".image", why);
        if (!picture_name(frame.image))
            throw bad(key + ".image",
                      quoted_name(frame.image) + ": a picture is an SVG or a PNG file (.svg, .png)");
        c->frames.push_back(std::move(frame));
    }
    if (c->frames.empty()) throw bad("frames", "a collection needs at least one frame");
    auto& ref = *c;
    collections_.emplace(path, std::move(c));
    return ref;
}

// Checks the path and stores it; the sound data itself is not read here.
const AudioClip& Assets::clip(const std::string& path) {
    if (auto it = clips_.find(path); it != clips_.end()) return *it->second;
    if (std::string why = file_problem(root_, path); !why.empty()) throw DataError(why);
    auto c = std::make_unique<AudioClip>();
    c->path = path;
    auto& ref = *c;
    clips_.emplace(path, std::move(c));
    return ref;
}

} // namespace engine
