// What the limb phantoms (shoulder, knee, wrist) share: the CT numbers of an adult's limb bones,
// and the envelope of skin, subcutaneous fat and muscle a limb is wrapped in. The bones' own
// shapes belong to each recipe.
#pragma once

#include "Tissue.h"

namespace phantom {

namespace limb {
// Long bones, and the patella, clavicle and ribs: a dense cortex, and cancellous bone of modest
// density (trabeculae with fatty marrow between them) with yellow marrow in a shaft's canal.
constexpr BoneTissue kLongBone{.cortical = 1700, .cancellous = 230, .texture = 80, .marrow = -70};
// The carpals and the scapula: a thinner, less dense cortex around denser trabeculae.
constexpr BoneTissue kShortBone{.cortical = 1300, .cancellous = 350, .texture = 50, .marrow = -70};
}  // namespace limb

// Fills outline with skin of the given thickness, subcutaneous fat inside it, and muscle within
// that. Later layers (fat planes, tendons, bones) then cover the muscle where they lie.
void addEnvelope(Model& model, const Shape& outline, float skinThickness, float fatThickness);

}  // namespace phantom
