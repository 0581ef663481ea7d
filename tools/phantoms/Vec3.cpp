// Rotation construction for the phantom shapes (Vec3.h).
#include "Vec3.h"

#include <numbers>

namespace phantom {

namespace {

// Builds a rotation matrix from three angles in degrees by multiplying one matrix per axis. The
// product's rows become the Rotation, whose applyInverse() uses them as the transpose, which for a
// rotation is the inverse.
struct Mat3 {
    float m[3][3];
};

Mat3 multiply(const Mat3& a, const Mat3& b) {
    Mat3 r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) r.m[i][j] += a.m[i][k] * b.m[k][j];
    return r;
}

float radians(float deg) { return deg * std::numbers::pi_v<float> / 180.0f; }

}  // namespace

Rotation rotationXYZ(float degX, float degY, float degZ) {
    const float cx = std::cos(radians(degX)), sx = std::sin(radians(degX));
    const float cy = std::cos(radians(degY)), sy = std::sin(radians(degY));
    const float cz = std::cos(radians(degZ)), sz = std::sin(radians(degZ));
    const Mat3 rx{{{1, 0, 0}, {0, cx, -sx}, {0, sx, cx}}};
    const Mat3 ry{{{cy, 0, sy}, {0, 1, 0}, {-sy, 0, cy}}};
    const Mat3 rz{{{cz, -sz, 0}, {sz, cz, 0}, {0, 0, 1}}};
    // The rightmost factor acts first on a column vector, so x turns before y and y before z;
    // swapping factors changes the result for mixed angles.
    const Mat3 m = multiply(rz, multiply(ry, rx));
    return {{m.m[0][0], m.m[0][1], m.m[0][2]},
            {m.m[1][0], m.m[1][1], m.m[1][2]},
            {m.m[2][0], m.m[2][1], m.m[2][2]}};
}

}  // namespace phantom
