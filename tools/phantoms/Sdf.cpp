// Signed-distance primitives and combinations (Sdf.h). The formulas are the standard closed
// forms; each node also works out a bounding box so that far points are cheap.
#include "Sdf.h"

#include <stdexcept>

namespace phantom {

namespace {

// Builds solids as trees of immutable nodes that answer how far a point lies from the surface,
// negative inside. The free functions at the end wrap each node in a Shape, and combining nodes
// hold the Shapes they work on. A query enters at Shape::distance, which may answer from the
// bounding box alone when the point is far away, and otherwise descends through evaluate. Every
// node therefore has to hand its base class a box that encloses its whole solid, or distant
// queries would overstate the distance.
constexpr float kFar = 1e6f;

Bounds boxAround(Vec3 centre, Vec3 halfSize) { return {centre - halfSize, centre + halfSize}; }

Bounds unionBounds(const Bounds& a, const Bounds& b) { return {min(a.lo, b.lo), max(a.hi, b.hi)}; }

// Operands that do not meet leave lo above hi on some axis. Bounds::distance still reports such a
// box as outside: with lo 5 and hi 3, the point 4 is 1 away.
Bounds intersectBounds(const Bounds& a, const Bounds& b) { return {max(a.lo, b.lo), min(a.hi, b.hi)}; }

// Bounds of a box rotated about its centre: the rotated half-extents projected on each axis.
Bounds rotatedBox(Vec3 centre, Vec3 half, const Rotation& r) {
    // Absolute values make each extent the farthest reach of any corner. A quarter turn about z
    // takes half-sizes 1, 2, 3 to 2, 1, 3.
    const Vec3 extent{dot(abs(r.r0), half), dot(abs(r.r1), half), dot(abs(r.r2), half)};
    return boxAround(centre, extent);
}

// Blends two distances where they differ by less than k; beyond that h reaches 0 or 1 and the
// plain minimum remains. The dip is deepest where both are equal, at k / 4: a = b = 2 with k = 4
// gives 1. A k of zero has to leave early, since k is a divisor.
float smoothMin(float a, float b, float k) {
    if (k <= 0) return std::min(a, b);
    const float h = std::clamp(0.5f + 0.5f * (b - a) / k, 0.0f, 1.0f);
    return b + (a - b) * h - k * h * (1.0f - h);
}

class SphereNode : public ShapeNode {
public:
    SphereNode(Vec3 c, float r) : ShapeNode(boxAround(c, {r, r, r})), m_c(c), m_r(r) {}
    float evaluate(Vec3 p, bool) const override { return length(p - m_c) - m_r; }

private:
    Vec3 m_c;
    float m_r;
};

class EllipsoidNode : public ShapeNode {
public:
    EllipsoidNode(Vec3 c, Vec3 radii, const Rotation& rot)
        : ShapeNode(rotatedBox(c, radii, rot)), m_c(c), m_radii(radii), m_rot(rot) {}
    // The gradient-scaled estimate k0 (k0 - 1) / k1, close to the true distance near the surface.
    float evaluate(Vec3 p, bool) const override {
        const Vec3 q = m_rot.applyInverse(p - m_c);
        const float k0 = length(q / m_radii);
        const float k1 = length(q / (m_radii * m_radii));
        // At the centre k0 and k1 are both zero and the quotient is undefined; the depth there is
        // the smallest radius.
        if (k1 == 0.0f) return -minComponent(m_radii);
        // With radii 10, 20, 30 and q = (20, 0, 0), k0 is 2 and k1 is 0.2, which gives 10, here
        // the exact distance.
        return k0 * (k0 - 1.0f) / k1;
    }

private:
    Vec3 m_c, m_radii;
    Rotation m_rot;
};

class TaperedCapsuleNode : public ShapeNode {
public:
    TaperedCapsuleNode(Vec3 a, Vec3 b, float ra, float rb)
        : ShapeNode(unionBounds(boxAround(a, {ra, ra, ra}), boxAround(b, {rb, rb, rb}))),
          m_a(a), m_ab(b - a), m_ra(ra), m_rb(rb), m_len2(dot(b - a, b - a)) {}
    // Radius interpolated along the segment: close to the exact round cone for gentle tapers.
    float evaluate(Vec3 p, bool) const override {
        const Vec3 ap = p - m_a;
        // A segment of zero length has no direction to project on, so t stays 0 and the shape
        // becomes a sphere of radius ra.
        const float t = m_len2 > 0 ? std::clamp(dot(ap, m_ab) / m_len2, 0.0f, 1.0f) : 0.0f;
        return length(ap - m_ab * t) - (m_ra + (m_rb - m_ra) * t);
    }

private:
    Vec3 m_a, m_ab;
    float m_ra, m_rb, m_len2;
};

class TorusNode : public ShapeNode {
public:
    TorusNode(Vec3 c, float major, float minor, const Rotation& rot)
        : ShapeNode(rotatedBox(c, {major + minor, major + minor, minor}, rot)),
          m_c(c), m_major(major), m_minor(minor), m_rot(rot) {}
    // The ring lies in the local xy plane around the z axis. The first root measures from the
    // ring's centre line within that plane, the second across the tube. For radii 13 and 3.2, q =
    // (16, 0, 0) gives ring = 3 and a result of -0.2, just inside.
    float evaluate(Vec3 p, bool) const override {
        const Vec3 q = m_rot.applyInverse(p - m_c);
        const float ring = std::sqrt(q.x * q.x + q.y * q.y) - m_major;
        return std::sqrt(ring * ring + q.z * q.z) - m_minor;
    }

private:
    Vec3 m_c;
    float m_major, m_minor;
    Rotation m_rot;
};

class RoundedBoxNode : public ShapeNode {
public:
    RoundedBoxNode(Vec3 c, Vec3 half, float rounding, const Rotation& rot)
        : ShapeNode(rotatedBox(c, half, rot)), m_c(c), m_rot(rot), m_rounding(rounding),
          m_inner(max(half - Vec3{rounding, rounding, rounding}, 0.0f)) {}
    float evaluate(Vec3 p, bool) const override {
        const Vec3 q = abs(m_rot.applyInverse(p - m_c)) - m_inner;
        // Outside the inner box the first term is the distance and the second is zero; inside it,
        // the second gives the negative depth to the nearest face. Subtracting the rounding moves
        // the surface back out to the full half-size.
        return length(max(q, 0.0f)) + std::min(maxComponent(q), 0.0f) - m_rounding;
    }

private:
    Vec3 m_c;
    Rotation m_rot;
    float m_rounding;
    Vec3 m_inner;
};

class HalfSpaceNode : public ShapeNode {
public:
    HalfSpaceNode(Vec3 point, Vec3 normal)
        : ShapeNode(halfSpaceBounds(point, normal)), m_point(point), m_normal(normal * (1.0f / length(normal))) {}
    float evaluate(Vec3 p, bool) const override { return dot(p - m_point, m_normal); }

private:
    // Only a normal along an axis allows a finite side. Point z = -30 with normal (0, 0, -1) fills
    // z >= -30, so lo.z becomes -30 and the rest stays at kFar. A tilted plane keeps the full box.
    static Bounds halfSpaceBounds(Vec3 point, Vec3 normal) {
        Bounds b{{-kFar, -kFar, -kFar}, {kFar, kFar, kFar}};
        const float n[3] = {normal.x, normal.y, normal.z};
        const float at[3] = {point.x, point.y, point.z};
        float* lo = &b.lo.x;
        float* hi = &b.hi.x;
        for (int axis = 0; axis < 3; ++axis) {
            const bool alongAxis = n[(axis + 1) % 3] == 0 && n[(axis + 2) % 3] == 0;
            if (alongAxis && n[axis] > 0) hi[axis] = at[axis];
            if (alongAxis && n[axis] < 0) lo[axis] = at[axis];
        }
        return b;
    }
    Vec3 m_point, m_normal;
};

enum class Combine { Union, SmoothUnion, Subtract, Intersect };

class CombineNode : public ShapeNode {
public:
    // The base class is initialised before the members, so combinedBounds reads a and b before
    // they are moved from.
    CombineNode(Shape a, Shape b, Combine op, float k)
        : ShapeNode(combinedBounds(a, b, op, k)), m_a(std::move(a)), m_b(std::move(b)), m_op(op), m_k(k) {}
    float evaluate(Vec3 p, bool exact) const override {
        // A smooth union ignores exact, because box distances from its operands would distort the
        // blend.
        if (m_op == Combine::SmoothUnion) return smoothUnion(p);
        const float da = m_a.distance(p, exact), db = m_b.distance(p, exact);
        switch (m_op) {
        case Combine::Union: return std::min(da, db);
        // Negating db swaps the cut's inside and outside, so the maximum is negative only within a
        // and outside b.
        case Combine::Subtract: return std::max(da, -db);
        case Combine::Intersect: return std::max(da, db);
        case Combine::SmoothUnion: break;
        }
        return da;
    }

private:
    static Bounds combinedBounds(const Shape& a, const Shape& b, Combine op, float k) {
        switch (op) {
        case Combine::Union: return unionBounds(a.bounds(), b.bounds());
        // The blend can push the surface outwards by as much as smoothMin's deepest dip, k / 4:
        // smoothing 12 needs 3 mm more on each side.
        case Combine::SmoothUnion: return unionBounds(a.bounds(), b.bounds()).grown(k * 0.25f);
        // A cut only removes material, so the first operand's box still encloses the result.
        case Combine::Subtract: return a.bounds();
        case Combine::Intersect: return intersectBounds(a.bounds(), b.bounds());
        }
        return a.bounds();
    }
    // An operand whose box lies k or more beyond the other's distance cannot take part in the
    // blend: the result is then the other's distance, and the far one needs no evaluating.
    float smoothUnion(Vec3 p) const {
        const float da = m_a.distance(p, true);
        // With da = 3 and k = 12, b is skipped once its box is 15 or more away. Only b can be
        // skipped; in a fold, a is the chain built so far and is evaluated each time.
        if (m_b.bounds().distance(p) >= da + m_k) return da;
        const float db = m_b.distance(p, true);
        return smoothMin(da, db, m_k);
    }

