// The seven bundled body parts: each has a file stem, a voxel grid and a recipe that models its
// anatomy (one source file per part, named after it: Knee.cpp, Skull.cpp, ...). The generator voxelises the recipes.
#pragma once

#include "Tissue.h"
#include "Voxelise.h"

#include <string>
#include <string_view>
#include <vector>

namespace phantom {

struct BodyPart {
    std::string stem;
    GridSpec grid;
    Model (*build)();
};

Model buildSkull();
Model buildCervicalSpine();
Model buildShoulder();
Model buildLumbarSpine();
Model buildPelvis();
Model buildKnee();
Model buildWrist();

const std::vector<BodyPart>& bodyParts();
// nullptr for an unknown stem.
const BodyPart* findBodyPart(std::string_view stem);

}  // namespace phantom
