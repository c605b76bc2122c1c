// Small vector and matrix types for transforms, cameras and ray tests.
//
// Positions are in world units; angles are Euler angles in degrees, applied in the order z, x, y
// (about z first). Matrices are column-major 4x4 and act on column vectors.
#pragma once

#include <cmath>

namespace engine {

struct Vec2 {
    float x = 0, y = 0;
};

struct Vec3 {
    float x = 0, y = 0, z = 0;

    friend Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
    friend Vec3 operator*(float s, Vec3 a) { return a * s; }
    friend bool operator==(Vec3 a, Vec3 b) = default;
    Vec3& operator+=(Vec3 b) { return *this = *this + b; }
};

inline Vec3 scale(Vec3 a, Vec3 b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}
inline float dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline float length(Vec3 a) {
    return std::sqrt(dot(a, a));
}
inline Vec3 normalized(Vec3 a) {
    float l = length(a);
    return l > 0 ? a * (1.0f / l) : a;
}

constexpr float deg_to_rad = 3.14159265358979323846f / 180.0f;

struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    float& at(int row, int col) { return m[col * 4 + row]; }
    float at(int row, int col) const { return m[col * 4 + row]; }

    static Mat4 translation(Vec3 t);
    static Mat4 scaling(Vec3 s);
    // Rotation by Euler angles in degrees, about z first, then x, then y.
    static Mat4 rotation(Vec3 euler_degrees);
    // Translation * rotation * scale.
    static Mat4 trs(Vec3 t, Vec3 euler_degrees, Vec3 s);

    friend Mat4 operator*(const Mat4& a, const Mat4& b);
    Vec3 point(Vec3 p) const;
    Vec3 vector(Vec3 v) const;
    // General inverse; a singular matrix (a zero scale) gives the identity.
    Mat4 inverse() const;
};

// A ray with a normalised direction.
struct Ray {
    Vec3 origin;
    Vec3 direction{0, 0, 1};
    Vec3 at(float distance) const { return origin + direction * distance; }
};

} // namespace engine