    Shape m_a, m_b;
    Combine m_op;
    float m_k;
};

class OffsetNode : public ShapeNode {
public:
    // A negative amount shrinks the solid but keeps the original box, which is looser yet still
    // encloses it.
    OffsetNode(Shape s, float amount)
        : ShapeNode(s.bounds().grown(std::max(amount, 0.0f))), m_s(std::move(s)), m_amount(amount) {}
    // A shape answers with a lower bound only beyond Shape::kCullMargin from its box, so growing
    // it by less than that keeps the sign; a larger outward offset asks for the estimate.
    float evaluate(Vec3 p, bool exact) const override {
        return m_s.distance(p, exact || m_amount >= Shape::kCullMargin) - m_amount;
    }

private:
    Shape m_s;
    float m_amount;
};

class MirrorNode : public ShapeNode {
public:
    // Reflection swaps the ends in x: a span of -120 to -90 mirrored at 0 becomes 90 to 120, its
    // new lo coming from the old hi.
    MirrorNode(Shape s, float planeX)
        : ShapeNode({{2 * planeX - s.bounds().hi.x, s.bounds().lo.y, s.bounds().lo.z},
                     {2 * planeX - s.bounds().lo.x, s.bounds().hi.y, s.bounds().hi.z}}),
          m_s(std::move(s)), m_planeX(planeX) {}
    // Reflects the query point instead of the solid. Distances survive a reflection, so the answer
    // needs no correction.
    float evaluate(Vec3 p, bool exact) const override { return m_s.distance({2 * m_planeX - p.x, p.y, p.z}, exact); }

private:
    Shape m_s;
    float m_planeX;
};

template <typename Node, typename... Args>
Shape make(Args&&... args) {
    return Shape(std::make_shared<const Node>(std::forward<Args>(args)...));
}

// Combines from left to right, each step taking the result so far as its first operand. The order
// of the list can change a smooth union slightly, since blending is not associative. A single
// shape comes back unchanged.
Shape fold(const std::vector<Shape>& shapes, Combine op, float k) {
    if (shapes.empty()) throw std::invalid_argument("phantom shape: nothing to unite");
    Shape result = shapes.front();
    for (size_t i = 1; i < shapes.size(); ++i) result = make<CombineNode>(result, shapes[i], op, k);
    return result;
}

}  // namespace

// Zero anywhere inside the box, so it tells nothing about depth.
float Bounds::distance(Vec3 p) const {
    const Vec3 outside = max(max(lo - p, p - hi), 0.0f);
    return length(outside);
}

// Boxes that merely touch count as overlapping.
bool Bounds::overlaps(const Bounds& o) const {
    return lo.x <= o.hi.x && o.lo.x <= hi.x && lo.y <= o.hi.y && o.lo.y <= hi.y && lo.z <= o.hi.z && o.lo.z <= hi.z;
}

// Without exact, a point more than kCullMargin outside the box gets the box distance, which is a
// lower bound and not the distance to the surface. Callers that need the magnitude out there must
// pass exact.
float Shape::distance(Vec3 p, bool exact) const {
    // Near the box the estimate is used, so the voxeliser's "how near is a surface" test and
    // the shells made by offset() see the real shape.
    if (!exact) {
        const float boxDistance = bounds().distance(p);
        if (boxDistance > kCullMargin) return boxDistance;
    }
    return m_node->evaluate(p, exact);
}

Shape sphere(Vec3 centre, float radius) { return make<SphereNode>(centre, radius); }

Shape ellipsoid(Vec3 centre, Vec3 radii, const Rotation& rotation) {
    return make<EllipsoidNode>(centre, radii, rotation);
}

Shape capsule(Vec3 a, Vec3 b, float radius) { return make<TaperedCapsuleNode>(a, b, radius, radius); }

Shape taperedCapsule(Vec3 a, Vec3 b, float radiusA, float radiusB) {
    return make<TaperedCapsuleNode>(a, b, radiusA, radiusB);
}

Shape torus(Vec3 centre, float majorRadius, float minorRadius, const Rotation& rotation) {
    return make<TorusNode>(centre, majorRadius, minorRadius, rotation);
}

Shape roundedBox(Vec3 centre, Vec3 halfSize, float rounding, const Rotation& rotation) {
    return make<RoundedBoxNode>(centre, halfSize, rounding, rotation);
}

// Each pair of neighbouring points becomes a capsule, so four points give three pieces. Blending
// thickens the joints: radius 7 with smoothing 3 reaches about 7.75 there.
Shape tube(const std::vector<Vec3>& points, float radius, float smoothing) {
    if (points.size() < 2) throw std::invalid_argument("phantom tube: needs two points or more");
    std::vector<Shape> pieces;
    for (size_t i = 1; i < points.size(); ++i) pieces.push_back(capsule(points[i - 1], points[i], radius));
    return smoothUnite(pieces, smoothing);
}

Shape unite(const Shape& a, const Shape& b) { return make<CombineNode>(a, b, Combine::Union, 0.0f); }
Shape unite(const std::vector<Shape>& shapes) { return fold(shapes, Combine::Union, 0.0f); }

Shape smoothUnite(const Shape& a, const Shape& b, float smoothing) {
    return make<CombineNode>(a, b, Combine::SmoothUnion, smoothing);
}

Shape smoothUnite(const std::vector<Shape>& shapes, float smoothing) {
    return fold(shapes, Combine::SmoothUnion, smoothing);
}

Shape subtract(const Shape& from, const Shape& cut) { return make<CombineNode>(from, cut, Combine::Subtract, 0.0f); }
Shape intersect(const Shape& a, const Shape& b) { return make<CombineNode>(a, b, Combine::Intersect, 0.0f); }
Shape offset(const Shape& shape, float amount) { return make<OffsetNode>(shape, amount); }
// The solid lies on the side the normal points away from: point z = 10 with normal (0, 0, 1) keeps
// z <= 10. The normal may have any length except zero, as it is divided by its length.
Shape halfSpace(Vec3 point, Vec3 outwardNormal) { return make<HalfSpaceNode>(point, outwardNormal); }
Shape mirrored(const Shape& shape, float planeX) { return make<MirrorNode>(shape, planeX); }

}  // namespace phantom
