// Component types and their self-description: data name, fields and handlers.
//
// Each component type T has `static void describe(ComponentInfo<T>&)` that lists the fields scene
// data may set (also used by dumps and by object copies) and the handlers named messages reach:
//
//   void Drag::describe(ComponentInfo<Drag>& info) {
//       info.field("is_allowed_to_return", &Drag::is_allowed_to_return)
//           .handler("_rem_event_function", &Drag::_rem_event_function);
//   }
//
// A type is registered once with Registry::add<T>("name"). Field values travel through
// FieldTraits<V>, which knows how to read a value from scene data, write it to a dump and copy it
// (remapping references that point inside a copied subtree).
#pragma once

#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/quoted.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace engine {

using Json = nlohmann::ordered_json;

class Object;
class SpriteCollection;
class AudioClip;

// A problem with one value of scene data; the loader adds the file, object and key.
class DataError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// What a field needs while a scene is loaded.
class LoadContext {
  public:
    virtual ~LoadContext() = default;
    // Calls assign with the object at `path` once every object of the scene exists; null for "".
    virtual void defer_object(const std::string& path, std::function<void(Object*)> assign) = 0;
    // Runs a check after every reference is resolved (a DataError fails the load).
    virtual void defer_check(std::function<void()> check) = 0;
    virtual const SpriteCollection* collection(const std::string& path) = 0;
    virtual const AudioClip* clip(const std::string& path) = 0;
    virtual std::string type_name(const std::type_info& type) const = 0;
};

// Maps originals to copies while an object is copied.
class CopyMap {
  public:
    virtual ~CopyMap() = default;
    virtual Object* map(Object* original) const = 0;
    virtual Component* map(Component* original) const = 0;
};

template <class V, class = void> struct FieldTraits;

// Numbers in scene data stay this far either side of 0 (a float holds whole numbers exactly up to
// 16777216); finer bounds are given per key (docs/scene-format.md).
inline constexpr double max_data_number = 1e6;
// A number of scene data as a float; throws DataError for a non-number and for one outside
// [least, most] (which also refuses what a float cannot hold).
float data_number(const Json& j, double least = -max_data_number, double most = max_data_number);
// "from LEAST to MOST", as error messages write a range.
std::string range_text(double least, double most);

template <> struct FieldTraits<bool> {
    static void load(const Json& j, bool& v, LoadContext&) {
        if (!j.is_boolean()) throw DataError("expected true or false");
        v = j.get<bool>();
    }
    static Json dump(bool v) { return v; }
};

template <> struct FieldTraits<std::int32_t> {
    static void load(const Json& j, std::int32_t& v, LoadContext&);
    static Json dump(std::int32_t v) { return v; }
};

template <> struct FieldTraits<float> {
    static void load(const Json& j, float& v, LoadContext&) { v = data_number(j); }
    static Json dump(float v) { return v; }
};

template <> struct FieldTraits<std::string> {
    static void load(const Json& j, std::string& v, LoadContext&) {
        if (!j.is_string()) throw DataError("expected a string");
        v = j.get<std::string>();
    }
    static Json dump(const std::string& v) { return v; }
};

template <> struct FieldTraits<Vec3> {
    static void load(const Json& j, Vec3& v, LoadContext&);
    // The same, each coordinate within [-bound, bound].
    static void load(const Json& j, Vec3& v, double bound);
    static Json dump(Vec3 v) { return Json::array({v.x, v.y, v.z}); }
};

// An object reference: the object's path in scene data, null or "" for none.
template <> struct FieldTraits<Object*> {
    static void load(const Json& j, Object*& v, LoadContext& ctx);
    static Json dump(const Object* v);
    static void copy(Object* from, Object*& to, const CopyMap& map) { to = map.map(from); }
};

// A component reference: the path of the object that carries it.
template <class C> struct FieldTraits<C*, std::enable_if_t<std::is_base_of_v<Component, C>>> {
    static void load(const Json& j, C*& v, LoadContext& ctx) {
        if (j.is_null() || (j.is_string() && j.get<std::string>().empty())) {
            v = nullptr;
            return;
        }
        if (!j.is_string()) throw DataError("expected the path of an object");
        std::string path = j.get<std::string>();
        std::string wanted = ctx.type_name(typeid(C));
        ctx.defer_object(path, [&v, path, wanted](Object* o) { v = find_on(o, path, wanted); });
    }
    static Json dump(const C* v) { return v ? Json(v->object().path()) : Json(nullptr); }
    static void copy(C* from, C*& to, const CopyMap& map) { to = static_cast<C*>(map.map(from)); }

  private:
    static C* find_on(Object* o, const std::string& path, const std::string& wanted) {
        if (!o) return nullptr;
        if (auto* c = o->get<C>()) return c;
        throw DataError("object " + quoted_name(path) + " has no " + wanted + " component");
    }
};

