/*
 * Reads the field values of scene data into C++ types, writes references back for dumps, and looks
 * up component types, fields and handlers by name. A value of the wrong kind or out of range
 * throws DataError, to which the loader adds the place. Object references are handed to the
 * LoadContext to be filled in later, while sprite collections and sounds are fetched from it at
 * once. Component types must be registered before lookups can find them.
 */
#include "engine/registry.h"

#include "engine/audio.h"
#include "engine/camera.h"
#include "engine/control.h"
#include "engine/sprite.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace engine {

void FieldTraits<std::int32_t>::load(const Json& j, std::int32_t& v, LoadContext&) {
    // Goes by how the number is written: 3 passes, 3.0 does not.
    if (!j.is_number_integer()) throw DataError("expected a whole number");
    // Read with 64 bits so that the range can be tested before narrowing: 3000000000 is refused
    // instead of wrapping to a negative number.
    auto n = j.get<std::int64_t>();
    if (n < std::numeric_limits<std::int32_t>::min() || n > std::numeric_limits<std::int32_t>::max())
        throw DataError("number out of the 32-bit range");
    v = static_cast<std::int32_t>(n);
}

std::string range_text(double least, double most) {
    auto text = [](double x) {
        char s[32];
        // Whole numbers are written out in full, as %g would turn 1000000 into 1e+06. Fractions
        // such as 0.5 and very large values go through %g.
        std::snprintf(s, sizeof s, std::fabs(x) < 1e15 && x == std::floor(x) ? "%.0f" : "%g", x);
        return std::string(s);
    };
    return "from " + text(least) + " to " + text(most);
}

float data_number(const Json& j, double least, double most) {
    if (!j.is_number()) throw DataError("expected a number");
    auto v = j.get<double>();
    // Written as a negated test so that NaN, which fails every comparison, is refused too. It is
    // made on the double, before the value is rounded to a float.
    if (!(v >= least && v <= most)) throw DataError("expected a number " + range_text(least, most));
    return static_cast<float>(v);
}

void FieldTraits<Vec3>::load(const Json& j, Vec3& v, double bound) {
    if (!j.is_array() || j.size() < 2 || j.size() > 3 ||
        !std::all_of(j.begin(), j.end(), [](const Json& e) { return e.is_number(); }))
        throw DataError("expected [x, y] or [x, y, z]");
    auto coordinate = [&](const Json& e) {
        if (!(std::fabs(e.get<double>()) <= bound))
            throw DataError("expected [x, y] or [x, y, z], each " + range_text(-bound, bound));
        return e.get<float>();
    };
    v.x = coordinate(j[0]);
    v.y = coordinate(j[1]);
    // Two coordinates set z to 0, also where the field had another default.
    v.z = j.size() == 3 ? coordinate(j[2]) : 0.0f;
}

void FieldTraits<Vec3>::load(const Json& j, Vec3& v, LoadContext&) {
    load(j, v, max_data_number);
}

void FieldTraits<Object*>::load(const Json& j, Object*& v, LoadContext& ctx) {
    if (j.is_null() || (j.is_string() && j.get<std::string>().empty())) {
        v = nullptr;
        return;
    }
    if (!j.is_string()) throw DataError("expected the path of an object");
    // The object may not have been created yet when this is read. The callback keeps a reference
    // to the field itself, so the component must stay at its address until the references are
    // resolved; until then the field holds its old value.
    ctx.defer_object(j.get<std::string>(), [&v](Object* o) { v = o; });
}

Json FieldTraits<Object*>::dump(const Object* v) {
    // Writes the path as it is at the time of the dump, so a renamed or reparented object shows
    // its new one.
    return v ? Json(v->path()) : Json(nullptr);
}

void FieldTraits<const SpriteCollection*>::load(const Json& j, const SpriteCollection*& v, LoadContext& ctx) {
    if (j.is_null()) {
        v = nullptr;
        return;
    }
    if (!j.is_string()) throw DataError("expected the path of a sprite collection");
    v = ctx.collection(j.get<std::string>());
}

Json FieldTraits<const SpriteCollection*>::dump(const SpriteCollection* v) {
    return v ? Json(v->path) : Json(nullptr);
}

void FieldTraits<const AudioClip*>::load(const Json& j, const AudioClip*& v, LoadContext& ctx) {
    if (j.is_null() || (j.is_string() && j.get<std::string>().empty())) {
        v = nullptr;
        return;
    }
    if (!j.is_string()) throw DataError("expected the path of a sound file");
    v = ctx.clip(j.get<std::string>());
}

Json FieldTraits<const AudioClip*>::dump(const AudioClip* v) {
    return v ? Json(v->path) : Json(nullptr);
}

const FieldBase* ComponentInfoBase::field(std::string_view n) const {
    for (auto& f : fields)
        if (f->name == n) return f.get();
    return nullptr;
}

// The pointer leads into the handlers vector and holds only until another handler is added to this
// type.
const HandlerInfo* ComponentInfoBase::handler(std::string_view n) const {
    for (auto& h : handlers)
        if (h.name == n) return &h;
    return nullptr;
}

const ComponentInfoBase* Registry::find(std::string_view name) const {
    for (auto& i : infos_)
        if (i->name == name) return i.get();
    return nullptr;
}

const ComponentInfoBase* Registry::find(const std::type_info& type) const {
    // Compares the type_info objects and not their addresses, since C++ does not promise a single
    // type_info object per type.
    for (auto& i : infos_)
        if (*i->type == type) return i.get();
    return nullptr;
}

std::vector<std::string> Registry::names() const {
    std::vector<std::string> out;
    for (auto& i : infos_)
        out.push_back(i->name);
    return out;
}

void Registry::insert(std::unique_ptr<ComponentInfoBase> info) {
    // A name taken twice is a mistake in the program, not in the data, hence logic_error and not
    // DataError. Only names are compared: a type added under two names is accepted, and the lookup
    // by type gives the first.
    if (find(info->name)) throw std::logic_error("component type registered twice: " + info->name);
    infos_.push_back(std::move(info));
}

// These strings are the names the types are looked up by, so changing one breaks data that uses
// it. Calling this twice on one registry throws at the first repeated name.
void register_engine_types(Registry& registry) {
    registry.add<Camera>("Camera");
    registry.add<BoxCollider>("BoxCollider");
    registry.add<Sprite>("Sprite");
    registry.add<Canvas>("Canvas");
    registry.add<AudioSource>("AudioSource");
    registry.add<MessageControl>("MessageControl");
}

} // namespace engine
