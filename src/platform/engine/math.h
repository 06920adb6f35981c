/*
 * Vector and colour arithmetic plus a 2x3 matrix for mapping points from one space to another. trs
 * builds a matrix from position, angle and scale, operator* chains matrices, inverse turns the
 * mapping round, and scaleX, scaleY and rotationDegrees read the parts back out.
 */
#pragma once
// Small value types shared by the runtime: vectors, colours and the 2D affine transform that
// positions objects (rotation about the depth axis only; x/y angles are kept but not composed).
#include <cmath>

namespace wyr {

struct Vec2 {
    float x = 0, y = 0;
    friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
    friend Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
    friend Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
    friend bool operator==(Vec2 a, Vec2 b) = default;
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    friend Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
    friend bool operator==(Vec3 a, Vec3 b) = default;
    Vec2 xy() const { return {x, y}; }
};

inline float length(Vec3 v) {
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}
inline float length(Vec2 v) {
    return std::sqrt(v.x * v.x + v.y * v.y);
}

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    friend bool operator==(Color, Color) = default;
    // 8-bit channels, as colours are often configured.
    static Color rgba8(int r, int g, int b, int a = 255) {
        // Nothing is clamped: 510 gives 2.
        return {r / 255.f, g / 255.f, b / 255.f, a / 255.f};
    }
    // Takes red, green and blue from the low 24 bits and ignores higher ones: 0xFF8000 gives r =
    // 1, g = 128 / 255 = 0.502, b = 0.
    static Color hex(unsigned rgb, float alpha = 1.f) {
        return {((rgb >> 16) & 255) / 255.f, ((rgb >> 8) & 255) / 255.f, (rgb & 255) / 255.f,
                alpha};
    }
};

inline constexpr float kPi = 3.14159265358979f;
inline float radians(float degrees) {
    return degrees * kPi / 180.f;
}

// x' = a*x + c*y + tx, y' = b*x + d*y + ty
struct Affine2 {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    // Scales first, then rotates x towards y, then moves. With t (5, 0), 90 degrees and s (2, 1),
    // the point (1, 0) becomes (2, 0), then (0, 2), then (5, 2).
    static Affine2 trs(Vec2 t, float degrees, Vec2 s) {
        float r = radians(degrees), cs = std::cos(r), sn = std::sin(r);
        return {cs * s.x, sn * s.x, -sn * s.y, cs * s.y, t.x, t.y};
    }
    // The right-hand matrix acts first, so parent * child takes a point from the child's space out
    // through the parent's.
    Affine2 operator*(const Affine2& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // For offsets and directions, which the translation must not move.
    Vec2 applyVector(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    Affine2 inverse() const {
        float det = a * d - b * c;
        // A zero scale on either axis has no inverse; the identity is returned instead of dividing
        // by zero.
        if (det == 0) return {};
        float id = 1.f / det;
        Affine2 r{d * id, -b * id, -c * id, a * id, 0, 0};
        // The translation is undone through the inverted linear part, so r.a to r.d must be set
        // before this.
        r.tx = -(r.a * tx + r.c * ty);
        r.ty = -(r.b * tx + r.d * ty);
        return r;
    }
    // The length of the matrix's first column, so the sign of a mirrored axis is lost: a scale of
    // -2 reads as 2.
    float scaleX() const { return std::sqrt(a * a + b * b); }
    float scaleY() const { return std::sqrt(c * c + d * d); }
    float rotationDegrees() const { return std::atan2(b, a) * 180.f / kPi; }
};

}  // namespace wyr
