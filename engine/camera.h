// Cameras and box colliders, and the ray tests between them.
//
// A camera sits at its object's world position and looks along +z (its rotation is ignored: the
// game is 2D). Orthographic cameras show `size` world units above and below the centre and as
// much sideways as the window's aspect gives, but never less than `min_half_width`: on a narrow
// screen the view grows instead, so the safe area always fits and nothing is stretched.
//
// Where the platform reports unsafe edges (a notch, a home indicator: Backend::insets), that view
// fits the rest of the window, centred on it, and the window's edges show more of the world
// around it, at the same scale: what the scene keeps inside its safe area stays touchable.
#pragma once

#include "engine/backend.h"
#include "engine/component.h"
#include "engine/math.h"
#include "engine/registry.h"

#include <optional>

namespace engine {

class Camera : public Component {
  public:
    static void describe(ComponentInfo<Camera>& info);

    bool main = false;        // "main": the scene's main camera
    bool toolkit = false;     // "toolkit": the sprite toolkit's current camera
    bool orthographic = true; // "orthographic"
    float size = 5;           // "size": half the view height in world units (orthographic)
    float min_half_width = 0; // "min_half_width": world units (orthographic)
    float field_of_view = 60; // "field_of_view": vertical, degrees (perspective)

    // Half width and height of the view at depth 1 (perspective) or of the view (orthographic),
    // inside the window's safe edges; the camera's position is its centre.
    Vec2 half_extent() const;
    // The ray from the camera through a window point (pixels, origin top left); `depth` is ignored
    // for the direction but kept for symmetry with screen_to_world.
    Ray screen_ray(Vec2 pixel) const;
    // The world point `depth` units in front of the camera under a window point.
    Vec3 screen_to_world(Vec2 pixel, float depth) const;
    // The window point of a world point.
    Vec2 world_to_screen(Vec3 world) const;

    // world_to_screen with the camera's state read once, for mapping many points in a frame.
    struct ScreenMap {
        Vec3 eye;
        Vec2 half;        // world: half_extent()
        Vec2 centre;      // pixels: the middle of the window's safe part
        Vec2 pixels_half; // pixels: its half size
        bool orthographic = true;
        Vec2 operator()(Vec3 world) const;
    };
    ScreenMap screen_map() const;
    // The same for a window of `screen` pixels with `insets`, as given rather than asked of the
    // backend (a scene built away from the thread that owns the window).
    ScreenMap screen_map(Vec2 screen, ScreenInsets insets) const;
};

class BoxCollider : public Component {
  public:
    static void describe(ComponentInfo<BoxCollider>& info);

    Vec3 center;        // "center": local units
    Vec3 size{1, 1, 1}; // "size": local units

    // Distance along the ray to the box, if it is hit within max_distance.
    std::optional<float> raycast(const Ray& ray, float max_distance) const;
    // Sets the size to the object's sprite frame (depth 1), or 1 x 1 x 1 without a sprite.
    void fit_to_object();
};

} // namespace engine