// An asset reference: a path relative to the assets folder.
template <> struct FieldTraits<const SpriteCollection*> {
    static void load(const Json& j, const SpriteCollection*& v, LoadContext& ctx);
    static Json dump(const SpriteCollection* v);
};
template <> struct FieldTraits<const AudioClip*> {
    static void load(const Json& j, const AudioClip*& v, LoadContext& ctx);
    static Json dump(const AudioClip* v);
};

// Enumerations: found through `std::span<const std::string_view> enum_names(E)` (ADL); the value
// is the index of the name. Scene data gives the name, or a number (which may lie outside the
// names, as a designer's setting can).
template <class E> struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
    static void load(const Json& j, E& v, LoadContext&) {
        auto names = enum_names(E{});
        if (j.is_number_integer()) {
            v = static_cast<E>(j.get<int>());
            return;
        }
        if (j.is_string()) {
            for (std::size_t i = 0; i < names.size(); ++i)
                if (names[i] == j.get<std::string>()) {
                    v = static_cast<E>(i);
                    return;
                }
        }
        std::string known;
        for (auto n : names)
            known += (known.empty() ? "" : ", ") + std::string(n);
        throw DataError("expected one of: " + known);
    }
    static Json dump(E v) {
        auto names = enum_names(E{});
        auto i = static_cast<std::size_t>(v);
        if (i < names.size()) return std::string(names[i]);
        return static_cast<int>(v);
    }
};

struct FieldBase {
    std::string name;
    virtual ~FieldBase() = default;
    virtual void load(Component& c, const Json& j, LoadContext& ctx) const = 0;
    virtual Json dump(const Component& c) const = 0;
    virtual void copy(const Component& from, Component& to, const CopyMap& map) const = 0;
};

struct HandlerInfo {
    std::string name;
    bool takes_int = false;
    std::function<void(Component&, std::optional<std::int32_t>)> call;
};

struct ComponentInfoBase {
    std::string name;
    const std::type_info* type = nullptr;
    std::vector<std::unique_ptr<FieldBase>> fields;
    std::vector<HandlerInfo> handlers;
    // Keys that scene data may give besides the fields, read by a load hook of the type.
    std::vector<std::pair<std::string, std::function<void(Component&, const Json&, LoadContext&)>>> load_keys;
    // Run once per loaded component after its keys are read (they usually defer a check).
    std::vector<std::function<void(Component&, LoadContext&)>> load_checks;

    virtual ~ComponentInfoBase() = default;
    virtual std::unique_ptr<Component> create() const = 0;
    const FieldBase* field(std::string_view n) const;
    const HandlerInfo* handler(std::string_view n) const;
};

