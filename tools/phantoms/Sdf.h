// Signed-distance shapes the phantoms are modelled with: primitives (sphere, ellipsoid,
// capsule, tapered capsule, torus, rounded box), placement, and the Boolean and smooth
// combinations. A shape's distance is negative inside, positive outside, in millimetres.
// Ellipsoids and smooth unions give a close estimate rather than the exact distance, which is
// all the voxeliser (Voxelise.h) needs: the sign, and roughly how far the nearest surface is.
// Every shape carries a bounding box, so a point far from it costs one box test.
#pragma once

#include "Vec3.h"

#include <memory>
#include <vector>

namespace phantom {

struct Bounds {
    Vec3 lo, hi;

    Bounds grown(float by) const { return {lo - Vec3{by, by, by}, hi + Vec3{by, by, by}}; }
    bool overlaps(const Bounds& o) const;
    float distance(Vec3 p) const;  // 0 inside the box
};

class ShapeNode {
public:
    explicit ShapeNode(Bounds bounds) : m_bounds(bounds) {}
    virtual ~ShapeNode() = default;
    // exact: the whole subtree must give its estimate rather than a bounding-box lower bound.
    virtual float evaluate(Vec3 p, bool exact) const = 0;
    const Bounds& bounds() const { return m_bounds; }

private:
    Bounds m_bounds;
};

// A shared, immutable shape. distance() answers from the bounding box alone when the point
// is clearly outside it: the box distance never exceeds the true one, which keeps the sign
// and the Boolean combinations right. A smooth union blends its operands' values, so it asks
// them for exact ones (exact = true).
class Shape {
public:
    // Beyond this distance from its box a shape answers with the box distance alone.
    static constexpr float kCullMargin = 4.0f;

    explicit Shape(std::shared_ptr<const ShapeNode> node) : m_node(std::move(node)) {}

    float distance(Vec3 p, bool exact = false) const;
    const Bounds& bounds() const { return m_node->bounds(); }

private:
    std::shared_ptr<const ShapeNode> m_node;
};

// Primitives.
Shape sphere(Vec3 centre, float radius);
Shape ellipsoid(Vec3 centre, Vec3 radii, const Rotation& rotation = {});
Shape capsule(Vec3 a, Vec3 b, float radius);
Shape taperedCapsule(Vec3 a, Vec3 b, float radiusA, float radiusB);
// A ring of the given major and minor radii around the local z axis.
Shape torus(Vec3 centre, float majorRadius, float minorRadius, const Rotation& rotation = {});
Shape roundedBox(Vec3 centre, Vec3 halfSize, float rounding, const Rotation& rotation = {});
// Capsules joining consecutive points, smoothly united: a curved rod (a rib, a mandible).
Shape tube(const std::vector<Vec3>& points, float radius, float smoothing);

// Combinations.
Shape unite(const Shape& a, const Shape& b);
Shape unite(const std::vector<Shape>& shapes);
Shape smoothUnite(const Shape& a, const Shape& b, float smoothing);
Shape smoothUnite(const std::vector<Shape>& shapes, float smoothing);
Shape subtract(const Shape& from, const Shape& cut);
Shape intersect(const Shape& a, const Shape& b);
// The surface moved outward by amount (inward when negative).
Shape offset(const Shape& shape, float amount);
// The half-space behind the plane through point, on the side away from outwardNormal; meant
// for cutting with intersect(). An axis-aligned normal gives it a tight bounding box.
Shape halfSpace(Vec3 point, Vec3 outwardNormal);
// The shape reflected through the plane x = planeX (by default the patient's mid-plane): the
// other side's bone.
Shape mirrored(const Shape& shape, float planeX = 0);

}  // namespace phantom
