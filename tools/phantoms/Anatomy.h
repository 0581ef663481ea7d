// Building blocks that several body parts share: vertebrae of each region, the first two
// cervical vertebrae, ribs, and the soft-tissue envelope of a limb or trunk. Each returns the
// bone's outer shape; the caller adds it to its model with a cortical shell (Model::addBone).
#pragma once

#include "Sdf.h"
#include "Tissue.h"

#include <vector>

namespace phantom {

// A vertebra by its body's centre and half-sizes; processes scale with the body.
struct VertebraSpec {
    Vec3 centre;
    float halfWidth;          // body, across the patient
    float halfDepth;          // body, front to back
    float halfHeight;         // body, head to foot
    float transverseReach;    // tip of a transverse process from the midline
    float spinousReach;       // tip of the spinous process behind the body's centre
    float spinousDrop;        // how far the spinous tip lies below the body's centre
};

Shape vertebra(const VertebraSpec& spec);
// The disc between two vertebral bodies given by their specs (upper first).
Shape intervertebralDisc(const VertebraSpec& upper, const VertebraSpec& lower);

// C1: a ring of anterior arch, lateral masses and posterior arch around the dens.
Shape atlas(Vec3 centre);
// C2: a cervical body with the dens rising into the atlas ring.
Shape axisVertebra(const VertebraSpec& body);

// A rib as a curved rod around a thorax of the given centre and half-axes, starting at the
// spine (behind) and running round the patient's right side to the given fraction of the way
// to the front, dropping by `drop` millimetres; side +1 is the left, -1 the right.
struct RibSpec {
    Vec3 thoraxCentre;  // midline at the rib's head
    float halfWidth, halfDepth;
    float reach;        // 0..1 of the half-turn from spine to sternum
    float drop;
    float radius;
    int side;
};
Shape rib(const RibSpec& spec);
// The same path beyond the bony rib: the costal cartilage up to the sternum.
Shape costalCartilage(const RibSpec& spec, float radius);

// The mandible and the teeth, placed by the midpoint between the two jaw joints: the
// condyles lie 50 mm to either side of it, the chin 88 mm in front and 82 mm below.
Shape mandible(Vec3 jawJoints);
// Both dental arches, enamel crowns over denser roots, closed in occlusion.
void addTeeth(Model& model, Vec3 jawJoints);

// An elliptic cylinder along z between two levels, with rounded ends: a trunk or limb.
Shape ellipticColumn(Vec3 centre, float halfWidth, float halfDepth, float zTop, float zBottom);

}  // namespace phantom
