// The table of bundled body parts and their grids (BodyParts.h). Voxels are about a millimetre;
// the small joints get finer ones. Fields: 0.2-0.3 m for the trunk and head, less for the rest.
#include "BodyParts.h"

namespace phantom {

const std::vector<BodyPart>& bodyParts() {
    static const std::vector<BodyPart> parts{
        {"skull", {200, 232, 248, {1.0f, 1.0f, 1.0f}}, buildSkull},
        {"cspine", {208, 208, 256, {0.8f, 0.8f, 0.8f}}, buildCervicalSpine},
        {"shoulder", {224, 208, 224, {1.0f, 1.0f, 1.0f}}, buildShoulder},
        {"lspine", {256, 192, 192, {1.25f, 1.25f, 1.25f}}, buildLumbarSpine},
        {"pelvis", {256, 176, 192, {1.25f, 1.25f, 1.25f}}, buildPelvis},
        {"knee", {160, 140, 208, {1.0f, 1.0f, 1.0f}}, buildKnee},
        {"wrist", {186, 100, 240, {0.6f, 0.6f, 0.6f}}, buildWrist},
    };
    return parts;
}

const BodyPart* findBodyPart(std::string_view stem) {
    for (const BodyPart& part : bodyParts())
        if (part.stem == stem) return &part;
    return nullptr;
}

}  // namespace phantom
