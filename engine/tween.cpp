// Placeholder: requests land at once. The full tweening module replaces this file.
#include "engine/tween.h"

#include "engine/object.h"

namespace engine {

struct Tweens::Impl {};

Tweens::Tweens(World&) : impl_(std::make_unique<Impl>()) {}
Tweens::~Tweens() = default;

void Tweens::move_to(Object& o, MoveTarget t, const TweenSettings& s) {
    Vec3 p = s.space == Space::local ? o.local_position() : o.world_position();
    if (t.x) p.x = *t.x;
    if (t.y) p.y = *t.y;
    if (t.z) p.z = *t.z;
    if (s.space == Space::local)
        o.set_local_position(p);
    else
        o.set_world_position(p);
}
void Tweens::scale_to(Object& o, Vec3 t, const TweenSettings&) { o.set_local_scale(t); }
void Tweens::rotate_to(Object& o, float z, const TweenSettings&) { o.set_world_rotation_z(z); }
void Tweens::rotate_by(Object&, float, float, const TweenSettings&) {}
void Tweens::jump_to(Object& o, Vec3 target, float, int, double, std::function<void()> done) {
    o.set_world_position(target);
    if (done) done();
}
void Tweens::advance(double) {}
void Tweens::clear() {}
std::size_t Tweens::running() const { return 0; }

} // namespace engine
