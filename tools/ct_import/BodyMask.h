// Clears everything around the patient from a CT volume, so the film shows no couch line.
// The body is the largest 6-connected region denser than -500 HU; every pocket of air that an
// axial slice of it encloses (lungs, bowel gas, the airway) belongs to it too and keeps its
// CT numbers. The couch, the scanner's ring, cables, noise and the air around become -1024 HU.
#pragma once

#include "CtCommon.h"
#include "HuVolume.h"

namespace ctimport {

// Throws CtImportError when no voxel is denser than -500 HU.
void clearOutsideBody(phantom::HuVolume& volume);

}  // namespace ctimport
