// Shared anatomical building blocks (Anatomy.h). Proportions follow average adult anatomy;
// the vertebra's processes are laid out relative to the body so one recipe serves the neck,
// the thorax and the lumbar spine.
#include "Anatomy.h"

#include <cmath>
#include <numbers>

namespace phantom {

namespace {

Shape bilateral(const Shape& oneSide, float midlineX) { return unite(oneSide, mirrored(oneSide, midlineX)); }

// The barrel shapes the sides and the slab cuts the ends. With the barrel three times as tall as
// the body, its width at the end plates is still sqrt(1 - 1/9), about 94% of the full width.
Shape vertebralBody(const VertebraSpec& s) {
    // A short elliptic cylinder whose end plates are slightly rounded.
    const Shape barrel = ellipsoid(s.centre, {s.halfWidth, s.halfDepth, s.halfHeight * 3.0f});
    // Half as wide again as the barrel, so the slab's own sides never show.
    const Shape slab = roundedBox(s.centre, {s.halfWidth * 1.5f, s.halfDepth * 1.5f, s.halfHeight}, 1.5f);
    return intersect(barrel, slab);
}

// Builds the ring behind the body from rods on the +x side, mirrors them, adds the midline process
// and then cuts the canal. Here +y points to the back and +z to the feet.
Shape neuralArch(const VertebraSpec& s) {
    const Vec3 c = s.centre;
    const float w = s.halfWidth, d = s.halfDepth;
    // The floor of 2 mm takes effect for bodies with a half-width below about 9.1.
    const float thick = std::max(2.0f, 0.22f * w);
    const float canalFront = c.y + d;
    // A half-width of 10.5 gives 6.725, so the canal runs 13.45 mm back from the rear of the body.
    const float canalHalfDepth = 0.45f * w + 2.0f;
    const Vec3 pedicleStart = c + Vec3{0.55f * w, 0.8f * d, -0.2f * s.halfHeight};
    const Vec3 pedicleEnd{c.x + 0.6f * w, canalFront + canalHalfDepth, pedicleStart.z};
    const Vec3 laminaTop{c.x, canalFront + 2.0f * canalHalfDepth + 0.5f * thick, pedicleStart.z + 0.3f * s.halfHeight};
    const Vec3 spinousTip{c.x, c.y + s.spinousReach, c.z + s.spinousDrop};
    const Vec3 transverseTip{c.x + s.transverseReach, pedicleEnd.y - 0.2f * d, pedicleStart.z};
    // In order: the pedicle, the lamina to the midline, the transverse process, and an upright rod
    // for the joint processes. That rod reaches 1.1 half-heights above and below the pedicle's
    // end, past the body's end plates, towards the neighbouring vertebrae.
    const Shape oneSide = smoothUnite({capsule(pedicleStart, pedicleEnd, thick),
                                       capsule(pedicleEnd, laminaTop, 0.85f * thick),
                                       taperedCapsule(pedicleEnd, transverseTip, thick, 0.7f * thick),
                                       capsule(pedicleEnd + Vec3{0, 1.0f, -1.1f * s.halfHeight},
                                               pedicleEnd + Vec3{0, 2.0f, 1.1f * s.halfHeight}, 0.9f * thick)},
                                      2.0f);
    const Shape spinous = taperedCapsule(laminaTop, spinousTip, 1.1f * thick, 0.8f * thick);
    const Shape arch = smoothUnite(bilateral(oneSide, c.x), spinous, 2.5f);
    const Shape canal = ellipsoid({c.x, canalFront + canalHalfDepth, c.z}, {0.55f * w, canalHalfDepth, 4.0f * s.halfHeight});
    // The canal is cut after the smooth unions, because their blending would otherwise bulge into
    // it.
    return subtract(arch, canal);
}

// Point on a rib's path at fraction t (0 at the spine, 1 at the sternum).
Vec3 ribPoint(const RibSpec& s, float t) {
    // A half ellipse from back to front. For a centre of (0, 24, 73), half-axes 58 and 46, drop 35
    // and side 1, t = 0.5 gives (58, 24, 90.5): the widest point, half the drop down.
    const float phi = t * std::numbers::pi_v<float>;
    return {s.thoraxCentre.x + s.side * s.halfWidth * std::sin(phi), s.thoraxCentre.y + s.halfDepth * std::cos(phi),
            s.thoraxCentre.z + s.drop * t};
}

Shape ribSegment(const RibSpec& s, float from, float to, float radius) {
    constexpr int kPieces = 10;
    std::vector<Vec3> points;
    // Both ends are included, so ten pieces need eleven points, and a cartilage starts exactly
    // where its rib stops.
    for (int i = 0; i <= kPieces; ++i) points.push_back(ribPoint(s, from + (to - from) * i / kPieces));
    return tube(points, radius, 1.0f);
}

}  // namespace

// The body joins after the canal has been cut from the arch, so the cut cannot remove any of the
// body.
Shape vertebra(const VertebraSpec& spec) { return smoothUnite(vertebralBody(spec), neuralArch(spec), 2.0f); }

Shape intervertebralDisc(const VertebraSpec& upper, const VertebraSpec& lower) {
    const Vec3 centre = (upper.centre + lower.centre) * 0.5f;
    // Since z grows downwards, this is positive only with the upper vertebra first. Centres at -40
    // and -22.5 with half-heights 6.5 and 6.65 leave a gap of 4.35.
    const float gap = (lower.centre.z - lower.halfHeight) - (upper.centre.z + upper.halfHeight);
    const float halfWidth = 0.5f * (upper.halfWidth + lower.halfWidth) - 0.5f;
    const float halfDepth = 0.5f * (upper.halfDepth + lower.halfDepth) - 0.5f;
    // The extra 0.5 in the slab's half-height pushes the disc about half a millimetre into each
    // end plate, so no slit is left between them.
    return intersect(ellipsoid(centre, {halfWidth, halfDepth, 4.0f * gap}),
                     roundedBox(centre, {halfWidth * 1.5f, halfDepth * 1.5f, 0.5f * gap + 0.5f}, 0.5f));
}

// Offsets are fixed millimetres and do not scale with a VertebraSpec. Both arches end inside the
// lateral masses, which closes the ring.
Shape atlas(Vec3 c) {
    const Shape anteriorArch = tube({c + Vec3{-14, -2, 0}, c + Vec3{0, -9, 0}, c + Vec3{14, -2, 0}}, 3.5f, 2.0f);
    const Shape posteriorArch =
        tube({c + Vec3{-16, 8, 0}, c + Vec3{-10, 22, -1}, c + Vec3{0, 27, -2}, c + Vec3{10, 22, -1}, c + Vec3{16, 8, 0}},
             3.5f, 2.0f);
    const Shape lateralMass = ellipsoid(c + Vec3{15, 3, 0}, {7, 9, 7});
    const Shape transverse = taperedCapsule(c + Vec3{18, 4, -1}, c + Vec3{38, 6, -1}, 5.0f, 3.5f);
    return smoothUnite({anteriorArch, posteriorArch, bilateral(lateralMass, c.x), bilateral(transverse, c.x)}, 2.0f);
}

Shape axisVertebra(const VertebraSpec& body) {
    const Vec3 c = body.centre;
    // For a body centred at z = -40 with half-height 6.5 the dens ends at z = -60.5, just above an
    // atlas placed at -59. The caller places the two separately, so changing this length means
    // checking that fit.
    const Shape dens = taperedCapsule(c + Vec3{0, -1, -body.halfHeight}, c + Vec3{0, -2, -body.halfHeight - 14}, 5.5f, 4.5f);
    return smoothUnite(vertebra(body), dens, 3.0f);
}

// Starts slightly off the midline: with a half-width of 58 the first point is about 3.6 mm to the
// side.
Shape rib(const RibSpec& spec) { return ribSegment(spec, 0.02f, spec.reach, spec.radius); }

// Stops at 0.93, about 22% of the half-width from the midline. The rib's reach must stay below
// that, or the path would run backwards.
Shape costalCartilage(const RibSpec& spec, float radius) { return ribSegment(spec, spec.reach, 0.93f, radius); }

Shape mandible(Vec3 o) {
    // The body's arch from the right angle round the chin to the left angle.
    const std::vector<Vec3> rightHalf{{-46, -12, 64}, {-40, -45, 76}, {-26, -72, 82}, {-10, -86, 84}};
    std::vector<Vec3> body;
    for (const Vec3& p : rightHalf) body.push_back(o + p);
    // Walking the right half backwards with x negated carries the path on from the chin to the
    // left angle without a jump.
    for (auto p = rightHalf.rbegin(); p != rightHalf.rend(); ++p) body.push_back(o + Vec3{-p->x, p->y, p->z});
    const Shape upperBody = tube(body, 6.5f, 3);
    std::vector<Vec3> lower;
    // A second rod 9 mm lower overlaps the first, as their radii add up to 12.5, and together they
    // give the jaw body its height.
    for (const Vec3& p : body) lower.push_back(p + Vec3{0, 0, 9});
    const Shape lowerBody = tube(lower, 6.0f, 3);
    const Shape ramus = tube({o + Vec3{46, -12, 66}, o + Vec3{48, -8, 35}, o + Vec3{50, -2, 8}}, 6.0f, 3);
    const Shape condyle = ellipsoid(o + Vec3{50, 0, 2}, {10, 5, 5});
    const Shape coronoid = taperedCapsule(o + Vec3{47, -12, 40}, o + Vec3{45, -28, 12}, 5, 2.5f);
    const Shape oneSide = smoothUnite({ramus, condyle, coronoid}, 3);
    return smoothUnite({upperBody, lowerBody, oneSide, mirrored(oneSide, o.x)}, 4);
}

void addTeeth(Model& m, Vec3 o) {
    constexpr int kPerSide = 8;
    for (int arch = 0; arch < 2; ++arch) {
        const bool upper = arch == 0;
        for (int i = 0; i < kPerSide; ++i) {
            // Runs from 0.12 to 1.42 radians, placing the front teeth about 3 mm from the midline
            // and the last about 27 mm out and 35 mm further back.
            const float angle = 0.12f + 1.30f * static_cast<float>(i) / (kPerSide - 1);
            // Three narrow front teeth, then two of middle size, then three broad molars on each
            // side.
            const float radius = (i < 3 ? 2.6f : i < 5 ? 3.4f : 4.8f);
            for (float side : {-1.0f, 1.0f}) {
                const Vec3 crown = o + Vec3{side * 27 * std::sin(angle), -80 + 42 * (1 - std::cos(angle)), upper ? 55.0f : 66.0f};
                // The upper crown runs from 55 down to 60 and the lower from 66 up to 61. With
                // their rounded ends the two meet, so the bite is closed.
                const Vec3 tip = crown + Vec3{0, 0, upper ? 5.0f : -5.0f};
                const Vec3 apex = crown + Vec3{0, 0, upper ? -16.0f : 18.0f};
                m.add(capsule(crown, apex, radius * 0.7f), hu::kDenseCortical);
                m.add(capsule(crown, tip, radius), hu::kEnamel);
            }
        }
    }
}

Shape ellipticColumn(Vec3 centre, float halfWidth, float halfDepth, float zTop, float zBottom) {
    // Needs zTop smaller than zBottom, as z grows towards the feet; swapped levels would give a
    // negative length.
    const float halfLength = 0.5f * (zBottom - zTop);
    const Vec3 middle{centre.x, centre.y, 0.5f * (zTop + zBottom)};
    // The box is widened by this same amount, so the ellipsoid alone sets the sides while the box
    // rounds the ends.
    const float rounding = 0.6f * std::min(halfWidth, halfDepth);
    // A long ellipsoid's cross-section barely changes over the column's length.
    return intersect(ellipsoid(middle, {halfWidth, halfDepth, 6.0f * halfLength}),
                     roundedBox(middle, {halfWidth + rounding, halfDepth + rounding, halfLength}, rounding));
}

}  // namespace phantom