template <class T> struct ComponentInfo : ComponentInfoBase {
    std::unique_ptr<Component> create() const override { return std::make_unique<T>(); }

    template <class V> ComponentInfo& field(std::string field_name, V T::*member) {
        return field(std::move(field_name), member, -max_data_number, max_data_number);
    }
    // A number field that scene data may give only from `least` to `most`.
    template <class V> ComponentInfo& field(std::string field_name, V T::*member, double least, double most) {
        return add_field<V>(
            std::move(field_name), [member](auto& c) -> auto& { return c.*member; }, least, most);
    }
    // Element `index` of an array member, as a field of its own.
    template <class V, std::size_t N>
    ComponentInfo& element(std::string field_name, std::array<V, N> T::*member, std::size_t index) {
        return add_field<V>(
            std::move(field_name), [ member, index ](auto& c) -> auto& { return (c.*member)[index]; },
            -max_data_number, max_data_number);
    }
    // A numbered run of fields over an array member: `prefix` with 1 ... N for elements 0 ... N-1.
    template <class V, std::size_t N>
    ComponentInfo& run(const std::string& prefix, std::array<V, N> T::*member) {
        for (std::size_t i = 0; i < N; ++i)
            element(prefix + std::to_string(i + 1), member, i);
        return *this;
    }

    // A message name field: scene data that sets it must name a handler that the object in
    // `target` answers.
    ComponentInfo& message_field(std::string field_name, std::string T::*member, Object* T::*target) {
        field(field_name, member);
        load_checks.push_back([member, target, field_name](Component& c, LoadContext& ctx) {
            auto& self = static_cast<T&>(c);
            ctx.defer_check([&self, member, target, field_name] {
                const std::string& message = self.*member;
                Object* to = self.*target;
                if (message.empty() || !to) return;
                for (auto& other : to->components())
                    if (other->info().handler(message)) return;
                throw DataError("field \"" + field_name + "\": object " + quoted_name(to->path()) +
                                " has no handler " + quoted_name(message));
            });
        });
        return *this;
    }

    ComponentInfo& handler(std::string handler_name, void (T::*fn)()) {
        handlers.push_back({std::move(handler_name), false,
                            [fn](Component& c, std::optional<std::int32_t>) { (static_cast<T&>(c).*fn)(); }});
        return *this;
    }
    ComponentInfo& handler(std::string handler_name, void (T::*fn)(int)) {
        handlers.push_back({std::move(handler_name), true, [fn](Component& c, std::optional<std::int32_t> a) {
                                (static_cast<T&>(c).*fn)(a.value_or(0));
                            }});
        return *this;
    }

    // A handler without an argument that calls fn(number): one function answering several names.
    ComponentInfo& handler(std::string handler_name, void (T::*fn)(int), int number) {
        handlers.push_back(
            {std::move(handler_name), false,
             [fn, number](Component& c, std::optional<std::int32_t>) { (static_cast<T&>(c).*fn)(number); }});
        return *this;
    }
    // A numbered run of such handlers: `prefix` with 1 ... count, each calling fn with its number.
    ComponentInfo& handler_run(const std::string& prefix, void (T::*fn)(int), int count) {
        for (int k = 1; k <= count; ++k)
            handler(prefix + std::to_string(k), fn, k);
        return *this;
    }

    ComponentInfo& load_key(std::string key, std::function<void(T&, const Json&, LoadContext&)> hook) {
        load_keys.emplace_back(std::move(key),
                               [hook = std::move(hook)](Component& c, const Json& j, LoadContext& ctx) {
                                   hook(static_cast<T&>(c), j, ctx);
                               });
        return *this;
    }

  private:
    // A field whose value `access(component)` reaches (for a T& and for a const T&).
    template <class V, class Access>
    ComponentInfo& add_field(std::string field_name, Access access, double least, double most) {
        struct F : FieldBase {
            Access at;
            double least, most;
            F(Access a, double l, double m) : at(a), least(l), most(m) {}
            void load(Component& c, const Json& j, LoadContext& ctx) const override {
                if constexpr (std::is_same_v<V, float>)
                    at(static_cast<T&>(c)) = data_number(j, least, most);
                else
                    FieldTraits<V>::load(j, at(static_cast<T&>(c)), ctx);
            }
            Json dump(const Component& c) const override {
                return FieldTraits<V>::dump(at(static_cast<const T&>(c)));
            }
            void copy(const Component& from, Component& to, const CopyMap& map) const override {
                auto& src = at(static_cast<const T&>(from));
                auto& dst = at(static_cast<T&>(to));
                if constexpr (std::is_pointer_v<V> && !std::is_const_v<std::remove_pointer_t<V>>)
                    FieldTraits<V>::copy(src, dst, map);
                else
                    dst = src;
            }
        };
        auto f = std::make_unique<F>(access, least, most);
        f->name = std::move(field_name);
        fields.push_back(std::move(f));
        return *this;
    }
};

class Registry {
  public:
    template <class T> ComponentInfo<T>& add(std::string name) {
        auto info = std::make_unique<ComponentInfo<T>>();
        info->name = std::move(name);
        info->type = &typeid(T);
        T::describe(*info);
        auto& ref = *info;
        insert(std::move(info));
        return ref;
    }
    const ComponentInfoBase* find(std::string_view name) const;
    const ComponentInfoBase* find(const std::type_info& type) const;
    std::vector<std::string> names() const;

  private:
    void insert(std::unique_ptr<ComponentInfoBase> info);
    std::vector<std::unique_ptr<ComponentInfoBase>> infos_;
};

// Registers the engine's own component types (Camera, BoxCollider, Sprite, Canvas, AudioSource,
// MessageControl).
void register_engine_types(Registry& registry);

} // namespace engine
