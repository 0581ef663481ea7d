// The limb phantoms' shared soft tissue (Limb.h).
#include "Limb.h"

namespace phantom {

void addEnvelope(Model& model, const Shape& outline, float skinThickness, float fatThickness) {
    model.add(outline, hu::kSkin);
    model.add(offset(outline, -skinThickness), hu::kFat);
    model.add(offset(outline, -skinThickness - fatThickness), hu::kMuscle);
}

}  // namespace phantom
